#include "platform/gui/text.h"

#include <glib.h>

#include "platform/encoding/charset.h"

namespace platform::gui_internal {

void GFreeDeleter::operator()(char* text) const { g_free(text); }

std::string to_toolkit(std::string_view gbk) { return gbk_to_utf8(gbk.substr(0, gbk.find('\0'))); }

std::string from_toolkit(const char* utf8) { return utf8 == nullptr ? std::string() : utf8_to_gbk(utf8); }

std::size_t complete_prefix_length(std::string_view gbk) {
  std::size_t position = 0;
  while (position < gbk.size()) {
    const bool lead = static_cast<unsigned char>(gbk[position]) >= 0x81;
    if (lead && position + 1 == gbk.size()) return position;
    position += lead ? 2 : 1;
  }
  return gbk.size();
}

}  // namespace platform::gui_internal
