// Converting a text that must come through whole, such as a file path from the toolkit,
// or that must keep naming the same thing, such as an address.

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

TEST(CharsetPercentEncoding, WritesWhatGbkCannotHoldAsTheBytesOfItsUtf8Form) {
  const struct {
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"", ""},
      {"http://127.0.0.1:8080/live/a.m3u8?t=1&x=%41", "http://127.0.0.1:8080/live/a.m3u8?t=1&x=%41"},
      {"http://h/live/jörg.m3u8", "http://h/live/j%C3%B6rg.m3u8"},
      {"http://h/直播/€.m3u8", "http://h/\xD6\xB1\xB2\xA5/\x80.m3u8"},  // GBK holds both
      {"http://h/\xF0\x9F\x98\x80/ö", "http://h/%F0%9F%98%80/%C3%B6"},   // an emoji, then "ö"
      {"http://h/\xFF\xC3.m3u8", "http://h/%FF%C3.m3u8"},                // no part of any character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(platform::utf8_to_gbk_percent_encoding(c.utf8), c.gbk);
  }
}

}  // namespace
