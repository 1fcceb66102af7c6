#include "platform/regex/deadline.h"

#include <time.h>

#include "platform/regex/engine.h"

namespace platform::regex_internal {
namespace {

std::int64_t now_ms() noexcept {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

RunDeadline::RunDeadline() : end_ms_(now_ms() + kRegexRunBudget.count()) {}

bool RunDeadline::passed() const noexcept { return now_ms() >= end_ms_; }

}  // namespace platform::regex_internal
