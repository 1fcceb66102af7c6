#include "text/text_cut.h"

#include <algorithm>

namespace text {

int text_length(std::string_view text) { return static_cast<int>(text.size()); }

Text text_left(std::string_view text, int n) {
  if (n < 1) return {};
  return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text text_right(std::string_view text, int n) {
  if (n < 1) return {};
  const std::size_t take = std::min(text.size(), static_cast<std::size_t>(n));
  return Text(text.substr(text.size() - take));
}

Text text_middle(std::string_view text, int p, int n) {
  if (p < 1 || n < 1 || static_cast<std::size_t>(p) > text.size()) return {};
  return Text(text.substr(static_cast<std::size_t>(p) - 1, static_cast<std::size_t>(n)));
}

int text_byte_length(std::string_view text) { return static_cast<int>(up_to_nul(text).size()); }

std::string_view up_to_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace text
