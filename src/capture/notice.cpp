#include "capture/notice.h"

#include "platform/gui/runtime.h"
#include "text/text.h"

namespace capture {

void show_message_without_waiting(std::string_view message) {
  platform::start_thread([message = text::Text(message)] { platform::message_box(message); });
}

}  // namespace capture
