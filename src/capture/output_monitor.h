#pragma once
// The output monitor: moves whatever the hidden shell and its tools print into the
// monitor box of the main window.

#include <chrono>

namespace capture {

// The monitor thread's routine. Every 500 ms, for as long as the shell runs and nobody
// has asked it to stop, it appends the bytes waiting in the shell's output to the
// monitor box; a pass that finds nothing appends nothing. Reads never wait.
void monitor_console_output();

// Asks the monitor thread to end and waits, at most `limit`, until it has: true once no
// monitor runs or will run, so that nothing of the program reads the shell's output any
// more. UI thread: its events are handled meanwhile, since the monitor's appends run
// there.
[[nodiscard]] bool stop_output_monitor(std::chrono::milliseconds limit);

}  // namespace capture
