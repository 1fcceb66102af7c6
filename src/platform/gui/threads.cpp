// Threads and sleeping.

#include <chrono>
#include <system_error>

#include "platform/gui/runtime.h"

namespace platform {

bool start_thread(std::function<void()> routine, ThreadHandle* handle) {
  try {
    std::thread thread(std::move(routine));
    if (handle != nullptr) *handle = thread.get_id();
    thread.detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void sleep_ms(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
