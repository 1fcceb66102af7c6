#include "platform/encoding/charset.h"

#include "platform/encoding/gbk_converter.h"

#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace platform {
namespace {

using charset_internal::ConverterPtr;
using charset_internal::open_converter;

// One GBK converter per thread: converters keep state and are not thread-safe, and
// opening one per call would dominate the cost of converting short texts.
UConverter* gbk_converter() {
  thread_local ConverterPtr converter = charset_internal::open_gbk_converter();
  return converter.get();
}

// ICU counts the source and the target of each call in 32 bits and refuses longer ones,
// so a text of any length goes through in pieces of this many code units; a character
// that a piece boundary splits waits in the converter for the next piece.
constexpr std::size_t kSourcePiece = std::size_t{1} << 20;
// Converted text comes out through a scratch buffer of this many bytes and is appended
// in bulk, so the result never needs more room than it holds.
constexpr std::size_t kScratchBytes = 32 * 1024;

// Runs `convert(target, target_limit, source, source_limit, flush, status)`, shaped as
// ucnv_toUnicode and ucnv_fromUnicode are, over the whole input and appends what it
// writes to `out`. False when the converter fails.
template <typename In, typename Out, typename Convert>
bool convert_in_pieces(std::basic_string_view<In> input, std::basic_string<Out>& out, Convert convert) {
  Out scratch[kScratchBytes / sizeof(Out)];
  const In* source = input.data();
  const In* const end = input.data() + input.size();
  for (;;) {
    const In* const piece_end = source + std::min<std::size_t>(static_cast<std::size_t>(end - source), kSourcePiece);
    const bool flush = piece_end == end;
    UErrorCode status;
    do {
      status = U_ZERO_ERROR;
      Out* target = scratch;
      convert(&target, scratch + std::size(scratch), &source, piece_end, flush, &status);
      out.append(scratch, static_cast<std::size_t>(target - scratch));
    } while (status == U_BUFFER_OVERFLOW_ERROR);
    if (U_FAILURE(status)) return false;
    if (flush) return true;
  }
}

struct SetCloser {
  void operator()(USet* set) const { uset_close(set); }
};

// The characters that GBK holds and gives back unchanged; built once, then only read.
const USet* gbk_characters() {
  static const std::unique_ptr<USet, SetCloser> characters = [] {
    std::unique_ptr<USet, SetCloser> made(uset_openEmpty());
    UErrorCode status = U_ZERO_ERROR;
    if (const ConverterPtr converter = charset_internal::open_gbk_converter()) {
      ucnv_getUnicodeSet(converter.get(), made.get(), UCNV_ROUNDTRIP_SET, &status);
    }
    uset_freeze(made.get());
    return made;
  }();
  return characters.get();
}

}  // namespace

namespace charset_internal {

ConverterPtr open_converter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

ConverterPtr open_gbk_converter() {
  ConverterPtr converter = open_converter("windows-936");
  if (converter) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    ucnv_setFallback(converter.get(), false);
  }
  return converter;
}

}  // namespace charset_internal

std::u16string gbk_to_utf16(std::string_view gbk) {
  std::u16string out;
  UConverter* converter = gbk_converter();
  if (converter == nullptr || gbk.empty()) return out;
  ucnv_resetToUnicode(converter);
  out.reserve(gbk.size());  // no GBK byte gives more than one unit
  const bool converted =
      convert_in_pieces(gbk, out, [converter](UChar** target, const UChar* target_limit, const char** source,
                                              const char* source_limit, bool flush, UErrorCode* status) {
        ucnv_toUnicode(converter, target, target_limit, source, source_limit, nullptr, flush, status);
      });
  return converted ? out : std::u16string();
}

std::string utf16_to_gbk(std::u16string_view utf16) {
  std::string out;
  UConverter* converter = gbk_converter();
  if (converter == nullptr || utf16.empty()) return out;
  ucnv_resetFromUnicode(converter);
  out.reserve(utf16.size() * 2);  // what GBK needs at most
  const bool converted =
      convert_in_pieces(utf16, out, [converter](char** target, const char* target_limit, const UChar** source,
                                                const UChar* source_limit, bool flush, UErrorCode* status) {
        ucnv_fromUnicode(converter, target, target_limit, source, source_limit, nullptr, flush, status);
      });
  return converted ? out : std::string();
}

std::string gbk_to_utf8(std::string_view gbk) {
  const std::u16string utf16 = gbk_to_utf16(gbk);
  std::string out;
  if (utf16.empty()) return out;
  out.resize(utf16.size() * 3);
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &written, utf16.data(),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<std::size_t>(written));
  return out;
}

std::string utf8_to_gbk(std::string_view utf8) {
  if (utf8.empty()) return {};
  std::u16string utf16(utf8.size() + 1, u'\0');
  int32_t written = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(utf16.data(), static_cast<int32_t>(utf16.size()), &written, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return {};
  utf16.resize(static_cast<std::size_t>(written));
  return utf16_to_gbk(utf16);
}

std::optional<std::string> utf8_to_gbk_exactly(std::string_view utf8) {
  // Both directions map every character that they can hold one to one, and whatever
  // they cannot hold becomes a substitute; so a text comes back unchanged exactly when
  // nothing was lost on the way.
  std::string gbk = utf8_to_gbk(utf8);
  if (gbk_to_utf8(gbk) != utf8) return std::nullopt;
  return gbk;
}

std::string utf8_to_gbk_percent_encoding(std::string_view utf8) {
  constexpr char kHexDigits[] = "0123456789ABCDEF";
  const USet* held = gbk_characters();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int64_t>(utf8.size());
  std::string holdable;
  holdable.reserve(utf8.size());
  for (std::int64_t i = 0; i < length;) {
    const std::int64_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && uset_contains(held, c)) {
      holdable.append(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
      continue;
    }
    for (std::int64_t k = start; k < i; ++k) {
      holdable += '%';
      holdable += kHexDigits[bytes[k] >> 4];
      holdable += kHexDigits[bytes[k] & 0x0F];
    }
  }
  return utf8_to_gbk(holdable);
}

std::optional<std::string> decode_to_gbk(std::span<const std::uint8_t> bytes, std::string_view charset_name) {
  const std::string name(charset_name);
  const ConverterPtr source_converter = open_converter(name.c_str());
  UConverter* gbk = gbk_converter();
  if (!source_converter || gbk == nullptr) return std::nullopt;
  std::string out;
  if (bytes.empty()) return out;
  // Room for as many GBK bytes as there are source bytes, which is what a UTF-8 page
  // needs at most; a charset that needs more grows the text.
  out.reserve(bytes.size());
  // The UTF-16 pivot between the two converters, kept from piece to piece.
  UChar pivot[kScratchBytes / sizeof(UChar)];
  UChar* pivot_source = pivot;
  UChar* pivot_target = pivot;
  bool reset = true;
  const std::string_view input(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const bool converted = convert_in_pieces(
      input, out,
      [&](char** target, const char* target_limit, const char** source, const char* source_limit, bool flush,
          UErrorCode* status) {
        ucnv_convertEx(gbk, source_converter.get(), target, target_limit, source, source_limit, pivot,
                       &pivot_source, &pivot_target, pivot + std::size(pivot), reset, flush, status);
        reset = false;
      });
  if (!converted) return std::nullopt;
  return out;
}

}  // namespace platform
