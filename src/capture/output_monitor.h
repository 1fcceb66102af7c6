#pragma once
// The output monitor: moves whatever the hidden shell and its tools print into the
// monitor box of the main window.

namespace capture {

// The monitor thread's routine. Every 500 ms, for as long as the shell runs, it appends
// the bytes waiting in the shell's output to the monitor box; a pass that finds nothing
// appends nothing. Reads never wait. It reads for as long as the program runs, also
// while the main window is going, so that no tool ever blocks in a write.
void monitor_console_output();

}  // namespace capture
