#pragma once
// For the tests of the running tool's handlers: reading the monitor box, waiting until
// the hidden shell has handled everything written so far, answering message boxes, and
// temporary folders.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "capture/shell_writer.h"
#include "platform/encoding/charset.h"
#include "support/gui_inspection.h"
#include "support/temporary_folder.h"
#include "support/wait_for.h"

namespace tool_test {

inline std::string monitor_text() {
  return platform::read_control_property(capture::main_window(), capture::kMonitorBox, platform::ControlProperty::text);
}

// True once the monitor box holds `text` (GBK), within the limit.
inline bool wait_for_monitor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  return test_support::wait_for([&] { return monitor_text().find(text) != std::string::npos; }, limit);
}

inline std::string download_caption() {
  return platform::read_control_property(capture::main_window(), capture::kDownloadButton,
                                         platform::ControlProperty::caption);
}

inline void press_download() { ASSERT_TRUE(platform::inspection::click(capture::main_window(), capture::kDownloadButton)); }

// The shell runs one line after the other, and the shell writer hands them over in
// order: once the shell has echoed a fresh mark handed over behind them, every line
// asked for before has been handled (and a tool that it started has ended).
inline bool shell_has_caught_up(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  static std::atomic<int> next{0};
  const std::string mark = "caught-up-" + std::to_string(++next);
  capture::hand_to_shell_writer([mark] { capture::shell_console().write_line("echo " + mark); });
  return wait_for_monitor(mark + "\n", limit);
}

// Waits for the one message box, checks its message and presses OK, then waits until
// that box has gone (a worker may show its next box at once, so the test does not wait
// for none at all).
inline void answer_message_box(const std::string& message) {
  std::vector<platform::inspection::MessageBoxView> boxes;
  const bool shown = test_support::wait_for([&] {
    boxes = platform::inspection::open_message_boxes();
    return boxes.size() == 1 && boxes[0].message == message;
  });
  ASSERT_TRUE(shown) << "no message box " << platform::gbk_to_utf8(message) << "; open: " << boxes.size()
                     << (boxes.empty() ? "" : ", the first saying " + platform::gbk_to_utf8(boxes[0].message));
  EXPECT_FALSE(boxes[0].modal) << "asked for by a worker, it holds up only the worker";
  const std::uint64_t id = boxes[0].id;
  EXPECT_TRUE(platform::inspection::press_message_box_ok(id));
  EXPECT_TRUE(test_support::wait_for([id] {
    for (const auto& box : platform::inspection::open_message_boxes()) {
      if (box.id == id) return false;
    }
    return true;
  }));
}

// A fresh temporary folder for one test, removed afterwards.
class TemporaryFolder : public test_support::TemporaryFolder {
 public:
  TemporaryFolder() : test_support::TemporaryFolder("livecap-tool") {}

  // The folder, or a path inside it, as the system's text (GBK).
  [[nodiscard]] std::string gbk(const std::string& utf8_name = {}) const {
    return platform::utf8_to_gbk((utf8_name.empty() ? path() : path() / utf8_name).string());
  }
};

}  // namespace tool_test
