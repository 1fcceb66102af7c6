#pragma once
// For the platform's window code only: the toolkit widget of a browser view, to place it
// in a window. The view keeps a reference of its own; a container adds its own.

#include <gtk/gtk.h>

#include "platform/browser/view.h"

namespace platform {

[[nodiscard]] GtkWidget* browser_widget(BrowserView& view);

}  // namespace platform
