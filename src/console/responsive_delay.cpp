#include "console/responsive_delay.h"

#include <cmath>
#include <limits>

#include "platform/event_loop/main_context_wait.h"

namespace console {
namespace {

constexpr double kForever = 18'000'000.0;  // both amount and multiplier when nothing is given

double multiplier_of(std::int64_t unit) {
  switch (unit) {
    case 0: return 1.0;
    case 1: return 1'000.0;
    case 2: return 60'000.0;
    case 3: return 3'600'000.0;
    default: return static_cast<double>(unit);
  }
}

// The wait in 100-nanosecond steps, computed in double precision and truncated toward
// zero; a product beyond the 64-bit range becomes the largest (or smallest) it holds.
std::int64_t due_in_steps(double amount, double multiplier) {
  const double steps = std::trunc(amount * multiplier * 10'000.0);
  constexpr double kLargest = 9'223'372'036'854'775'807.0;  // rounds to 2^63 as a double
  if (steps >= kLargest) return std::numeric_limits<std::int64_t>::max();
  if (steps <= -kLargest) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(steps);
}

}  // namespace

std::int64_t delay_in_100ns(std::optional<int> amount, std::int64_t unit) {
  const bool nothing_given = !amount && unit == 0;
  const double chosen_amount = nothing_given ? kForever : static_cast<double>(amount.value_or(0));
  const double multiplier = nothing_given ? kForever : multiplier_of(unit);
  return due_in_steps(chosen_amount, multiplier);
}

bool delay_with_events(std::optional<int> amount, std::int64_t unit) {
  const std::int64_t steps = delay_in_100ns(amount, unit);
  if (steps <= 0) return true;
  // Rounded up to whole microseconds, so the wait is never shorter than asked.
  platform::wait_handling_events(steps / 10 + (steps % 10 != 0 ? 1 : 0));
  return true;
}

}  // namespace console
