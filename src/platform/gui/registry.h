#pragma once
// The loaded windows and their controls, as the runtime keeps them on the UI thread.
// Inside the runtime only; every function here is for the UI thread.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/end_follower.h"
#include "platform/gui/runtime.h"

namespace platform::gui_internal {

struct ControlRecord {
  ControlTemplate control;
  GtkWidget* outer = nullptr;  // what lies in the window's control area
  GtkWidget* inner = nullptr;  // the label, entry, text view or button itself
  // Multi-line boxes: a lead byte that ended the last append, waiting for its second byte.
  std::string held_lead_byte;
  // Multi-line boxes: keeps the view on the end of the text after an append.
  std::unique_ptr<EndFollower> end_follower;
};

struct MenuItemRecord {
  std::string menu;  // captions, GBK
  std::string item;
  GtkWidget* menu_widget = nullptr;  // the entry in the menu bar
  GtkWidget* item_widget = nullptr;
  EventHandler on_selected;
};

// Widgets are owned by GTK (a toplevel by GTK's window list, the others by their
// containers); the pointers here are valid for as long as the record is registered,
// which ends when the window is disposed.
struct WindowRecord {
  std::uint64_t id = 0;
  WindowTemplate window;
  GtkWidget* widget = nullptr;
  GtkWidget* control_area = nullptr;
  std::vector<std::unique_ptr<ControlRecord>> controls;
  std::vector<MenuItemRecord> menu_items;
  int disabled_by = 0;  // how many modal windows and dialogs hold it disabled
  // Its about-to-be-destroyed handler has begun: it is hidden, its dialogs have closed,
  // and it takes no more writes to its controls nor new dialogs over it.
  bool closing = false;
};

// Registers a new record and gives it its id; the record stays registered until
// `unregister_window`.
WindowRecord& register_window(std::unique_ptr<WindowRecord> record);
void unregister_window(std::uint64_t id);

[[nodiscard]] WindowRecord* find_window(WindowHandle window);
[[nodiscard]] WindowRecord* find_window_by_name(std::string_view name);
[[nodiscard]] ControlRecord* find_control(WindowHandle window, std::string_view name);
// A control that may be written: none when its window is closing.
[[nodiscard]] ControlRecord* find_writable_control(WindowHandle window, std::string_view name);
// The record of a loaded window's widget; none for any other widget.
[[nodiscard]] WindowRecord* find_window_of(const GtkWidget* widget);
[[nodiscard]] std::vector<WindowRecord*> loaded_windows();  // in the order of loading
[[nodiscard]] std::size_t loaded_window_count();

// While it lives, every window loaded before it (except `keep_enabled`) is disabled; a
// window is enabled again when the last scope that disabled it ends.
class ModalScope {
 public:
  explicit ModalScope(std::uint64_t keep_enabled = 0);
  ~ModalScope();
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;

 private:
  std::vector<std::uint64_t> disabled_;
};

}  // namespace platform::gui_internal
