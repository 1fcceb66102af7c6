#pragma once
// Carrying work to the UI thread. The UI thread is the one that runs the default GLib
// main context; every toolkit call is made there. Any thread may ask for work to run
// there and wait for its result. A worker that waits holds up only itself; the UI
// thread, when it waits for work that completes later (a dialog answered by the user),
// keeps handling events in a nested iteration of the main context.

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "platform/callbacks/exception_barrier.h"

namespace platform {

// Marks the calling thread as the UI thread. Called once, before the main loop runs.
void mark_ui_thread();
[[nodiscard]] bool on_ui_thread();

// Runs `work` on the UI thread and returns when it has run. On the UI thread itself it
// runs at once. What the work throws is thrown again here, to the caller.
void run_on_ui_thread(const std::function<void()>& work);

// Queues `work` for the UI thread and returns at once. Nobody waits for it: when it
// throws, the exception is reported on standard error and the UI thread carries on.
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

// The completion that await_on_ui_thread hands to the operation it starts: called with
// the result, or failed with an exception that the waiting caller then receives. Only
// the first of these counts. Copies share one completion. UI thread only.
template <typename T>
class Completion {
 public:
  Completion() : state_(std::make_shared<State>()) {}

  void operator()(T value) const {
    if (state_->completed) return;
    state_->completed = true;
    state_->promise.set_value(std::move(value));
  }
  void fail(std::exception_ptr error) const noexcept {
    if (state_->completed) return;
    state_->completed = true;
    state_->promise.set_exception(std::move(error));
  }
  [[nodiscard]] bool completed() const { return state_->completed; }
  // Once, for the caller that waits.
  [[nodiscard]] std::future<T> result() const { return state_->promise.get_future(); }

 private:
  struct State {
    std::promise<T> promise;
    bool completed = false;
  };
  std::shared_ptr<State> state_;
};

// Starts an operation on the UI thread that finishes later by calling the completion
// it is handed, and returns its result. A worker blocks until then; the UI thread
// iterates its main context meanwhile. An exception that the start throws, or that the
// operation fails the completion with, is thrown here, to the caller.
template <typename T>
T await_on_ui_thread(std::function<void(Completion<T>)> start) {
  const Completion<T> complete;
  std::future<T> result = complete.result();
  if (on_ui_thread()) {
    start(complete);
    iterate_ui_until([complete] { return complete.completed(); });
  } else {
    post_to_ui_thread([start = std::move(start), complete] {
      if (const std::exception_ptr error = exception_from([&] { start(complete); })) complete.fail(error);
    });
  }
  return result.get();
}

}  // namespace platform
