#include "platform/gui/dialogs.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/callbacks/exception_barrier.h"

namespace platform::gui_internal {
namespace {

struct DialogState {
  OpenDialog open;
  std::function<void(GtkWidget*, int)> on_response;
  bool answered = false;
};

// Keyed by id, which grows with every dialog, so iteration follows the order of showing.
std::map<std::uint64_t, std::unique_ptr<DialogState>>& dialogs() {
  static std::map<std::uint64_t, std::unique_ptr<DialogState>> states;
  return states;
}

std::uint64_t next_dialog_id = 1;

void answer(DialogState& state, GtkWidget* dialog, int response) {
  if (state.answered) return;
  state.answered = true;
  ran_without_exception([&] { state.on_response(dialog, response); });
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  const auto found = dialogs().find(GPOINTER_TO_SIZE(data));
  if (found == dialogs().end()) return;
  answer(*found->second, GTK_WIDGET(dialog), response);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A dialog that goes without an answer (destroyed from elsewhere) still releases the
// caller that waits for it.
void on_destroy(GtkWidget* dialog, gpointer data) {
  const auto found = dialogs().find(GPOINTER_TO_SIZE(data));
  if (found == dialogs().end()) return;
  answer(*found->second, dialog, GTK_RESPONSE_NONE);
  dialogs().erase(found);
}

// The program's first window that is shown, which keeps a dialog above the program.
GtkWindow* first_shown_window() {
  for (WindowRecord* record : loaded_windows()) {
    if (gtk_widget_get_visible(record->widget)) return GTK_WINDOW(record->widget);
  }
  return nullptr;
}

// Whether a dialog over `parent` (none: over the program as a whole) would show over
// windows that are going: nobody is there to answer it.
bool over_closing_windows(GtkWindow* parent) {
  if (parent != nullptr) {
    const WindowRecord* record = find_window_of(GTK_WIDGET(parent));
    return record != nullptr && record->closing;
  }
  const std::vector<WindowRecord*> windows = loaded_windows();
  return !windows.empty() && std::all_of(windows.begin(), windows.end(), [](const WindowRecord* window) {
    return window->closing;
  });
}

}  // namespace

std::vector<OpenDialog> open_dialogs() {
  std::vector<OpenDialog> result;
  for (const auto& [id, state] : dialogs()) result.push_back(state->open);
  return result;
}

void show_dialog(GtkWidget* dialog, DialogDescription description, bool modal,
                 std::function<void(GtkWidget* dialog, int response)> on_response_call) {
  if (over_closing_windows(gtk_window_get_transient_for(GTK_WINDOW(dialog)))) {
    on_response_call(dialog, GTK_RESPONSE_NONE);
    gtk_widget_destroy(dialog);
    return;
  }
  const std::uint64_t id = next_dialog_id++;
  auto state = std::make_unique<DialogState>();
  state->open = OpenDialog{id, std::move(description), dialog, modal};
  state->on_response = std::move(on_response_call);
  dialogs().emplace(id, std::move(state));

  // Kept above its owner, when it has one, or else above the program's windows, without
  // tying its lifetime to any of them.
  if (gtk_window_get_transient_for(GTK_WINDOW(dialog)) == nullptr) {
    if (GtkWindow* above = first_shown_window()) gtk_window_set_transient_for(GTK_WINDOW(dialog), above);
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), modal ? TRUE : FALSE);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), GSIZE_TO_POINTER(id));
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), GSIZE_TO_POINTER(id));
  gtk_widget_show_all(dialog);
}

void close_dialogs_over(GtkWidget* window) {
  std::vector<GtkWidget*> over;
  for (const auto& [id, state] : dialogs()) {
    if (gtk_window_get_transient_for(GTK_WINDOW(state->open.widget)) == GTK_WINDOW(window)) {
      over.push_back(state->open.widget);
    }
  }
  for (GtkWidget* dialog : over) gtk_widget_destroy(dialog);
}

}  // namespace platform::gui_internal
