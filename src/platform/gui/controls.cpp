// Reading and writing control texts, and appending to edit boxes, from any thread.

#include <utility>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/control_text.h"
#include "platform/gui/registry.h"
#include "platform/gui/runtime.h"

namespace platform {

namespace {

// What `read` gives for the control when it has the property; `none` otherwise.
template <typename T, typename Read>
T read_from_control(WindowHandle window, std::string_view control, ControlProperty property, T none, Read read) {
  // The lambda writes into value by reference, so a control that is missing or lacks the property
  // leaves the fallback to be returned.
  T value = std::move(none);
  run_on_ui_thread([&] {
    const gui_internal::ControlRecord* record = gui_internal::find_control(window, control);
    // The kind check keeps controls that show no text, such as shape boxes and browsers, on the
    // fallback instead of calling read.
    if (record != nullptr && gui_internal::has_property(record->control.kind, property)) value = read(*record);
  });
  return value;
}

}  // namespace

std::string read_control_property(WindowHandle window, std::string_view control, ControlProperty property) {
  // Missing controls, controls without the property and controls that show nothing all read as an
  // empty string here.
  return read_from_control<std::string>(window, control, property, {}, gui_internal::control_text);
}

std::optional<std::string> read_control_property_exactly(WindowHandle window, std::string_view control,
                                                         ControlProperty property) {
  // The fallback is an engaged optional holding an empty string, so a missing control reads as
  // empty text; only control_text_exactly returns none, for text GBK cannot hold.
  return read_from_control<std::optional<std::string>>(window, control, property, std::string(),
                                                       gui_internal::control_text_exactly);
}

void write_control_property(WindowHandle window, std::string_view control, ControlProperty property,
                            std::string_view value) {
  run_on_ui_thread([&] {
    // Unlike the reads, this finds nothing once the window is closing, so a write to a closing
    // window is dropped without notice.
    gui_internal::ControlRecord* record = gui_internal::find_writable_control(window, control);
    if (record != nullptr && gui_internal::has_property(record->control.kind, property)) {
      gui_internal::set_control_text(*record, value);
    }
  });
}

void edit_append_text(WindowHandle window, std::string_view control, std::string_view text) {
  run_on_ui_thread([&] {
    // No kind check is made here; which controls take the append is up to append_control_text.
    if (gui_internal::ControlRecord* record = gui_internal::find_writable_control(window, control)) {
      gui_internal::append_control_text(*record, text);
    }
  });
}

}  // namespace platform
