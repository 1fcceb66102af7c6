#pragma once
// Building a control's widgets from its template. Inside the runtime only; UI thread.

#include <gtk/gtk.h>

#include "platform/gui/registry.h"

namespace platform::gui_internal {

// Creates the widgets of `record`'s control (setting `outer` and `inner`), gives them
// the template's text, size and colours and connects the template's handlers. The
// record must outlive the widgets, as the registry guarantees.
void build_control(ControlRecord& record);

}  // namespace platform::gui_internal
