#pragma once
// The shell's guard: a recording ends with the program, however the program ends.
//
// A live stream never ends by itself, and once the program has gone nobody could stop
// a recording: the recorder would record until the disk is full, and its file would not
// play until it ends. So a process of its own (a guardian, platform/process/guardian.h)
// watches the program from outside and, within a few seconds after the program has
// ended by whatever road (its own close, a kill, a crash, a display that has gone):
//   - stops a running recorder with the stop line "q", as "停止下载" stops it, and gives
//     it kRecorderStopTime to read it and finish its file; one that has not ended by
//     then is asked to end (SIGTERM, on which it also finishes its file), and killed as
//     a last resort when it has not ended as long again after that. A recorder whose
//     shell has died is stopped the same way: the guard pins each tool that the shell
//     starts as soon as it sees it, and signals nothing else;
//   - leaves a running re-encode to finish on its own;
//   - reads and discards whatever the shell and its tools print, so that none of them
//     ever blocks in a write;
//   - closes the shell's input once no tool runs and no line is left for it, so that
//     the shell ends; then it ends itself.
// While the program runs the guard only listens: the shell reads the program's lines
// and the monitor box shows what the tools print, as before.

#include "capture/shell_tools.h"
#include "console/console_process.h"

namespace capture {

// Starts the guard. First thing in main, while the program has only one thread.
void start_shell_guard();

// Hands the started shell to the guard; UI thread, once, when the shell has started.
void guard_shell(const console::ConsoleProcess& shell);

// Tells the guard which tool the shell is about to run; before the tool's line goes out.
void tell_shell_guard(ShellTool tool);

}  // namespace capture
