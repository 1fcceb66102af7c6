#include "platform/encoding/offsets.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/encoding/charset.h"

namespace {

using platform::gbk_utf16_byte_offsets;
using Offsets = std::vector<std::int32_t>;

TEST(GbkUtf16ByteOffsets, Cases) {
  struct Case {
    std::string gbk;
    Offsets expected;
  };
  const std::vector<Case> cases = {
      {"", {0}},
      {"ab", {0, 1, 2}},
      {"a\xD6\xD0" "b", {0, 1, 3, 4}},
      {"\xA1\xA1x", {0, 2, 3}},
      {"\x80z", {0, 1, 2}},      // the euro sign is one byte
      {"a\x81", {0, 1, 2}},      // a lead byte at the end stands alone
      {"\x81\x30z", {0, 1, 2, 3}},  // so does one whose second byte cannot follow it
      {std::string("a\0b", 3), {0, 1, 2, 3}},
  };
  for (const auto& c : cases) EXPECT_EQ(gbk_utf16_byte_offsets(c.gbk), c.expected) << c.gbk;
}

// Whatever the bytes, there is one offset per unit that gbk_to_utf16 gives, plus the end.
TEST(GbkUtf16ByteOffsets, OneOffsetPerConvertedUnitOnAnyBytes) {
  std::mt19937 rng(936);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 64);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (int n = length(rng); n > 0; --n) bytes += static_cast<char>(byte(rng));
    const Offsets offsets = gbk_utf16_byte_offsets(bytes);
    ASSERT_EQ(offsets.size(), platform::gbk_to_utf16(bytes).size() + 1);
    ASSERT_EQ(offsets.back(), static_cast<std::int32_t>(bytes.size()));
    for (std::size_t i = 1; i < offsets.size(); ++i) ASSERT_LE(offsets[i - 1], offsets[i]);
    ASSERT_EQ(offsets.front(), 0);
  }
}

}  // namespace
