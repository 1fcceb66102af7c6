#pragma once

#include <string_view>

namespace capture {

// Shows a message box (GBK) on a thread of its own and returns at once: for the shell
// writer, whose next line must not wait until the user has read the message.
void show_message_without_waiting(std::string_view message);

}  // namespace capture
