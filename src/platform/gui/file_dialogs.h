#pragma once
// The toolkit's open-file and save-file dialogs. Like every operation of the GUI
// runtime they may be asked for on any thread: on the UI thread (an event handler) the
// dialog is modal over the program's windows; asked for by a worker, only that worker
// waits for the answer and the windows keep working. Texts are GBK.

#include <string>
#include <vector>

#include "platform/gui/runtime.h"

namespace platform {

enum class FileDialogAction { open, save };

// One entry of the dialog's filter list: the files whose names match the pattern show.
// A pattern may hold several, separated by ";" ("*.mp4;*.flv"); letters match in either
// case, so "*.mp4" also shows "LIVE.MP4". An empty pattern shows no file.
struct FileFilter {
  std::string description{};
  std::string pattern{};
};

struct FileDialogRequest {
  FileDialogAction action = FileDialogAction::open;
  WindowHandle owner{};  // kept above this window; the empty handle: above the program
  std::string title{};
  std::string initial_directory{};  // empty: the toolkit chooses
  std::string default_name{};       // save dialog: the name offered at first
  std::vector<FileFilter> filters{};  // none: every file shows
  int shown_filter = 1;             // 1-based; outside the list, the first
};

enum class FileDialogOutcome {
  chosen,
  cancelled,        // cancelled, closed, or the dialog could not be shown
  unrepresentable,  // the chosen path holds a character that GBK cannot hold
};

struct FileDialogAnswer {
  FileDialogOutcome outcome = FileDialogOutcome::cancelled;
  std::string path{};  // the chosen full path; empty unless chosen
};

// Shows the dialog and returns when it has been answered. The save dialog does not ask
// before an existing file is chosen. The process's current directory is left alone.
[[nodiscard]] FileDialogAnswer run_file_dialog(const FileDialogRequest& request);

}  // namespace platform
