#pragma once
// Running a dialog (a message box, a file chooser) for a caller on any thread. Inside
// the runtime only.
//
// Asked for on the UI thread (by an event handler), the dialog is modal over the
// program's windows and the call handles events in a nested loop until the dialog is
// answered. Asked for by a worker, the UI thread shows it without waiting, the program's
// windows stay usable, and only the worker waits for the answer.

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/registry.h"

namespace platform::gui_internal {

// What the runtime tells about an open dialog (texts GBK).
struct DialogDescription {
  std::string caption;
  std::string message;
};

struct OpenDialog {
  std::uint64_t id = 0;
  DialogDescription description;
  GtkWidget* widget = nullptr;
  bool modal = false;
};

// UI thread: the dialogs now open, oldest first.
[[nodiscard]] std::vector<OpenDialog> open_dialogs();

// UI thread: shows `dialog` (a GtkDialog that the caller made) and calls `on_response`
// once, with the dialog and its response, when it is answered or goes away; the dialog
// is destroyed after that call. A dialog over a window that is closing, or one without
// an owner while every window of the program is closing, is not shown: it goes at once
// with the response GTK_RESPONSE_NONE, as if closed.
void show_dialog(GtkWidget* dialog, DialogDescription description, bool modal,
                 std::function<void(GtkWidget* dialog, int response)> on_response);

// UI thread: closes the open dialogs over `window`; each goes with GTK_RESPONSE_NONE.
void close_dialogs_over(GtkWidget* window);

// Runs the dialog that `build` makes on the UI thread and gives the result that
// `answer` reads from it when it is answered (`answer` runs on the UI thread while the
// dialog still exists). What `build` or `answer` throws is thrown to the caller.
template <typename T>
T run_dialog(std::function<GtkWidget*()> build, DialogDescription description,
             std::function<T(GtkWidget* dialog, int response)> answer) {
  const bool modal = on_ui_thread();
  std::optional<ModalScope> scope;
  if (modal) scope.emplace();
  return await_on_ui_thread<T>([build = std::move(build), description = std::move(description),
                                answer = std::move(answer), modal](Completion<T> complete) {
    show_dialog(build(), description, modal, [answer, complete](GtkWidget* dialog, int response) {
      if (const std::exception_ptr error = exception_from([&] { complete(answer(dialog, response)); })) {
        complete.fail(error);
      }
    });
  });
}

}  // namespace platform::gui_internal
