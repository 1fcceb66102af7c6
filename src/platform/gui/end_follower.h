#pragma once
// Keeping a multi-line box's view on the end of its text. Inside the runtime only; UI thread.

#include <gtk/gtk.h>

#include <memory>

namespace platform::gui_internal {

// Once told to follow, the view shows the end of the box's text and keeps showing it
// while the text view lays new lines out and when the box changes size, until the user
// scrolls away: the wheel, a caret key or a click into the box stops the following.
//
// GtkTextView measures the height of inserted lines lazily, in idle passes after the
// insert, and until then works with estimates; a scroll made right after an insert goes
// where the estimates put the end, short of it, and nothing would scroll again once the
// real heights are known. So while it follows, every change of the vertical adjustment
// (its upper bound and page size as lines are measured or the box is resized, its value
// as the view keeps its top line in place) brings the view back to the end: once for
// each pass of the layout, from an idle that runs after the view's own first pass and
// before the box is drawn.
class EndFollower {
 public:
  // `view` lies in the scrolled window that gave it its vertical adjustment.
  explicit EndFollower(GtkTextView* view);
  ~EndFollower();
  EndFollower(const EndFollower&) = delete;
  EndFollower& operator=(const EndFollower&) = delete;

  // Follows the end from now on, the view going there once the text is laid out.
  void follow();
  // Stops following; the view stays where it is.
  void stop();

 private:
  struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
  };
  struct SourceDestroy {
    void operator()(GSource* source) const;
  };

  static void on_adjustment_changed(GtkAdjustment* adjustment, gpointer self);
  static void on_user_moved_caret(GtkTextView* view, GtkMovementStep step, gint count, gboolean extend,
                                  gpointer self);
  static gboolean on_user_pressed(GtkWidget* view, GdkEvent* event, gpointer self);
  static gboolean on_scroll_due(gpointer self);

  void scroll_soon();
  [[nodiscard]] bool at_end() const;

  // References of its own, so that the handlers can be disconnected whichever of the
  // widgets is disposed first.
  std::unique_ptr<GtkTextView, ObjectUnref> view_;
  std::unique_ptr<GtkAdjustment, ObjectUnref> vertical_;
  std::unique_ptr<GSource, SourceDestroy> pending_scroll_;
  bool following_ = false;
};

}  // namespace platform::gui_internal
