#include "webclient/code_page.h"

#include <gtest/gtest.h>

#include "text/gbk_literal.h"

namespace {

using text::ByteArray;
using webclient::ansi_to_utf16;
using webclient::utf16_to_ansi;

TEST(CodePage, AnsiToUtf16) {
  EXPECT_EQ(ansi_to_utf16(""), ByteArray{});
  EXPECT_EQ(ansi_to_utf16("", true), ByteArray{});
  EXPECT_EQ(ansi_to_utf16("a"), (ByteArray{0x61, 0, 0, 0}));
  EXPECT_EQ(ansi_to_utf16("a", true), (ByteArray{0x61, 0}));
  EXPECT_EQ(ansi_to_utf16("\xD6\xD0"), (ByteArray{0x2D, 0x4E, 0, 0}));
  // The text ends at its first NUL byte, as a terminated string would; one that begins
  // with NUL is empty, terminator and all.
  EXPECT_EQ(ansi_to_utf16(std::string("a\0b", 3)), (ByteArray{0x61, 0, 0, 0}));
  EXPECT_EQ(ansi_to_utf16(std::string("\0b", 2)), ByteArray{});
  EXPECT_EQ(ansi_to_utf16(std::string("\0b", 2), true), ByteArray{});
}

TEST(CodePage, Utf16ToAnsi) {
  EXPECT_EQ(utf16_to_ansi({0x61, 0, 0x62, 0}), "ab");
  EXPECT_EQ(utf16_to_ansi({0x61, 0, 0, 0, 0x62, 0}), "a");
  EXPECT_EQ(utf16_to_ansi({0x61, 0, 0x62, 0, 0x63}), "ab");
  EXPECT_EQ(utf16_to_ansi({}), "");
  EXPECT_EQ(utf16_to_ansi({0x2D, 0x4E, 0, 0}), "\xD6\xD0");
  EXPECT_EQ(utf16_to_ansi({0x3D, 0xD8, 0x00, 0xDE}), "?");  // an emoji GBK cannot hold
}

TEST(CodePage, RoundTrip) {
  const std::string mixed = text::gbk("直播 live 录像€_声画同步.mp4");
  EXPECT_EQ(utf16_to_ansi(ansi_to_utf16(mixed)), mixed);
  EXPECT_EQ(utf16_to_ansi(ansi_to_utf16(mixed, true)), mixed);
}

TEST(CodePage, Addresses) {
  const text::Text empty;
  const text::Text abc = "abc";
  EXPECT_EQ(webclient::text_address(empty), nullptr);
  EXPECT_EQ(webclient::text_address(abc), abc.data());
  const ByteArray bytes{1, 2};
  EXPECT_EQ(webclient::bytes_address(ByteArray{}), nullptr);
  EXPECT_EQ(webclient::bytes_address(bytes), bytes.data());
}

}  // namespace
