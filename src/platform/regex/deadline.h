#pragma once
// The end of one regular-expression call's budget (kRegexRunBudget), read on the coarse
// monotonic clock: it reads in a few nanoseconds where the precise one takes tens, which
// matters at every start position of a search, and its resolution of a few milliseconds
// is plenty against a budget of a second. Private to the regex service.

#include <cstdint>

namespace platform::regex_internal {

class RunDeadline {
 public:
  // The budget starts now.
  RunDeadline();
  // Never throws: the regex engine's callout, C code's callback, asks it.
  [[nodiscard]] bool passed() const noexcept;

 private:
  std::int64_t end_ms_;
};

}  // namespace platform::regex_internal
