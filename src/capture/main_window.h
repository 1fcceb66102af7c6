#pragma once
// The main window: its controls and menu bar, and what happens when it is created and
// when it goes away.

#include "platform/gui/runtime.h"

namespace capture {

inline constexpr const char* kMainWindowName = "main_window";

// The controls that other parts of the program read and write.
inline constexpr const char* kAddressBox = "编辑框1";
inline constexpr const char* kVisitButton = "按钮1";
inline constexpr const char* kParseButton = "按钮5";
inline constexpr const char* kVideoAddressLabel = "透明标签4";
inline constexpr const char* kDownloadButton = "按钮3";
inline constexpr const char* kSavePathBox = "编辑框2";
inline constexpr const char* kChangePathButton = "按钮2";
inline constexpr const char* kMonitorBox = "监控编辑框";
inline constexpr const char* kBrowser = "网页浏览器1";

[[nodiscard]] const platform::WindowTemplate& main_window_template();

// The loaded main window; the empty handle before it is loaded.
[[nodiscard]] platform::WindowHandle main_window();

// Starts the hidden shell and the output monitor, then tells the user when the recorder
// is missing from the program's folder. Runs before the window shows.
void on_main_window_created();

// Stops a recording that still runs and waits a few seconds for it to finish its file,
// then ends the process with exit code 0; no line goes into the shell after the close
// has begun. A re-encode goes on, looked after by the shell's guard (shell_guard.h);
// the shell ends once it has.
[[noreturn]] void on_main_window_destroying();

}  // namespace capture
