// The clipboard.

#include <gtk/gtk.h>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/runtime.h"
#include "platform/gui/text.h"

namespace platform {

// Converts on the calling thread; capturing utf8 by reference holds because run_on_ui_thread
// returns only once the work has run.
void set_clipboard_text(std::string_view text) {
  const std::string utf8 = gui_internal::to_toolkit(text);
  run_on_ui_thread([&utf8] {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.data(), static_cast<gint>(utf8.size()));
  });
}

}  // namespace platform
