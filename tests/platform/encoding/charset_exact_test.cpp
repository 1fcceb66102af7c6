// Converting a text that must come through whole, such as a file path from the toolkit.

#include <gtest/gtest.h>

#include "platform/encoding/charset.h"

namespace {

TEST(CharsetExactly, ConvertsWhatGbkHoldsAndRefusesWhatItDoesNot) {
  struct Case {
    std::string utf8;
    bool converts;
  };
  const Case cases[] = {
      {"", true},
      {"/tmp/live.mp4", true},
      {"/home/用户/录像 乗俓.mp4", true},  // trail bytes 0x5C and 0x60 inside characters
      {"/tmp/€ ·.mp4", true},             // 0x80 and A1A4 in code page 936
      {"/tmp/\xF0\x9F\x98\x80.mp4", false},  // an emoji: no GBK form
      {"/tmp/\xED\x95\x9C.mp4", false},      // a Hangul syllable
      {"/tmp/?.mp4", true},                  // a real "?" is no loss
      {"/tmp/\xFF\xFE.mp4", false},          // not UTF-8 at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const std::optional<std::string> gbk = platform::utf8_to_gbk_exactly(c.utf8);
    ASSERT_EQ(gbk.has_value(), c.converts);
    if (gbk) {
      EXPECT_EQ(*gbk, platform::utf8_to_gbk(c.utf8));
      EXPECT_EQ(platform::gbk_to_utf8(*gbk), c.utf8);
    }
  }
}

}  // namespace
