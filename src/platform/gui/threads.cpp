// Threads and sleeping.

#include <chrono>
#include <system_error>

#include "platform/callbacks/exception_barrier.h"
#include "platform/gui/runtime.h"

namespace platform {

bool start_thread(std::function<void()> routine, ThreadHandle* handle) {
  try {
    // A routine that throws ends its own thread, not the program.
    std::thread thread([routine = std::move(routine)] { ran_without_exception(routine); });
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
