#include "support/gui_inspection.h"

#include <gtk/gtk.h>

#include <chrono>
#include <future>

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

// The same, but run once nothing of a higher priority than G_PRIORITY_LOW is ready on
// the UI thread: the text view's layout passes and the window's drawing go first.
template <typename T>
T on_ui_when_idle(const std::function<T()>& work) {
  struct Call {
    const std::function<T()>& work;
    std::promise<T> result;
  };
  Call call{work, {}};
  std::future<T> answer = call.result.get_future();
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Call*>(data);
        pending->result.set_value(pending->work());
        return G_SOURCE_REMOVE;
      },
      &call, nullptr);
  if (on_ui_thread()) {
    iterate_ui_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  }
  return answer.get();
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

// Queues `action` on a multi-line edit box that a user could reach now; false otherwise.
bool act_on_text_view(WindowHandle window, std::string_view control, std::function<void(GtkWidget*)> action) {
  return on_ui<bool>([&] {
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (record == nullptr || record->control.kind != ControlKind::edit_multiline || !reachable(record->inner)) {
      return false;
    }
    queue_on(record->inner, std::move(action));
    return true;
  });
}

}  // namespace

bool when_window_hidden(WindowHandle window, void (*action)()) {
  return on_ui<bool>([&] {
    const WindowRecord* record = gui_internal::find_window(window);
    if (record == nullptr) return false;
    g_signal_connect_after(record->widget, "hide", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                             reinterpret_cast<void (*)()>(data)();
                           }),
                           reinterpret_cast<gpointer>(action));
    return true;
  });
}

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

bool scroll_wheel_up(WindowHandle window, std::string_view control) {
  return act_on_text_view(window, control, [](GtkWidget* view) {
    // A wheel notch as the X server reports it: over the view's text window, handed to
    // GTK's event dispatch, which passes it up from the view to whatever scrolls it.
    GdkWindow* text_window = gtk_text_view_get_window(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_TEXT);
    if (text_window == nullptr) return;
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(text_window));
    event->scroll.direction = GDK_SCROLL_UP;
    event->scroll.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
    gtk_main_do_event(event);
    gdk_event_free(event);
  });
}

bool click_into_text(WindowHandle window, std::string_view control) {
  return act_on_text_view(window, control, [](GtkWidget* view) {
    GdkWindow* text_window = gtk_text_view_get_window(GTK_TEXT_VIEW(view), GTK_TEXT_WINDOW_TEXT);
    if (text_window == nullptr) return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view)));
    // Press and release of the primary button a few pixels into the text.
    for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
      GdkEvent* event = gdk_event_new(type);
      event->button.window = GDK_WINDOW(g_object_ref(text_window));
      event->button.button = GDK_BUTTON_PRIMARY;
      event->button.x = 4;
      event->button.y = 4;
      event->button.time = GDK_CURRENT_TIME;
      if (type == GDK_BUTTON_RELEASE) event->button.state = GDK_BUTTON1_MASK;
      gdk_event_set_device(event, pointer);
      gtk_main_do_event(event);
      gdk_event_free(event);
    }
  });
}

bool move_caret_to_start(WindowHandle window, std::string_view control) {
  // "move-cursor" is the signal that the caret keys are bound to; Ctrl+Home moves to the
  // start of the buffer without extending a selection.
  return act_on_text_view(window, control, [](GtkWidget* view) {
    g_signal_emit_by_name(view, "move-cursor", GTK_MOVEMENT_BUFFER_ENDS, -1, FALSE);
  });
}

bool is_text_end_in_view(WindowHandle window, std::string_view control) {
  return on_ui_when_idle<bool>([&] {
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (record == nullptr || record->control.kind != ControlKind::edit_multiline ||
        !gtk_widget_get_mapped(record->inner)) {
      return false;
    }
    GtkTextView* view = GTK_TEXT_VIEW(record->inner);
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(gtk_text_view_get_buffer(view), &end);
    GdkRectangle end_line;
    gtk_text_view_get_iter_location(view, &end, &end_line);
    GdkRectangle visible;
    gtk_text_view_get_visible_rect(view, &visible);
    return end_line.y >= visible.y && end_line.y + end_line.height <= visible.y + visible.height;
  });
}

bool resize_control(WindowHandle window, std::string_view control, int width, int height) {
  return on_ui<bool>([&] {
    const ControlRecord* record = gui_internal::find_control(window, control);
    if (record == nullptr) return false;
    gtk_widget_set_size_request(record->outer, width, height);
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
