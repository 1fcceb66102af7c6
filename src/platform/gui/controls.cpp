// Reading and writing control texts, and appending to edit boxes, from any thread.

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/control_text.h"
#include "platform/gui/registry.h"
#include "platform/gui/runtime.h"

namespace platform {

std::string read_control_property(WindowHandle window, std::string_view control, ControlProperty property) {
  std::string value;
  run_on_ui_thread([&] {
    const gui_internal::ControlRecord* record = gui_internal::find_control(window, control);
    if (record != nullptr && gui_internal::has_property(record->control.kind, property)) {
      value = gui_internal::control_text(*record);
    }
  });
  return value;
}

std::optional<std::string> read_control_property_exactly(WindowHandle window, std::string_view control,
                                                         ControlProperty property) {
  std::optional<std::string> value = std::string();
  run_on_ui_thread([&] {
    const gui_internal::ControlRecord* record = gui_internal::find_control(window, control);
    if (record != nullptr && gui_internal::has_property(record->control.kind, property)) {
      value = gui_internal::control_text_exactly(*record);
    }
  });
  return value;
}

void write_control_property(WindowHandle window, std::string_view control, ControlProperty property,
                            std::string_view value) {
  run_on_ui_thread([&] {
    gui_internal::ControlRecord* record = gui_internal::find_writable_control(window, control);
    if (record != nullptr && gui_internal::has_property(record->control.kind, property)) {
      gui_internal::set_control_text(*record, value);
    }
  });
}

void edit_append_text(WindowHandle window, std::string_view control, std::string_view text) {
  run_on_ui_thread([&] {
    if (gui_internal::ControlRecord* record = gui_internal::find_writable_control(window, control)) {
      gui_internal::append_control_text(*record, text);
    }
  });
}

}  // namespace platform
