/*
 * Keeps every loaded window in one map on the UI thread, keyed by an id that rises with each load,
 * and answers lookups by handle, by name, by widget and by control name. Lookups by name search
 * the newest window first; the others search the oldest first. ModalScope disables windows through
 * a counter on each record, so scopes that overlap turn a window back on only when the last of
 * them ends.
 */
#include "platform/gui/registry.h"

#include <map>

namespace platform::gui_internal {
namespace {

// Keyed by id, which grows with every load, so iteration follows the order of loading.
std::map<std::uint64_t, std::unique_ptr<WindowRecord>>& windows() {
  static std::map<std::uint64_t, std::unique_ptr<WindowRecord>> records;
  return records;
}

std::uint64_t next_id = 1;

}  // namespace

WindowRecord& register_window(std::unique_ptr<WindowRecord> record) {
  // Ids start at 1 and never repeat, so the default keep_enabled of 0 in ModalScope never names a
  // window.
  record->id = next_id++;
  // The reference is taken before the move; only the unique_ptr moves, so the reference stays
  // valid until the window is unregistered.
  WindowRecord& registered = *record;
  windows().emplace(registered.id, std::move(record));
  return registered;
}

void unregister_window(std::uint64_t id) { windows().erase(id); }

WindowRecord* find_window(WindowHandle window) {
  const auto found = windows().find(window.id);
  return found == windows().end() ? nullptr : found->second.get();
}

WindowRecord* find_window_by_name(std::string_view name) {
  // Searching in reverse means that of two windows with the same name, the one loaded later is
  // found.
  for (auto it = windows().rbegin(); it != windows().rend(); ++it) {
    if (it->second->window.name == name) return it->second.get();
  }
  return nullptr;
}

ControlRecord* find_control(WindowHandle window, std::string_view name) {
  WindowRecord* record = find_window(window);
  if (record == nullptr) return nullptr;
  for (const auto& control : record->controls) {
    if (control->control.name == name) return control.get();
  }
  return nullptr;
}

ControlRecord* find_writable_control(WindowHandle window, std::string_view name) {
  const WindowRecord* record = find_window(window);
  return record == nullptr || record->closing ? nullptr : find_control(window, name);
}

WindowRecord* find_window_of(const GtkWidget* widget) {
  for (const auto& [id, record] : windows()) {
    if (record->widget == widget) return record.get();
  }
  return nullptr;
}

std::vector<WindowRecord*> loaded_windows() {
  std::vector<WindowRecord*> result;
  for (const auto& [id, record] : windows()) result.push_back(record.get());
  return result;
}

std::size_t loaded_window_count() { return windows().size(); }

ModalScope::ModalScope(std::uint64_t keep_enabled) {
  for (const auto& [id, record] : windows()) {
    if (id == keep_enabled) continue;
    // Only the first scope turns the window off. With two scopes, disabled_by reaches 2, and when
    // the first scope ends it drops to 1 and the window stays disabled.
    if (record->disabled_by++ == 0) gtk_widget_set_sensitive(record->widget, FALSE);
    disabled_.push_back(id);
  }
}

ModalScope::~ModalScope() {
  for (const std::uint64_t id : disabled_) {
    // Looked up again by id, since the window may have been unregistered while the scope lived; a
    // window that is gone is skipped.
    WindowRecord* record = find_window(WindowHandle{id});
    if (record != nullptr && --record->disabled_by == 0) gtk_widget_set_sensitive(record->widget, TRUE);
  }
}

}  // namespace platform::gui_internal
