#include "platform/event_loop/main_context_wait.h"

#include <glib.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/event_loop/ui_thread.h"

namespace platform {
namespace {

struct ContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
using ContextPtr = std::unique_ptr<GMainContext, ContextUnref>;

struct SourceDestroyer {
  void operator()(GSource* source) const {
    g_source_destroy(source);
    g_source_unref(source);
  }
};
using SourcePtr = std::unique_ptr<GSource, SourceDestroyer>;

// Holds a context as the calling thread's own for the length of the wait.
class Acquired {
 public:
  explicit Acquired(GMainContext* context) : context_(context), held_(g_main_context_acquire(context) != FALSE) {}
  ~Acquired() {
    if (held_) g_main_context_release(context_);
  }
  Acquired(const Acquired&) = delete;
  Acquired& operator=(const Acquired&) = delete;
  [[nodiscard]] bool held() const { return held_; }

 private:
  GMainContext* context_;
  bool held_;
};

// One timer slice is at most a day, so that the millisecond interval of a GLib timeout
// never overflows however long the whole wait is.
constexpr std::int64_t kLongestSliceMs = 24LL * 60 * 60 * 1000;

gboolean mark_due(gpointer due) {
  *static_cast<bool*>(due) = true;
  return G_SOURCE_REMOVE;
}

// Dispatches `context` until a timer of `milliseconds` has fired; false when the timer
// cannot be set up.
bool run_slice(GMainContext* context, std::int64_t milliseconds) {
  bool due = false;
  SourcePtr timer(g_timeout_source_new(static_cast<guint>(milliseconds)));
  if (!timer) return false;
  g_source_set_callback(timer.get(), mark_due, &due, nullptr);
  if (g_source_attach(timer.get(), context) == 0) return false;
  while (!due) g_main_context_iteration(context, TRUE);
  return true;
}

// The context whose events are this thread's: one that the thread made its own with
// g_main_context_push_thread_default, the default context on the UI thread, and on any
// other thread a fresh one that holds nothing but the timer. The default context is
// never dispatched from a worker, even in a moment when the UI thread does not hold it.
ContextPtr own_context() {
  if (GMainContext* pushed = g_main_context_get_thread_default()) return ContextPtr(g_main_context_ref(pushed));
  if (on_ui_thread()) return ContextPtr(g_main_context_ref(g_main_context_default()));
  return ContextPtr(g_main_context_new());
}

}  // namespace

void wait_handling_events(std::int64_t microseconds) {
  if (microseconds <= 0) return;
  const std::int64_t start = g_get_monotonic_time();
  const std::int64_t deadline = microseconds > G_MAXINT64 - start ? G_MAXINT64 : start + microseconds;

  ContextPtr context = own_context();
  std::optional<Acquired> hold;
  hold.emplace(context.get());
  if (!hold->held()) {
    hold.reset();
    context.reset(g_main_context_new());
    hold.emplace(context.get());
  }
  if (!hold->held()) return;

  for (std::int64_t now = start; now < deadline; now = g_get_monotonic_time()) {
    const std::int64_t remaining_ms = (deadline - now + 999) / 1000;
    if (!run_slice(context.get(), std::min(remaining_ms, kLongestSliceMs))) return;
  }
}

}  // namespace platform
