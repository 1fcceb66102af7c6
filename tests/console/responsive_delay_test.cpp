#include "console/responsive_delay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/event_loop/ui_thread.h"
#include "support/wait_for.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

milliseconds elapsed_since(Clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

TEST(DelayIn100ns, FollowsTheUnitTable) {
  constexpr std::int64_t kLongest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMostNegative = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::optional<int> amount;
    std::int64_t unit;
    std::int64_t steps;
  };
  const Case cases[] = {
      {2000, 0, 20'000'000},                           // milliseconds
      {3, 1, 30'000'000},                              // seconds
      {1, 2, 600'000'000},                             // minutes
      {2, 3, 72'000'000'000},                          // hours
      {5, 10, 500'000},                                // any other unit multiplies directly
      {std::nullopt, 0, 3'240'000'000'000'000'000},    // nothing given: 3.24e14 ms
      {std::nullopt, 1, 0},                            // a given unit leaves the amount at 0
      {0, 0, 0},
      {-5, 0, -50'000},
      {-1, 3, -36'000'000'000},
      {7, -10, -700'000},                              // a negative unit multiplies as well
      {2'000'000'000, 3'600'000'000'000, kLongest},    // beyond 64 bits: the longest wait
      {-2'000'000'000, 3'600'000'000'000, kMostNegative},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::delay_in_100ns(c.amount, c.unit), c.steps) << c.amount.value_or(0) << " x unit " << c.unit;
  }
}

// The test's thread plays the UI thread: its events are those of the default context.
class ResponsiveDelayTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_ui_thread(); }
};

TEST_F(ResponsiveDelayTest, WaitsAtLeastTheTimeAsked) {
  auto start = Clock::now();
  EXPECT_TRUE(console::delay_with_events(200));
  EXPECT_GE(elapsed_since(start), milliseconds(200));

  start = Clock::now();
  EXPECT_TRUE(console::delay_with_events(5, 10));
  const milliseconds fifty = elapsed_since(start);
  EXPECT_GE(fifty, milliseconds(50));
  EXPECT_LT(fifty, milliseconds(5000)) << "unit 10 multiplies by 10 ms, not by some larger unit";
}

TEST_F(ResponsiveDelayTest, ZeroAndNegativeWaitsReturnAtOnce) {
  const auto start = Clock::now();
  EXPECT_TRUE(console::delay_with_events(0));
  EXPECT_TRUE(console::delay_with_events(-5000));
  EXPECT_TRUE(console::delay_with_events(-1, 3));
  EXPECT_TRUE(console::delay_with_events(3, -1000));
  EXPECT_TRUE(console::delay_with_events(std::nullopt, 2));
  EXPECT_LT(elapsed_since(start), milliseconds(1000)) << "none of these may wait";
}

TEST_F(ResponsiveDelayTest, TheThreadsEventsAreHandledDuringTheWait) {
  const auto start = Clock::now();
  int handled = 0;
  // Each event queues the next, as a window's handlers may do while the delay runs.
  std::function<void()> event = [&] {
    if (++handled < 5) platform::post_to_ui_thread(event);
  };
  platform::post_to_ui_thread(event);
  EXPECT_TRUE(console::delay_with_events(200));
  EXPECT_EQ(handled, 5);
  EXPECT_GE(elapsed_since(start), milliseconds(200)) << "handling events does not end the wait early";
}

TEST_F(ResponsiveDelayTest, AWorkerWaitsWithoutHandlingTheUiThreadsEvents) {
  std::atomic<bool> worker_done{false};
  enum Where { nowhere, ui_thread, worker_thread };
  std::atomic<Where> posted_ran{nowhere};
  milliseconds worker_waited{};
  std::thread worker([&] {
    const auto start = Clock::now();
    platform::post_to_ui_thread([&] { posted_ran = platform::on_ui_thread() ? ui_thread : worker_thread; });
    console::delay_with_events(150);
    worker_waited = elapsed_since(start);
    worker_done = true;
    platform::post_to_ui_thread([] {});  // wakes the UI thread to see that the worker is done
  });
  platform::iterate_ui_until([&] { return worker_done.load() && posted_ran.load() != nowhere; });
  worker.join();
  EXPECT_GE(worker_waited, milliseconds(150));
  EXPECT_EQ(posted_ran.load(), ui_thread);
}

}  // namespace
