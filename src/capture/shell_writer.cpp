#include "capture/shell_writer.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/callbacks/exception_barrier.h"
#include "platform/gui/runtime.h"

namespace capture {
namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable wakeup;
  std::deque<std::function<void()>> jobs;
  bool writer_started = false;
  bool closed = false;
};

Queue& queue() {
  static Queue instance;
  return instance;
}

void run_jobs() {
  Queue& q = queue();
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(q.mutex);
      q.wakeup.wait(lock, [&] { return !q.jobs.empty(); });
      job = std::move(q.jobs.front());
      q.jobs.pop_front();
    }
    // A job that throws (memory run out) ends there, and the writer goes on: every later
    // stop, and the last job of the close, must still go out.
    platform::ran_without_exception(job);
  }
}

bool queue_job(std::function<void()> job, bool last) {
  Queue& q = queue();
  {
    const std::lock_guard lock(q.mutex);
    if (q.closed) return false;
    if (last) {
      q.jobs.clear();
      q.closed = true;
    }
    q.jobs.push_back(std::move(job));
    // A writer that could not be started is tried again with the next job; until then
    // the jobs wait.
    if (!q.writer_started) q.writer_started = platform::start_thread(run_jobs);
  }
  q.wakeup.notify_one();
  return true;
}

}  // namespace

bool hand_to_shell_writer(std::function<void()> job) { return queue_job(std::move(job), false); }

void close_shell_writer(std::function<void()> last_job) { static_cast<void>(queue_job(std::move(last_job), true)); }

}  // namespace capture
