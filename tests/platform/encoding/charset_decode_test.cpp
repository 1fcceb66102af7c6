// Decoding a page's bytes from the charset that it declares straight into GBK.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "platform/encoding/charset.h"

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(DecodeToGbk, EveryByteComesThroughAcrossTheConvertersPieces) {
  // Some MiB of three-byte and two-byte characters after one ASCII byte: the pieces that
  // the converter takes end inside characters.
  std::string utf8 = "a";
  std::string gbk = "a";
  while (utf8.size() < (3u << 20)) {
    utf8 += "\xE4\xB8\xAD\xC3\xA9";  // 中é
    gbk += "\xD6\xD0\xA8\xA6";
  }
  utf8 += std::string("\0z", 2);
  gbk += std::string("\0z", 2);
  EXPECT_EQ(platform::decode_to_gbk(bytes_of(utf8), "utf-8"), gbk);

  std::string big5;
  std::string from_big5;
  while (big5.size() < (3u << 20) + 1) {
    big5 += "\xA4\xA4" "b";  // 中 and an ASCII letter, so that characters straddle the pieces
    from_big5 += "\xD6\xD0" "b";
  }
  EXPECT_EQ(platform::decode_to_gbk(bytes_of(big5), "big5"), from_big5);
}

// Lengths of 2^30 bytes and more once went through the converter as 32-bit counts and
// came back empty.
TEST(DecodeToGbk, BodyOfAGibibyteOrMore) {
  std::string utf8(std::size_t{1} << 30, 'a');
  utf8 += "\xE4\xB8\xAD";
  const std::optional<std::string> gbk = platform::decode_to_gbk(bytes_of(utf8), "utf-8");
  ASSERT_TRUE(gbk.has_value());
  EXPECT_EQ(gbk->size(), (std::size_t{1} << 30) + 2);
  EXPECT_EQ(gbk->substr(gbk->size() - 3), "a\xD6\xD0");
}

}  // namespace
