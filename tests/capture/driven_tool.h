#pragma once
// The tool as its entry routine runs it, with a driver inside on a thread of its own:
// for helper programs that act in the running tool as a user would and end the way the
// tool ends (the main window's about-to-be-destroyed handler ends the process, exit
// code 0).

#include <string_view>

namespace tool_test {

// Prints "<program>: <what>" on standard error and ends the process with exit code 2,
// which tells that the driver could not do its part.
[[noreturn]] void driver_failed(std::string_view what);

// Sets the runtime up, starts `drive`, loads the main window and handles events. The
// driver starts first, so that it also runs while a prompt holds the loading up.
[[noreturn]] void run_driven_tool(void (*drive)());

}  // namespace tool_test
