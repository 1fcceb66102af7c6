// The entry routine: starts the shell's guard while the program has one thread, sets
// the GUI runtime up, creates the global state, loads the main window and handles
// events until no window is left.

#include <cstdio>

#include "capture/app_shell.h"
#include "capture/shell_guard.h"
#include "platform/gui/runtime.h"

int main() {
  capture::start_shell_guard();
  if (!platform::set_up_runtime()) {
    std::fputs("livecap: cannot open the display\n", stderr);
    return 1;
  }
  if (!capture::program_folder_is_usable()) return 1;
  capture::init_globals();
  platform::register_exit_routine(capture::free_globals);
  capture::start_program();
  // Once the main window is loaded, closing it ends the process on the spot; the loop
  // ends by itself, and the exit routines run, only when no window could be loaded.
  platform::run_message_loop();
  platform::run_exit_routines();
  return 0;
}
