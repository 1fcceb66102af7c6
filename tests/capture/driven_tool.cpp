/*
 * Runs the tool's start-up sequence with the driver on a detached thread; a failing driver, or a
 * message loop that ends without the window's handler ending the process, exits with code 2
 * instead of the tool's own end.
 */
#include "driven_tool.h"

#include <errno.h>

#include <cstdio>
#include <string>
#include <thread>

#include "capture/app_shell.h"
#include "capture/shell_guard.h"
#include "platform/gui/runtime.h"

namespace tool_test {

void driver_failed(std::string_view what) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, std::string(what).c_str());
  std::fflush(stderr);
  platform::end_process_now(2);
}

void run_driven_tool(void (*drive)()) {
  capture::start_shell_guard();
  if (!platform::set_up_runtime()) driver_failed("no display");
  capture::init_globals();
  platform::register_exit_routine(capture::free_globals);
  std::thread(drive).detach();
  capture::start_program();
  platform::run_message_loop();
  driver_failed("the message loop ended without the window's handler");
}

}  // namespace tool_test
