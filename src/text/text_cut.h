#pragma once
// Cutting and measuring texts by bytes. A cut may split a double-byte character.

#include <string_view>

#include "text/text.h"

namespace text {

[[nodiscard]] int text_length(std::string_view text);
// The first n bytes; the whole text when n exceeds its length, empty when n is below 1.
[[nodiscard]] Text text_left(std::string_view text, int n);
// The last n bytes, by the same rules.
[[nodiscard]] Text text_right(std::string_view text, int n);
// n bytes from position p, cut at the end of the text; empty when p is below 1 or
// beyond the text, or n is below 1.
[[nodiscard]] Text text_middle(std::string_view text, int p, int n);
// The bytes before the first NUL byte, as the platform's string length counts them.
[[nodiscard]] int text_byte_length(std::string_view text);
// The text that a terminated string holds: the bytes before the first NUL byte, or all
// of them when there is none.
[[nodiscard]] std::string_view up_to_nul(std::string_view text);

}  // namespace text
