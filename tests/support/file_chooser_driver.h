#pragma once
// For GUI tests: waiting for a file dialog and answering it as a user would. Call from
// the driving thread, not the UI thread.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/file_dialog_inspection.h"
#include "support/wait_for.h"

namespace test_support {

// The one open file dialog, once there is exactly one and it shows its folder (the
// dialog looks the folder up after it has been shown).
inline std::optional<platform::inspection::FileChooserView> wait_for_file_chooser() {
  std::vector<platform::inspection::FileChooserView> open;
  if (!wait_for([&] {
        open = platform::inspection::open_file_choosers();
        return open.size() == 1 && !open.front().folder.empty();
      })) {
    return std::nullopt;
  }
  return open.front();
}

// Picks or types `path` (UTF-8), waits until the dialog shows it, and presses its accept
// button; true when all of that happened.
//
// A file in another folder is selected only once the dialog has loaded that folder in
// the background, and GTK now and then drops that pending selection and selects the
// folder's first file instead. So the file is picked again each time the dialog has not
// shown it within a second.
inline bool answer_file_chooser(std::uint64_t id, const std::string& path) {
  namespace inspection = platform::inspection;
  using namespace std::chrono_literals;
  const auto shown = [&] { return inspection::file_chooser_path(id) == path; };
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  do {
    if (!inspection::set_file_chooser_path(id, path)) return false;
    if (wait_for(shown, 1s)) return inspection::press_file_chooser_button(id, inspection::FileChooserButton::accept);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

inline bool cancel_file_chooser(std::uint64_t id) {
  return platform::inspection::press_file_chooser_button(id, platform::inspection::FileChooserButton::cancel);
}

// True once no file dialog is open.
inline bool wait_for_no_file_chooser() {
  return wait_for([] { return platform::inspection::open_file_choosers().empty(); });
}

}  // namespace test_support
