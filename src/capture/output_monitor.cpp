#include "capture/output_monitor.h"

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "platform/callbacks/exception_barrier.h"
#include "platform/gui/runtime.h"

namespace capture {
namespace {

constexpr int kPollIntervalMs = 500;

}  // namespace

void monitor_console_output() {
  console::ConsoleProcess& shell = shell_console();
  while (shell.is_running()) {
    // A pass that throws (memory run out) ends there and leaves what waits for the next:
    // a monitor that stopped reading would leave the tools blocked in their writes once
    // the pipe is full. Once the main window is going, the runtime takes no more appends
    // to it (its box is no longer shown); the bytes are read all the same.
    platform::ran_without_exception([&] {
      const text::Text output = shell.read_all_text();
      if (!output.empty()) platform::edit_append_text(main_window(), kMonitorBox, output);
    });
    platform::sleep_ms(kPollIntervalMs);
  }
}

}  // namespace capture
