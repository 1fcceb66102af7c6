#include "capture/output_monitor.h"

#include <condition_variable>
#include <mutex>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "platform/event_loop/ui_thread.h"
#include "platform/gui/runtime.h"

namespace capture {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);

struct MonitorControl {
  std::mutex mutex;
  std::condition_variable stop_asked;
  bool stop = false;
  bool running = false;
};

MonitorControl& control() {
  static MonitorControl instance;
  return instance;
}

}  // namespace

void monitor_console_output() {
  MonitorControl& c = control();
  {
    const std::lock_guard lock(c.mutex);
    if (c.stop) return;
    c.running = true;
  }
  console::ConsoleProcess& shell = shell_console();
  while (shell.is_running()) {
    const text::Text output = shell.read_all_text();
    if (!output.empty()) platform::edit_append_text(main_window(), kMonitorBox, output);
    std::unique_lock lock(c.mutex);
    // The pause between passes, cut short only by a request to stop.
    if (c.stop_asked.wait_for(lock, kPollInterval, [&] { return c.stop; })) break;
  }
  const std::lock_guard lock(c.mutex);
  c.running = false;
}

bool stop_output_monitor(std::chrono::milliseconds limit) {
  MonitorControl& c = control();
  {
    const std::lock_guard lock(c.mutex);
    c.stop = true;
  }
  c.stop_asked.notify_all();
  return platform::iterate_ui_until(
      [&] {
        const std::lock_guard lock(c.mutex);
        return !c.running;
      },
      limit);
}

}  // namespace capture
