#include "text/gbk_literal.h"

#include <gtest/gtest.h>

#include "platform/encoding/charset.h"

namespace {

TEST(GbkCodec, MapsCodePage936AsWindowsDoes) {
  EXPECT_EQ(text::gbk("中"), "\xD6\xD0");
  EXPECT_EQ(text::gbk("€"), "\x80");                          // 0x80 is the euro sign
  EXPECT_EQ(platform::gbk_to_utf8("\x80\xD6\xD0"), "€中");
  EXPECT_EQ(text::gbk("#引号"), "#\xD2\xFD\xBA\xC5");
  EXPECT_EQ(text::gbk("　"), "\xA1\xA1");                      // full-width space
}

TEST(GbkCodec, CharactersOutsideGbkBecomeQuestionMarks) {
  EXPECT_EQ(text::gbk("a😀b"), "a?b");
  EXPECT_EQ(text::gbk("•"), "?");  // no look-alike such as the middle dot
  EXPECT_EQ(platform::utf16_to_gbk(u"\xD800x"), "?x");  // a lone surrogate
}

TEST(GbkCodec, BrokenInputNeverCrashes) {
  // Invalid UTF-8 and a lead byte at the end of GBK give replacement characters.
  EXPECT_EQ(text::gbk("a\xFF" "b"), "a?b");
  const std::string tail = platform::gbk_to_utf8("a\x81");
  EXPECT_EQ(tail.substr(0, 1), "a");
  EXPECT_GT(tail.size(), 1u);
  EXPECT_EQ(platform::gbk_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(GbkCodec, NamedCharsets) {
  const std::string utf8 = "é中";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
  EXPECT_EQ(platform::decode_to_gbk(bytes, "UTF-8"), text::gbk("é中"));
  EXPECT_EQ(platform::decode_to_gbk(bytes, "no-such-charset"), std::nullopt);
}

}  // namespace
