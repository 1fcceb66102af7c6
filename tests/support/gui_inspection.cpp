#include "support/gui_inspection.h"

#include <gtk/gtk.h>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/registry.h"
#include "platform/gui/text.h"

namespace platform::inspection {
namespace {

using gui_internal::ControlRecord;
using gui_internal::WindowRecord;

template <typename T>
T on_ui(const std::function<T()>& work) {
  T result{};
  run_on_ui_thread([&] { result = work(); });
  return result;
}

// A user reaches a widget when its window is shown and neither it nor any container
// around it is disabled.
bool reachable(GtkWidget* widget) { return gtk_widget_is_drawable(widget) && gtk_widget_is_sensitive(widget); }

// Queues the emission like an input event, holding a reference so that the widget
// outlives the wait even if its window goes meanwhile.
void queue_on(GtkWidget* widget, std::function<void(GtkWidget*)> emit) {
  g_object_ref(widget);
  post_to_ui_thread([widget, emit = std::move(emit)] {
    if (gtk_widget_get_parent(widget) != nullptr || GTK_IS_WINDOW(widget)) emit(widget);
    g_object_unref(widget);
  });
}

}  // namespace

bool is_window_visible(WindowHandle window) {
  return on_ui<bool>([&] {
    const WindowRecord* record = gui_internal::find_window(window);
    return record != nullptr && gtk_widget_get_mapped(record->widget);
  });
}

bool is_window_sensitive(WindowHandle window) {
  return on_ui<bool>([&] {
    const WindowRecord* record = gui_internal::find_window(window);
    return record != nullptr && gtk_widget_is_sensitive(record->widget);
  });
}

std::vector<std::string> control_names(WindowHandle window) {
  return on_ui<std::vector<std::string>>([&] {
    std::vector<std::string> names;
    if (const WindowRecord* record = gui_internal::find_window(window)) {
      for (const auto& control : record->controls) names.push_back(control->control.name);
    }
    return names;
  });
}

std::optional<Place> control_place(WindowHandle window, std::string_view control) {
  return on_ui<std::optional<Place>>([&]() -> std::optional<Place> {
    const WindowRecord* window_record = gui_internal::find_window(window);
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (window_record == nullptr || record == nullptr || !gtk_widget_get_realized(record->outer)) return std::nullopt;
    int left = 0;
    int top = 0;
    if (!gtk_widget_translate_coordinates(record->outer, window_record->control_area, 0, 0, &left, &top)) {
      return std::nullopt;
    }
    return Place{left, top, gtk_widget_get_allocated_width(record->outer), gtk_widget_get_allocated_height(record->outer)};
  });
}

std::optional<Place> window_place(WindowHandle window) {
  return on_ui<std::optional<Place>>([&]() -> std::optional<Place> {
    const WindowRecord* record = gui_internal::find_window(window);
    if (record == nullptr || !gtk_widget_get_mapped(record->widget)) return std::nullopt;
    Place place;
    gtk_window_get_position(GTK_WINDOW(record->widget), &place.left, &place.top);
    gtk_window_get_size(GTK_WINDOW(record->widget), &place.width, &place.height);
    return place;
  });
}

bool click(WindowHandle window, std::string_view control) {
  return on_ui<bool>([&] {
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (record == nullptr || record->control.kind != ControlKind::button || !reachable(record->inner)) return false;
    queue_on(record->inner, [](GtkWidget* button) { gtk_button_clicked(GTK_BUTTON(button)); });
    return true;
  });
}

bool double_click(WindowHandle window, std::string_view control) {
  return on_ui<bool>([&] {
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (record == nullptr || record->control.kind != ControlKind::transparent_label || !reachable(record->outer)) {
      return false;
    }
    queue_on(record->outer, [](GtkWidget* box) {
      // The second press of a double-click, as GDK reports it after the first.
      GdkEvent* event = gdk_event_new(GDK_2BUTTON_PRESS);
      event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(box)));
      event->button.button = GDK_BUTTON_PRIMARY;
      event->button.time = GDK_CURRENT_TIME;
      gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(box))));
      gboolean handled = FALSE;
      g_signal_emit_by_name(box, "button-press-event", event, &handled);
      gdk_event_free(event);
    });
    return true;
  });
}

bool select_menu_item(WindowHandle window, std::string_view menu, std::string_view item) {
  return on_ui<bool>([&] {
    const WindowRecord* record = gui_internal::find_window(window);
    if (record == nullptr) return false;
    for (const auto& entry : record->menu_items) {
      if (entry.menu != menu || entry.item != item) continue;
      // The item lies in a pop-up menu of its own; the user reaches it through the menu bar.
      if (!reachable(entry.menu_widget) || !gtk_widget_is_sensitive(entry.item_widget)) return false;
      queue_on(entry.item_widget, [](GtkWidget* widget) { gtk_menu_item_activate(GTK_MENU_ITEM(widget)); });
      return true;
    }
    return false;
  });
}

bool type_text(WindowHandle window, std::string_view control, std::string_view text) {
  return type_utf8_text(window, control, gui_internal::to_toolkit(text));
}

bool type_utf8_text(WindowHandle window, std::string_view control, std::string_view text) {
  const std::string utf8(text);
  return on_ui<bool>([&] {
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (record == nullptr || !reachable(record->inner)) return false;
    if (record->control.kind != ControlKind::edit_line && record->control.kind != ControlKind::edit_multiline) {
      return false;
    }
    // "insert-at-cursor" is the signal through which key bindings and input methods type.
    queue_on(record->inner, [utf8](GtkWidget* edit) { g_signal_emit_by_name(edit, "insert-at-cursor", utf8.c_str()); });
    return true;
  });
}

std::vector<MessageBoxView> open_message_boxes() {
  return on_ui<std::vector<MessageBoxView>>([] {
    std::vector<MessageBoxView> boxes;
    for (const gui_internal::OpenDialog& dialog : gui_internal::open_dialogs()) {
      if (!GTK_IS_MESSAGE_DIALOG(dialog.widget)) continue;
      boxes.push_back(MessageBoxView{dialog.id, dialog.description.caption, dialog.description.message, dialog.modal});
    }
    return boxes;
  });
}

bool press_message_box_ok(std::uint64_t id) {
  return on_ui<bool>([&] {
    for (const gui_internal::OpenDialog& dialog : gui_internal::open_dialogs()) {
      if (dialog.id != id || !GTK_IS_MESSAGE_DIALOG(dialog.widget)) continue;
      GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog.widget), GTK_RESPONSE_OK);
      if (ok == nullptr || !reachable(ok)) return false;
      queue_on(ok, [](GtkWidget* button) { gtk_button_clicked(GTK_BUTTON(button)); });
      return true;
    }
    return false;
  });
}

std::string read_clipboard_text() {
  return on_ui<std::string>([] {
    const gui_internal::OwnedGText utf8(gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD)));
    return gui_internal::from_toolkit(utf8.get());
  });
}

}  // namespace platform::inspection
