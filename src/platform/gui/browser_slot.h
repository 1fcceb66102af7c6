#pragma once
// The plug-in point for the embedded browser: the widget that fills the place of a
// control of kind `web_browser`. Inside the runtime only; UI thread.

#include <gtk/gtk.h>

#include "platform/gui/registry.h"

namespace platform::gui_internal {

// Creates the widget for a browser control. The record's template carries the control's
// load-begin and load-end handlers, which the widget raises.
[[nodiscard]] GtkWidget* create_browser_widget(ControlRecord& record);

}  // namespace platform::gui_internal
