#include "console/shell_encoding.h"

#include <algorithm>
#include <cstring>

#include "platform/encoding/charset.h"
#include "text/text_cut.h"

namespace console {
namespace {

// How many bytes at the end of `utf8` begin a character that is not complete yet.
std::size_t incomplete_tail(std::string_view utf8) {
  const std::size_t look_back = std::min<std::size_t>(3, utf8.size());
  for (std::size_t i = 1; i <= look_back; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[utf8.size() - i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    if (byte < 0xC0 || byte > 0xF4) return 0;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return length > i ? i : 0;
  }
  return 0;
}

bool is_ascii(std::string_view bytes) {
  // Eight bytes at a time: this runs over everything the child prints.
  std::uint64_t seen = 0;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    seen |= word;
  }
  for (; i < bytes.size(); ++i) seen |= static_cast<unsigned char>(bytes[i]);
  return (seen & 0x8080808080808080ULL) == 0;
}

// Converts in pieces of at most this many bytes, cut before the first byte of a
// character: the converter's buffers then stay small enough to be reused from the heap
// rather than mapped afresh for every read, which costs more than the conversion.
constexpr std::size_t kPiece = 16 * 1024;

std::size_t piece_end(std::string_view utf8, std::size_t begin) {
  std::size_t end = std::min(begin + kPiece, utf8.size());
  while (end < utf8.size() && end > begin && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return end > begin ? end : std::min(begin + kPiece, utf8.size());  // a run of stray continuation bytes
}

// ASCII is the same in UTF-8 and GBK, and it is most of what the tools print: such a
// piece is taken as it stands.
text::Text utf8_to_gbk_in_pieces(std::string_view utf8) {
  text::Text gbk;
  gbk.reserve(utf8.size());
  for (std::size_t begin = 0, end = 0; begin < utf8.size(); begin = end) {
    end = piece_end(utf8, begin);
    const std::string_view piece = utf8.substr(begin, end - begin);
    if (is_ascii(piece)) {
      gbk.append(piece);
    } else {
      gbk += platform::utf8_to_gbk(piece);
    }
  }
  return gbk;
}

}  // namespace

text::ByteArray text_to_shell_bytes(std::string_view text) {
  text = text.substr(0, static_cast<std::size_t>(text::text_byte_length(text)));
  // CR and LF never occur inside a GBK double-byte character, so a byte-wise pass is safe.
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  const std::string utf8 = platform::gbk_to_utf8(lines);
  return text::ByteArray(utf8.begin(), utf8.end());
}

text::Text ShellOutputDecoder::decode(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  const auto* const data = reinterpret_cast<const char*>(bytes.data());
  const auto* const nul = static_cast<const char*>(std::memchr(data, 0, bytes.size()));
  std::string utf8 = std::move(held_back_);
  held_back_.clear();
  utf8.append(data, nul != nullptr ? static_cast<std::size_t>(nul - data) : bytes.size());
  // Bytes cut off by a NUL are not the start of a character still to come.
  if (nul == nullptr) {
    const std::size_t tail = incomplete_tail(utf8);
    held_back_.assign(utf8, utf8.size() - tail, tail);
    utf8.resize(utf8.size() - tail);
  }
  return utf8_to_gbk_in_pieces(utf8);
}

}  // namespace console
