// Loading windows from their templates and destroying them.

#include <memory>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/events.h"
#include "platform/gui/registry.h"
#include "platform/gui/runtime.h"
#include "platform/gui/style.h"
#include "platform/gui/text.h"
#include "platform/gui/widgets.h"

namespace platform {
namespace {

using gui_internal::ControlRecord;
using gui_internal::MenuItemRecord;
using gui_internal::WindowRecord;

void on_menu_item_activated(GtkMenuItem* /*item*/, gpointer data) {
  gui_internal::raise_event(static_cast<MenuItemRecord*>(data)->on_selected);
}

GtkWidget* build_menu_bar(WindowRecord& record) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const MenuTemplate& menu : record.window.menus) {
    for (const MenuItemTemplate& item : menu.items) {
      record.menu_items.push_back(MenuItemRecord{menu.caption, item.caption, nullptr, nullptr, item.on_selected});
    }
  }
  // The records are complete before any signal points at them, so the vector no longer moves.
  std::size_t next = 0;
  for (const MenuTemplate& menu : record.window.menus) {
    GtkWidget* top = gtk_menu_item_new_with_label(gui_internal::to_toolkit(menu.caption).c_str());
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), submenu);
    for (std::size_t i = 0; i < menu.items.size(); ++i, ++next) {
      MenuItemRecord& item_record = record.menu_items[next];
      GtkWidget* item = gtk_menu_item_new_with_label(gui_internal::to_toolkit(item_record.item).c_str());
      item_record.menu_widget = top;
      item_record.item_widget = item;
      g_signal_connect(item, "activate", G_CALLBACK(on_menu_item_activated), &item_record);
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
  }
  return bar;
}

void on_window_destroy(GtkWidget* widget, gpointer data) {
  const std::uint64_t id = GPOINTER_TO_SIZE(data);
  if (WindowRecord* record = gui_internal::find_window(WindowHandle{id})) {
    // The window leaves the screen at once, even when its handler takes a while to
    // finish what the window started; nothing in it can be clicked meanwhile, and no
    // dialog over it can be answered any more.
    record->closing = true;
    ran_without_exception([widget] { gui_internal::close_dialogs_over(widget); });
    gtk_widget_hide(widget);
    gui_internal::raise_event(record->window.on_destroying);
  }
}

// Runs when the window has been disposed, its controls with it: only then does the
// record go, so no signal of a control can reach a record that has gone.
void on_window_disposed(gpointer data, GObject* /*window*/) {
  gui_internal::unregister_window(GPOINTER_TO_SIZE(data));
  // Wakes a loop that waits for the last window to go.
  g_main_context_wakeup(nullptr);
}

WindowHandle load_on_ui_thread(const WindowTemplate& window, WindowHandle owner, bool modal) {
  auto made = std::make_unique<WindowRecord>();
  made->window = window;
  WindowRecord& record = gui_internal::register_window(std::move(made));
  const WindowHandle handle{record.id};

  record.widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtk_window = GTK_WINDOW(record.widget);
  // The role names the window to the X server, so that tools outside the process (and
  // tests) can tell the program's windows apart; it is never shown.
  gtk_window_set_role(gtk_window, window.name.c_str());
  gtk_window_set_decorated(gtk_window, window.decorated ? TRUE : FALSE);
  gtk_window_set_default_size(gtk_window, window.place.width, window.place.height);
  gtk_window_move(gtk_window, window.place.left, window.place.top);
  if (const WindowRecord* owner_record = gui_internal::find_window(owner)) {
    gtk_window_set_transient_for(gtk_window, GTK_WINDOW(owner_record->widget));
  }
  gui_internal::apply_colours(record.widget, std::nullopt, window.background);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (!window.menus.empty()) gtk_box_pack_start(GTK_BOX(column), build_menu_bar(record), FALSE, FALSE, 0);
  record.control_area = gtk_fixed_new();
  gtk_box_pack_start(GTK_BOX(column), record.control_area, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(record.widget), column);

  for (const ControlTemplate& control : window.controls) {
    auto control_record = std::make_unique<ControlRecord>();
    control_record->control = control;
    gui_internal::build_control(*control_record);
    gtk_fixed_put(GTK_FIXED(record.control_area), control_record->outer, control.place.left, control.place.top);
    record.controls.push_back(std::move(control_record));
  }

  g_signal_connect(record.widget, "destroy", G_CALLBACK(on_window_destroy), GSIZE_TO_POINTER(record.id));
  g_object_weak_ref(G_OBJECT(record.widget), on_window_disposed, GSIZE_TO_POINTER(record.id));

  gui_internal::raise_event(window.on_created);
  // The created handler may have destroyed the window, or run a modal loop in which it
  // went: only a window that is still there is shown.
  WindowRecord* still_there = gui_internal::find_window(handle);
  if (still_there == nullptr) return handle;
  if (modal) gtk_window_set_modal(GTK_WINDOW(still_there->widget), TRUE);
  gtk_widget_show_all(still_there->widget);
  if (modal) {
    const gui_internal::ModalScope scope(handle.id);
    iterate_ui_until([handle] { return gui_internal::find_window(handle) == nullptr; });
  }
  return handle;
}

}  // namespace

WindowHandle load_window(const WindowTemplate& window, WindowHandle owner, bool modal) {
  WindowHandle handle;
  run_on_ui_thread([&] { handle = load_on_ui_thread(window, owner, modal); });
  return handle;
}

void destroy_window(WindowHandle window) {
  post_to_ui_thread([window] {
    if (WindowRecord* record = gui_internal::find_window(window)) gtk_widget_destroy(record->widget);
  });
}

WindowHandle get_window_handle(std::string_view window_name) {
  WindowHandle handle;
  run_on_ui_thread([&] {
    if (const WindowRecord* record = gui_internal::find_window_by_name(window_name)) handle = WindowHandle{record->id};
  });
  return handle;
}

}  // namespace platform
