#include "webclient/code_page.h"

#include "platform/encoding/charset.h"
#include "text/text_cut.h"

namespace webclient {

text::ByteArray ansi_to_utf16(std::string_view text, bool without_terminator) {
  // A text that begins with NUL is as empty as the empty text: no units, no terminator.
  const std::string_view terminated = text::up_to_nul(text);
  if (terminated.empty()) return {};
  const std::u16string units = platform::gbk_to_utf16(terminated);
  text::ByteArray bytes;
  bytes.reserve(units.size() * 2 + 2);
  for (const char16_t unit : units) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  if (!without_terminator) bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

text::Text utf16_to_ansi(const text::ByteArray& utf16) {
  std::u16string units;
  units.reserve(utf16.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(utf16[i] | (utf16[i + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  return platform::utf16_to_gbk(units);
}

const char* text_address(const text::Text& text) { return text.empty() ? nullptr : text.data(); }

const std::uint8_t* bytes_address(const text::ByteArray& bytes) { return bytes.empty() ? nullptr : bytes.data(); }

}  // namespace webclient
