#pragma once
// Character-set conversion. The system keeps its texts as GBK bytes (code page 936, in
// which the single byte 0x80 is the euro sign); every edge that speaks UTF-8 or UTF-16
// converts through here. A character that GBK cannot hold becomes "?", never a
// look-alike; byte sequences that are not valid in the source encoding become the
// replacement character of the target.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

[[nodiscard]] std::u16string gbk_to_utf16(std::string_view gbk);
[[nodiscard]] std::string utf16_to_gbk(std::u16string_view utf16);

[[nodiscard]] std::string gbk_to_utf8(std::string_view gbk);
[[nodiscard]] std::string utf8_to_gbk(std::string_view utf8);
// The GBK form of `utf8` only when it converts without loss: empty when it holds a
// character that GBK cannot hold or bytes that are not UTF-8. For texts that must name
// exactly what they named (a file path), where a "?" would name something else.
[[nodiscard]] std::optional<std::string> utf8_to_gbk_exactly(std::string_view utf8);

// The GBK form of `utf8` for an address: each character that GBK cannot hold, and each
// byte that is no part of a well-formed UTF-8 character, is written as the percent-
// encoded bytes of its UTF-8 form ("ö" becomes "%C3%B6"), as a browser writes such a
// character into a request's address, so that the address keeps naming the same thing.
[[nodiscard]] std::string utf8_to_gbk_percent_encoding(std::string_view utf8);

// Decodes bytes in the character set that a document names (for example "utf-8",
// "big5", "iso-8859-1") straight into GBK, every byte of them, NUL bytes included.
// Names are matched as the converter library knows them, without regard to case. Empty
// when the name is unknown or the converter fails. The bytes may be of any length: they
// go through the converter in pieces, and the text takes no more room than the result
// needs (for a UTF-8 source, no more than the source itself).
[[nodiscard]] std::optional<std::string> decode_to_gbk(std::span<const std::uint8_t> bytes,
                                                       std::string_view charset_name);

}  // namespace platform
