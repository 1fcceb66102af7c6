#pragma once
// The application shell: what lives for the whole run (the one console object behind
// the hidden shell, the prompt window's text, the monitor thread's handle) and the start
// routine that loads the main window.

#include "console/console_process.h"
#include "platform/gui/runtime.h"
#include "text/text.h"

namespace capture {

// Creates the global state; once, before any window is loaded and any other thread runs.
void init_globals();

// The exit routine: releases the global state. Runs only at the program's normal end,
// which comes only when the main window was never loaded.
void free_globals();

// True when the texts of the system can name the program's folder; otherwise says in a
// message box that the folder must move and gives false, and the program must end: every
// path that it builds from its folder would name another one.
[[nodiscard]] bool program_folder_is_usable();

// Loads the main window, modeless and without an owner. Gives 0.
int start_program();

// The one console object. Its fields are complete before any thread but the UI thread
// uses it: the monitor reads its output, workers write whole lines to its input.
[[nodiscard]] console::ConsoleProcess& shell_console();

// The text that the prompt window shows next; it keeps the last message after the
// prompt has closed. UI thread only.
[[nodiscard]] text::Text& prompt_text();

// Set once, when the monitor thread starts; nothing waits on it.
[[nodiscard]] platform::ThreadHandle& monitor_thread_handle();

}  // namespace capture
