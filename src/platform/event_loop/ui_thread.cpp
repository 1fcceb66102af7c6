#include "platform/event_loop/ui_thread.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace platform {
namespace {

std::atomic<std::thread::id> ui_thread_id{};

gboolean run_posted(gpointer data) {
  ran_without_exception(*static_cast<std::function<void()>*>(data));
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data)); }

}  // namespace

void mark_ui_thread() { ui_thread_id.store(std::this_thread::get_id()); }

bool on_ui_thread() { return ui_thread_id.load() == std::this_thread::get_id(); }

void post_to_ui_thread(std::function<void()> work) {
  // An idle source is always queued, even when posted from the UI thread itself. The
  // source owns the closure and frees it with its destroy notifier, whether it ran or
  // the context went away first.
  auto closure = std::make_unique<std::function<void()>>(std::move(work));
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, closure.release(), free_posted);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

void run_on_ui_thread(const std::function<void()>& work) {
  if (on_ui_thread()) {
    work();
    return;
  }
  std::promise<void> done;
  std::future<void> finished = done.get_future();
  post_to_ui_thread([&work, &done] {
    if (const std::exception_ptr error = exception_from(work)) {
      done.set_exception(error);
    } else {
      done.set_value();
    }
  });
  finished.get();
}

void process_events() {
  if (!on_ui_thread()) return;
  // Bounded, so that a source that is always ready cannot keep the caller here.
  constexpr int kMostEvents = 1000;
  for (int i = 0; i < kMostEvents && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

void iterate_ui_until(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
}

bool iterate_ui_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  constexpr guint kLookEveryMs = 10;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A source that only wakes the context, so that each iteration returns in time.
  GSource* tick = g_timeout_source_new(kLookEveryMs);
  g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  g_source_attach(tick, nullptr);
  bool held = done();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    held = done();
  }
  g_source_destroy(tick);
  g_source_unref(tick);
  return held;
}

}  // namespace platform
