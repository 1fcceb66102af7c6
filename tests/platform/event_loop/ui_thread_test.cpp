#include "platform/event_loop/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>

namespace {

// The test's own thread plays the UI thread: it marks itself and iterates the default
// main context while workers ask it for work.
class UiThreadTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_ui_thread(); }
};

TEST_F(UiThreadTest, WorkersRunWorkOnTheUiThreadAndWaitForIt) {
  const std::thread::id ui = std::this_thread::get_id();
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&] {
      std::thread::id ran_on;
      platform::run_on_ui_thread([&] { ran_on = std::this_thread::get_id(); });
      EXPECT_EQ(ran_on, ui);  // run_on_ui_thread returned only after the work ran
      EXPECT_FALSE(platform::on_ui_thread());
      finished.fetch_add(1);
      platform::post_to_ui_thread([] {});  // wakes the UI thread to look at the count again
    });
  }
  platform::iterate_ui_until([&] { return finished.load() == 4; });
  for (auto& w : workers) w.join();
  EXPECT_TRUE(platform::on_ui_thread());
}

TEST_F(UiThreadTest, PostFromTheUiThreadIsQueuedNotRunInline) {
  bool ran = false;
  platform::post_to_ui_thread([&] { ran = true; });
  EXPECT_FALSE(ran);
  platform::iterate_ui_until([&] { return ran; });
}

TEST_F(UiThreadTest, ABoundedIterationSeesAQuietChangeAndGivesUpInTime) {
  // A worker that changes the condition without waking the UI thread, while the UI
  // thread also keeps handling work that workers wait for.
  std::atomic<bool> flag{false};
  std::thread worker([&] {
    platform::run_on_ui_thread([] {});
    flag = true;
  });
  EXPECT_TRUE(platform::iterate_ui_until([&] { return flag.load(); }, std::chrono::seconds(10)));
  worker.join();

  const auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::iterate_ui_until([] { return false; }, std::chrono::milliseconds(50)));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(50));
}

TEST_F(UiThreadTest, ProcessEventsHandlesWhatIsPendingAndReturns) {
  int ran = 0;
  platform::post_to_ui_thread([&] { ++ran; });
  platform::post_to_ui_thread([&] { ++ran; });
  platform::process_events();
  EXPECT_EQ(ran, 2);
  platform::process_events();  // nothing pending: returns at once
  EXPECT_EQ(ran, 2);

  std::thread worker([&] { platform::process_events(); });  // a worker has nothing to handle
  worker.join();
}

TEST_F(UiThreadTest, AwaitCompletesLaterOnBothKindsOfThread) {
  // An operation that completes on a later iteration, as a dialog answered by the user does.
  auto start_later = [](std::string answer) {
    return [answer](std::function<void(std::string)> complete) {
      platform::post_to_ui_thread([complete, answer] {
        complete(answer);
        complete("second completion is ignored");
      });
    };
  };
  EXPECT_EQ(platform::await_on_ui_thread<std::string>(start_later("from the UI thread")), "from the UI thread");

  std::string worker_result;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    worker_result = platform::await_on_ui_thread<std::string>(start_later("from a worker"));
    done = true;
    platform::post_to_ui_thread([] {});
  });
  platform::iterate_ui_until([&] { return done.load(); });
  worker.join();
  EXPECT_EQ(worker_result, "from a worker");
}

// Running out of memory in work on the UI thread, which GLib runs from C: the UI thread
// carries on, and a worker that waits for the work is told instead of waiting on.
TEST_F(UiThreadTest, WorkThatThrowsNeitherEndsTheProgramNorLeavesItsCallerWaiting) {
  const auto out_of_memory = [] { throw std::bad_alloc(); };
  platform::post_to_ui_thread(out_of_memory);
  bool after = false;
  platform::post_to_ui_thread([&] { after = true; });
  platform::iterate_ui_until([&] { return after; });

  struct Case {
    const char* name;
    std::function<void()> wait;
  };
  const std::vector<Case> cases = {
      {"run", [out_of_memory] { platform::run_on_ui_thread(out_of_memory); }},
      {"await, failing at the start",
       [out_of_memory] {
         (void)platform::await_on_ui_thread<std::string>([out_of_memory](platform::Completion<std::string>) {
           out_of_memory();
         });
       }},
      {"await, failing later",
       [] {
         (void)platform::await_on_ui_thread<std::string>([](platform::Completion<std::string> complete) {
           platform::post_to_ui_thread([complete] {
             complete.fail(std::make_exception_ptr(std::bad_alloc()));
             complete("an answer after the failure is ignored");
           });
         });
       }},
  };
  for (const Case& c : cases) {
    auto told = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([told, wait = c.wait] {
      try {
        wait();
      } catch (const std::bad_alloc&) {
        *told = true;
      }
      platform::post_to_ui_thread([] {});  // wakes the UI thread to look again
    });
    const bool in_time = platform::iterate_ui_until([&] { return told->load(); }, std::chrono::seconds(10));
    EXPECT_TRUE(in_time) << c.name << ": the worker was left waiting";
    // A worker left waiting cannot be ended by the test; it goes with the program.
    in_time ? worker.join() : worker.detach();
  }
}

}  // namespace
