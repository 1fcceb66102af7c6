#pragma once
// The edge where C code calls back into ours: GLib sources, GTK and WebKit signals,
// libcurl's callbacks, the start of a thread. An exception must not leave such a
// callback: it would unwind through C frames that were not built for it, or end the
// process in std::terminate. Each callback runs its C++ work through one of these and
// turns an exception into the failure that its C caller understands (a transfer that
// stops, a job that did not run), or hands it to a caller that waits for the work.
// Running out of memory (std::bad_alloc) is the case to expect.

#include <cstdio>
#include <exception>
#include <utility>

namespace platform {

// Runs `work` and gives back what it threw, or null when it returned.
template <typename Work>
[[nodiscard]] std::exception_ptr exception_from(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

// Writes what an exception that nobody waits for said to standard error, the one trace
// it leaves.
inline void report_dropped_exception(const std::exception_ptr& error) noexcept {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    std::fprintf(stderr, "livecap: a callback failed: %s\n", thrown.what());
  } catch (...) {
    std::fputs("livecap: a callback failed\n", stderr);
  }
}

// Runs `work`; false when it threw. The exception is reported and goes no further.
template <typename Work>
bool ran_without_exception(Work&& work) noexcept {
  const std::exception_ptr error = exception_from(std::forward<Work>(work));
  if (error) report_dropped_exception(error);
  return !error;
}

}  // namespace platform
