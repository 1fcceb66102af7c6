// The shell writer runs its jobs one after another in the order handed, and goes on
// after a job that throws; once it is closed, the jobs not yet started are dropped, the
// last job runs, and a job handed later (a dialog answered after the close) is refused.

#include "capture/shell_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>

#include "support/wait_for.h"

namespace {

// Before the close, which no later test of this program can undo.
TEST(ShellWriter, AJobThatThrowsEndsThereAndTheNextJobsRun) {
  std::atomic<int> ran{0};
  EXPECT_TRUE(capture::hand_to_shell_writer([] { throw std::bad_alloc(); }));
  EXPECT_TRUE(capture::hand_to_shell_writer([&] { ++ran; }));
  EXPECT_TRUE(capture::hand_to_shell_writer([] { throw std::runtime_error("a job failed"); }));
  EXPECT_TRUE(capture::hand_to_shell_writer([&] { ++ran; }));
  EXPECT_TRUE(test_support::wait_for([&] { return ran == 2; }));
}

TEST(ShellWriter, AfterTheCloseOnlyTheLastJobRuns) {
  std::mutex mutex;
  std::string ran;
  const auto record = [&](char job) {
    const std::lock_guard lock(mutex);
    ran += job;
  };
  const auto ran_so_far = [&] {
    const std::lock_guard lock(mutex);
    return ran;
  };
  std::atomic<bool> release{false};
  EXPECT_TRUE(capture::hand_to_shell_writer([&] {
    record('1');
    test_support::wait_for([&] { return release.load(); });
  }));
  EXPECT_TRUE(capture::hand_to_shell_writer([&] { record('2'); }));
  ASSERT_TRUE(test_support::wait_for([&] { return ran_so_far() == "1"; }));

  capture::close_shell_writer([&] { record('L'); });
  EXPECT_FALSE(capture::hand_to_shell_writer([&] { record('3'); }));
  release = true;
  ASSERT_TRUE(test_support::wait_for([&] { return ran_so_far().size() == 2; }));
  EXPECT_FALSE(capture::hand_to_shell_writer([&] { record('4'); }));
  EXPECT_EQ(ran_so_far(), "1L");
}

}  // namespace
