// Setting the runtime up, the exit routines and the message loop.

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/event_loop/ui_thread.h"
#include "platform/files/paths.h"
#include "platform/gui/registry.h"
#include "platform/gui/runtime.h"
#include "platform/gui/style.h"

namespace platform {
namespace {

std::vector<void (*)()>& exit_routines() {
  static std::vector<void (*)()> routines;
  return routines;
}

}  // namespace

bool set_up_runtime() {
  // The system reads no command-line options, so GTK is given none either.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  mark_ui_thread();
  gui_internal::install_style();
  // Paths that the program builds, and the shell that it starts, resolve against its folder.
  change_directory(program_directory());
  return true;
}

void register_exit_routine(void (*routine)()) {
  auto& routines = exit_routines();
  if (routine != nullptr && std::find(routines.begin(), routines.end(), routine) == routines.end()) {
    routines.push_back(routine);
  }
}

void run_exit_routines() {
  // Taken out of the list first, so that each runs once even if the end comes twice.
  const std::vector<void (*)()> routines = std::move(exit_routines());
  exit_routines().clear();
  for (void (*routine)() : routines) routine();
}

void run_message_loop() {
  iterate_ui_until([] { return gui_internal::loaded_window_count() == 0; });
}

void end_process_now(int exit_code) { _exit(exit_code); }

}  // namespace platform
