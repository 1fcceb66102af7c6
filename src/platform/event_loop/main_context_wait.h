#pragma once
// Waiting on the calling thread while its GLib main context goes on handling events.

#include <cstdint>

namespace platform {

// Sleeps for `microseconds` on the calling thread's main context, dispatching that
// context's events as they come, and returns once the time has passed. The thread's
// context is the one it pushed as its thread-default context, else, on the UI thread
// (ui_thread.h), the default context; a thread with neither, or whose context another
// thread is running, only sleeps. Returns at once for 0 or less. No busy waiting:
// between events the thread sleeps in the context's poll.
void wait_handling_events(std::int64_t microseconds);

}  // namespace platform
