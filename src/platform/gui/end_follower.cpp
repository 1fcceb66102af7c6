#include "platform/gui/end_follower.h"

namespace platform::gui_internal {
namespace {

// After GtkTextView's first layout pass over changed text (just above GTK_PRIORITY_RESIZE)
// and before the window is drawn (GDK_PRIORITY_REDRAW), so the box is not drawn short
// of its end first.
constexpr gint kScrollPriority = GTK_PRIORITY_RESIZE;

}  // namespace

void EndFollower::SourceDestroy::operator()(GSource* source) const {
  g_source_destroy(source);
  g_source_unref(source);
}

EndFollower::EndFollower(GtkTextView* view)
    : view_(GTK_TEXT_VIEW(g_object_ref(view))),
      vertical_(GTK_ADJUSTMENT(g_object_ref(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view))))) {
  g_signal_connect(vertical_.get(), "changed", G_CALLBACK(on_adjustment_changed), this);
  g_signal_connect(vertical_.get(), "value-changed", G_CALLBACK(on_adjustment_changed), this);
  // These signals run the view's own handlers last, so the following has stopped before
  // the view moves the caret or scrolls.
  g_signal_connect(view_.get(), "move-cursor", G_CALLBACK(on_user_moved_caret), this);
  g_signal_connect(view_.get(), "scroll-event", G_CALLBACK(on_user_pressed), this);
  g_signal_connect(view_.get(), "button-press-event", G_CALLBACK(on_user_pressed), this);
}

EndFollower::~EndFollower() {
  g_signal_handlers_disconnect_by_data(vertical_.get(), this);
  g_signal_handlers_disconnect_by_data(view_.get(), this);
}

void EndFollower::follow() {
  following_ = true;
  scroll_soon();
}

void EndFollower::stop() {
  following_ = false;
  pending_scroll_.reset();
}

void EndFollower::on_adjustment_changed(GtkAdjustment* /*adjustment*/, gpointer self) {
  auto* follower = static_cast<EndFollower*>(self);
  if (follower->following_ && !follower->at_end()) follower->scroll_soon();
}

void EndFollower::on_user_moved_caret(GtkTextView* /*view*/, GtkMovementStep /*step*/, gint /*count*/,
                                      gboolean /*extend*/, gpointer self) {
  static_cast<EndFollower*>(self)->stop();
}

gboolean EndFollower::on_user_pressed(GtkWidget* /*view*/, GdkEvent* /*event*/, gpointer self) {
  static_cast<EndFollower*>(self)->stop();
  return GDK_EVENT_PROPAGATE;
}

gboolean EndFollower::on_scroll_due(gpointer self) {
  auto* follower = static_cast<EndFollower*>(self);
  // Let go first: moving the view may change the layout again, which asks for the next scroll.
  follower->pending_scroll_.reset();
  GtkAdjustment* vertical = follower->vertical_.get();
  gtk_adjustment_set_value(vertical, gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical));
  return G_SOURCE_REMOVE;
}

void EndFollower::scroll_soon() {
  if (pending_scroll_) return;
  pending_scroll_.reset(g_idle_source_new());
  g_source_set_priority(pending_scroll_.get(), kScrollPriority);
  g_source_set_callback(pending_scroll_.get(), on_scroll_due, this, nullptr);
  g_source_attach(pending_scroll_.get(), nullptr);
}

bool EndFollower::at_end() const {
  GtkAdjustment* vertical = vertical_.get();
  const double bottom = gtk_adjustment_get_value(vertical) + gtk_adjustment_get_page_size(vertical);
  return bottom >= gtk_adjustment_get_upper(vertical);
}

}  // namespace platform::gui_internal
