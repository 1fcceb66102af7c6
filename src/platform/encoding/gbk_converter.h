#pragma once
// The ICU converter for code page 936 (0x80 the euro sign), set up once for every GBK
// conversion of the charset service: "?" for what GBK cannot hold, no look-alike
// fallbacks. Inside the charset service only.

#include <unicode/ucnv.h>

#include <memory>

namespace platform::charset_internal {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Null when the converter cannot be opened.
[[nodiscard]] ConverterPtr open_converter(const char* name);
[[nodiscard]] ConverterPtr open_gbk_converter();

}  // namespace platform::charset_internal
