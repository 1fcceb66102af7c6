#include "platform/gui/style.h"

#include <cstdio>
#include <set>
#include <string>

namespace platform::gui_internal {
namespace {

// Controls sit at fixed pixel places, so entries and buttons may not insist on the
// theme's taller minimum; the font is one that holds the Chinese captions at the sizes
// the templates give their labels.
constexpr const char* kBaseStyle = R"css(
* { font-family: "WenQuanYi Micro Hei", sans-serif; font-size: 11px; }
entry { min-height: 0; padding-top: 0; padding-bottom: 0; }
button { min-height: 0; min-width: 0; padding: 0 4px; }
)css";

std::string hex(Colour colour) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02x%02x%02x", colour.red, colour.green, colour.blue);
  return buffer;
}

// One rule per colour in use, kept in a provider of its own that is reloaded when a new
// colour appears; templates use a handful of colours, so this stays small. The provider
// lives as long as the process, like the screen that it styles.
GtkCssProvider* colour_provider() {
  static GtkCssProvider* provider = [] {
    GtkCssProvider* made = gtk_css_provider_new();
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(made),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    return made;
  }();
  return provider;
}

void add_colour_class(GtkWidget* widget, const char* role, Colour colour) {
  static std::set<std::string> rules;
  static std::string sheet;
  const std::string name = std::string("livecap-") + role + "-" + hex(colour);
  if (rules.insert(name).second) {
    const std::string property =
        role[0] == 'f' ? "color: #" + hex(colour) + ";" : "background-color: #" + hex(colour) + "; background-image: none;";
    sheet += "." + name + ", ." + name + " text { " + property + " }\n";
    gtk_css_provider_load_from_data(colour_provider(), sheet.c_str(), -1, nullptr);
  }
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name.c_str());
}

}  // namespace

void install_style() {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kBaseStyle, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);  // the screen keeps its own reference
}

void apply_colours(GtkWidget* widget, std::optional<Colour> foreground, std::optional<Colour> background) {
  if (foreground) add_colour_class(widget, "fg", *foreground);
  if (background) add_colour_class(widget, "bg", *background);
}

}  // namespace platform::gui_internal
