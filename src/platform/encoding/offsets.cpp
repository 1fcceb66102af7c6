#include "platform/encoding/offsets.h"

#include "platform/encoding/gbk_converter.h"

#include <algorithm>
#include <limits>

namespace platform {
namespace {

constexpr std::size_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::vector<std::int32_t> gbk_utf16_byte_offsets(std::string_view gbk) {
  std::vector<std::int32_t> offsets;
  if (gbk.size() > kMaxBytes) return offsets;
  if (!gbk.empty()) {
    // Its own converter with the same settings as gbk_to_utf16, so both give the same units.
    const auto converter = charset_internal::open_gbk_converter();
    if (!converter) return offsets;
    std::u16string units(gbk.size() * 2 + 2, u'\0');  // no byte yields more than two units
    offsets.resize(units.size());
    UChar* target = units.data();
    const char* source = gbk.data();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, units.data() + units.size(), &source, gbk.data() + gbk.size(),
                   offsets.data(), true, &status);
    if (U_FAILURE(status)) return {};
    offsets.resize(static_cast<std::size_t>(target - units.data()));
    // A unit that the converter cannot place (-1) belongs where the one before it does.
    std::int32_t floor = 0;
    for (auto& offset : offsets) {
      offset = std::max(offset, floor);
      floor = offset;
    }
  }
  offsets.push_back(static_cast<std::int32_t>(gbk.size()));
  return offsets;
}

}  // namespace platform
