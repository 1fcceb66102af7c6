// Reading a small file whole, against the real file system and a real child process.

#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "support/temporary_folder.h"
#include "support/unique_fd.h"
#include "support/wait_for.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

TEST(WholeFile, ReadsEveryByteOrNothing) {
  const test_support::TemporaryFolder folder("livecap-whole-file");
  ASSERT_FALSE(folder.path().empty());
  // Longer than one block of the reader, with NUL bytes inside.
  std::string content(10000, 'x');
  content[5] = '\0';
  content[9999] = '\0';
  std::ofstream(folder.path() / "long", std::ios::binary) << content;
  std::ofstream(folder.path() / "empty");

  EXPECT_EQ(platform::read_whole_file(folder.path() / "long"), content);
  EXPECT_EQ(platform::read_whole_file(folder.path() / "empty"), "");
  EXPECT_EQ(platform::read_whole_file(folder.path() / "missing"), std::nullopt);
  EXPECT_EQ(platform::read_whole_file(folder.path()), std::nullopt);  // a folder opens but cannot be read
  EXPECT_NE(platform::read_whole_file("/proc/self/stat").value_or(""), "");
}

// The descriptor other than `except` that is open on `path`, or -1.
int descriptor_open_on(const fs::path& path, int except) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    const int descriptor = std::stoi(entry.path().filename().string());
    if (descriptor != except && fs::read_symlink(entry.path(), error) == path) return descriptor;
  }
  return -1;
}

// Whether a child started now, with the program's descriptors as it inherits them, holds
// `descriptor`.
bool child_inherits(int descriptor) {
  std::string command = "test -e /proc/self/fd/" + std::to_string(descriptor);
  char shell[] = "/bin/sh";
  char dash_c[] = "-c";
  char* argv[] = {shell, dash_c, command.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0) return true;
  int status = 0;
  return waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 0;
}

TEST(WholeFile, AChildStartedDuringTheReadDoesNotInheritTheDescriptor) {
  // The reader waits on a named pipe until the test has looked at it from a child.
  const test_support::TemporaryFolder folder("livecap-whole-file");
  const fs::path pipe = folder.path() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::optional<std::string> read;
  std::thread reader([&] { read = platform::read_whole_file(pipe); });

  // Opening the writing end without waiting succeeds once the reader has its end open.
  test_support::UniqueFd writer;
  EXPECT_TRUE(test_support::wait_for([&] {
    writer = test_support::UniqueFd(open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    return writer.get() >= 0;
  }));
  int reading = -1;
  EXPECT_TRUE(test_support::wait_for([&] { return (reading = descriptor_open_on(pipe, writer.get())) >= 0; }));
  if (reading >= 0) {
    EXPECT_FALSE(child_inherits(reading)) << "descriptor " << reading << " went to the child";
  }
  if (writer.get() >= 0) {
    EXPECT_EQ(write(writer.get(), "done", 4), 4);
  }
  writer = test_support::UniqueFd();  // the reader meets the end of the file
  reader.join();
  EXPECT_EQ(read, "done");
}

}  // namespace
