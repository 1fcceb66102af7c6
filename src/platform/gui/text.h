#pragma once
// Texts at the toolkit's edge: GBK inside the system, UTF-8 in GTK. Inside the runtime only.

#include <memory>
#include <string>
#include <string_view>

namespace platform::gui_internal {

// Owns a string that GLib or GTK handed over, and frees it with g_free.
struct GFreeDeleter {
  void operator()(char* text) const;
};
using OwnedGText = std::unique_ptr<char, GFreeDeleter>;

// GBK to UTF-8, ending at the text's first NUL byte as every system text does.
[[nodiscard]] std::string to_toolkit(std::string_view gbk);

// UTF-8 from the toolkit to GBK; a null pointer reads as the empty text.
[[nodiscard]] std::string from_toolkit(const char* utf8);

// The length of `gbk` without a lead byte that its last character lost to the cut:
// stepping over double-byte characters whole, a lead byte that is the last byte begins
// a character whose second byte has not arrived yet.
[[nodiscard]] std::size_t complete_prefix_length(std::string_view gbk);

}  // namespace platform::gui_internal
