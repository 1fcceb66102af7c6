// The guardian against a real program that hands it a descriptor and is then killed:
// the guardian gets the message and the descriptor, learns of the end, and keeps none of
// the program's own descriptors, so a reader of the program's output sees its end. Reads
// of the channel that fail for want of memory are not taken for the program's end.

#include "platform/process/guardian.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/temporary_folder.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Guardian : public ::testing::TestWithParam<int> {};

TEST_P(Guardian, OutlivesAKilledProgramAndLooksAfterWhatItWasHanded) {
  const test_support::TemporaryFolder folder("livecap-guardian");
  const fs::path report = folder.path() / "report";
  const fs::path handed = folder.path() / "handed";
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  std::string path = GUARDIAN_HELPER;
  std::string report_argument = report.string();
  std::string handed_argument = handed.string();
  std::string failing_reads = std::to_string(GetParam());
  char* argv[] = {path.data(), report_argument.data(), handed_argument.data(), failing_reads.data(), nullptr};
  pid_t program = 0;
  ASSERT_EQ(posix_spawn(&program, path.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);

  char ready[6] = {};
  ASSERT_EQ(read(output[0], ready, 6), 6);
  EXPECT_EQ(std::string(ready, 5), "ready");
  ASSERT_TRUE(test_support::wait_for([&] { return contents(report) == "message hello with 1\n"; }))
      << contents(report);

  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  EXPECT_TRUE(test_support::wait_for([&] { return contents(report).ends_with("program ended\n"); }))
      << contents(report);
  EXPECT_EQ(contents(handed), "written after the program's end\n");
  // The guardian holds nothing of the program's standard output: its reader sees the end.
  pollfd end{output[0], POLLIN, 0};
  ASSERT_EQ(poll(&end, 1, 10000), 1);
  char rest;
  EXPECT_EQ(read(output[0], &rest, 1), 0);
  close(output[0]);
}

// 0: every read succeeds; 3: the first three fail with ENOMEM.
INSTANTIATE_TEST_SUITE_P(FailingReads, Guardian, ::testing::Values(0, 3));

}  // namespace
