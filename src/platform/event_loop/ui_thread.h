#pragma once
// Carrying work to the UI thread. The UI thread is the one that runs the default GLib
// main context; every toolkit call is made there. Any thread may ask for work to run
// there and wait for its result. A worker that waits holds up only itself; the UI
// thread, when it waits for work that completes later (a dialog answered by the user),
// keeps handling events in a nested iteration of the main context.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace platform {

// Marks the calling thread as the UI thread. Called once, before the main loop runs.
void mark_ui_thread();
[[nodiscard]] bool on_ui_thread();

// Runs `work` on the UI thread and returns when it has run. On the UI thread itself it
// runs at once.
void run_on_ui_thread(const std::function<void()>& work);

// Queues `work` for the UI thread and returns at once.
void post_to_ui_thread(std::function<void()> work);

// Iterates the calling thread's view of the default main context until `done` holds.
// Only for the UI thread; used by operations that must look synchronous to a caller on
// the UI thread (a modal window, a message box asked for by an event handler).
void iterate_ui_until(const std::function<bool()>& done);

// The same for at most `limit`; true when `done` held in time. `done` is also looked at
// every few milliseconds, so a change that another thread makes without raising an
// event of the UI thread is seen as well.
bool iterate_ui_until(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Handles the events pending for the UI thread and returns at once: lets a long
// synchronous job on the UI thread keep the windows answering between its steps. On
// any other thread there is nothing to handle and it returns at once.
void process_events();

// Starts an operation on the UI thread that finishes later by calling the completion
// it is handed (at most once; the first call counts), and returns its result. A worker
// blocks until then; the UI thread iterates its main context meanwhile.
template <typename T>
T await_on_ui_thread(std::function<void(std::function<void(T)>)> start) {
  struct State {
    std::promise<T> promise;
    bool completed = false;  // touched on the UI thread only
  };
  auto state = std::make_shared<State>();
  std::future<T> result = state->promise.get_future();
  auto complete = [state](T value) {
    if (state->completed) return;
    state->completed = true;
    state->promise.set_value(std::move(value));
  };
  if (on_ui_thread()) {
    start(complete);
    iterate_ui_until([state] { return state->completed; });
  } else {
    post_to_ui_thread([start = std::move(start), complete] { start(complete); });
  }
  return result.get();
}

}  // namespace platform
