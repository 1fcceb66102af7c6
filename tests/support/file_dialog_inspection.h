#pragma once
// The test driver's view of open file dialogs, and answering them as a user would: the
// file is picked or its name typed, then a button is pressed through the dialog's own
// widgets. Like the rest of the driver, every function may be called from any thread
// and runs on the UI thread.
//
// Paths here are in the file system's form (UTF-8), not the system's texts, so that a
// test can offer a name that GBK cannot hold. Titles and filter names are GBK.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/runtime.h"

namespace platform::inspection {

struct FileChooserView {
  std::uint64_t id = 0;
  std::string title;
  bool saving = false;
  bool modal = false;
  WindowHandle owner;          // the program's window that it is kept above
  std::string folder;          // the folder it shows (UTF-8)
  std::string typed_name;      // save dialog: the name in its name box (GBK)
  std::vector<std::string> filter_names;
  std::string shown_filter;    // the name of the filter in use; empty when there is none
};
[[nodiscard]] std::vector<FileChooserView> open_file_choosers();

// Whether the filter in use shows a file of that name (UTF-8); true when there is none.
[[nodiscard]] bool file_chooser_shows(std::uint64_t id, std::string_view file_name);

// Picks the file at `path` in an open dialog (it must exist), or goes to the folder of
// `path` and types its name in a save dialog. The dialog may take a moment to show it,
// and an open dialog that is still loading the file's folder may drop the pick and
// select another file: `file_chooser_path` tells what it shows. False when there is no
// such dialog.
[[nodiscard]] bool set_file_chooser_path(std::uint64_t id, std::string_view path);
// The full path that the dialog would give now; none before it has one.
[[nodiscard]] std::optional<std::string> file_chooser_path(std::uint64_t id);

enum class FileChooserButton { accept, cancel };
// Presses the dialog's accept ("打开" or "保存") or cancel ("取消") button; false when
// there is no such dialog or the button cannot be reached.
[[nodiscard]] bool press_file_chooser_button(std::uint64_t id, FileChooserButton button);

}  // namespace platform::inspection
