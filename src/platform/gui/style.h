#pragma once
// The runtime's look: one style sheet for the whole program and colour classes for the
// colours that templates ask for. Inside the runtime only; UI thread.

#include <gtk/gtk.h>

#include <optional>

#include "platform/gui/runtime.h"

namespace platform::gui_internal {

// Installs the program-wide style sheet; the display must be open.
void install_style();

// Gives `widget` the text and background colours that a template asks for.
void apply_colours(GtkWidget* widget, std::optional<Colour> foreground, std::optional<Colour> background);

}  // namespace platform::gui_internal
