#pragma once
// Where the UTF-16 code units of a GBK text come from, so that an index into the
// converted text (as a regular-expression engine reports it) can be turned back into a
// byte position of the GBK text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// For each code unit of gbk_to_utf16(gbk), the byte offset in `gbk` of the character
// it was converted from, followed by one last entry holding gbk.size(); never
// decreasing. Bytes that are not valid GBK are counted as gbk_to_utf16 replaces them.
// Empty when the text is too long for the converter (2^31 bytes or more).
[[nodiscard]] std::vector<std::int32_t> gbk_utf16_byte_offsets(std::string_view gbk);

}  // namespace platform
