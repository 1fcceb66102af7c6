#include "platform/gui/widgets.h"

#include <memory>

#include "platform/gui/browser_slot.h"
#include "platform/gui/control_text.h"
#include "platform/gui/events.h"
#include "platform/gui/style.h"

namespace platform::gui_internal {
namespace {

void on_button_clicked(GtkButton* /*button*/, gpointer data) {
  raise_event(static_cast<ControlRecord*>(data)->control.on_clicked);
}

gboolean on_label_pressed(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    raise_event(static_cast<ControlRecord*>(data)->control.on_double_clicked);
    return TRUE;
  }
  return FALSE;
}

gboolean draw_shape_box(GtkWidget* widget, cairo_t* cairo, gpointer /*data*/) {
  const double width = gtk_widget_get_allocated_width(widget);
  const double height = gtk_widget_get_allocated_height(widget);
  cairo_set_source_rgb(cairo, 0.75, 0.75, 0.75);
  cairo_set_line_width(cairo, 1.0);
  cairo_rectangle(cairo, 0.5, 0.5, width - 1.0, height - 1.0);
  cairo_stroke(cairo);
  return FALSE;
}

void build_label(ControlRecord& record) {
  // The label draws on the window's background; the event box around it has no window
  // of its own to paint, only one that catches the double-click.
  record.inner = gtk_label_new(nullptr);
  gtk_label_set_xalign(GTK_LABEL(record.inner), 0.0F);
  gtk_label_set_yalign(GTK_LABEL(record.inner), 0.5F);
  // A long caption (a stream address) is cut at the label's width instead of widening it.
  gtk_label_set_ellipsize(GTK_LABEL(record.inner), PANGO_ELLIPSIZE_END);
  gtk_label_set_max_width_chars(GTK_LABEL(record.inner), 1);
  record.outer = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(record.outer), FALSE);
  gtk_widget_add_events(record.outer, GDK_BUTTON_PRESS_MASK);
  gtk_container_add(GTK_CONTAINER(record.outer), record.inner);
  g_signal_connect(record.outer, "button-press-event", G_CALLBACK(on_label_pressed), &record);
}

void build_edit_line(ControlRecord& record) {
  record.inner = gtk_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(record.inner), 1);  // the place gives the width
  record.outer = record.inner;
}

void build_edit_multiline(ControlRecord& record) {
  record.inner = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(record.inner), GTK_WRAP_WORD_CHAR);
  record.outer = gtk_scrolled_window_new(nullptr, nullptr);
  // Scrollable both ways for the caret and the wheel, but no scroll bar is ever shown;
  // with wrapping the text never needs to scroll sideways.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(record.outer), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
  gtk_container_add(GTK_CONTAINER(record.outer), record.inner);
  record.end_follower = std::make_unique<EndFollower>(GTK_TEXT_VIEW(record.inner));
}

void build_button(ControlRecord& record) {
  record.inner = gtk_button_new_with_label("");
  record.outer = record.inner;
  g_signal_connect(record.inner, "clicked", G_CALLBACK(on_button_clicked), &record);
}

void build_shape_box(ControlRecord& record) {
  record.inner = gtk_drawing_area_new();
  record.outer = record.inner;
  g_signal_connect(record.inner, "draw", G_CALLBACK(draw_shape_box), nullptr);
}

}  // namespace

void build_control(ControlRecord& record) {
  switch (record.control.kind) {
    case ControlKind::transparent_label: build_label(record); break;
    case ControlKind::edit_line: build_edit_line(record); break;
    case ControlKind::edit_multiline: build_edit_multiline(record); break;
    case ControlKind::button: build_button(record); break;
    case ControlKind::shape_box: build_shape_box(record); break;
    case ControlKind::web_browser:
      record.inner = create_browser_widget(record);
      record.outer = record.inner;
      break;
  }
  gtk_widget_set_size_request(record.outer, record.control.place.width, record.control.place.height);
  apply_colours(record.inner, record.control.foreground, record.control.background);
  set_control_text(record, record.control.text);
}

}  // namespace platform::gui_internal
