#include "platform/process/child.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include "support/wait_for.h"

namespace {

std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(ChildProcess, APipeCountsWaitingBytesAndItsReadsNeverBlock) {
  const auto pipe = platform::open_pipe();
  ASSERT_TRUE(pipe.has_value());
  ASSERT_TRUE(platform::make_reads_nonblocking(pipe->read_end));
  EXPECT_GE(pipe->read_end, 3);
  EXPECT_GE(pipe->write_end, 3);
  std::vector<std::uint8_t> buffer(8);
  EXPECT_EQ(platform::bytes_waiting(pipe->read_end), 0);
  EXPECT_EQ(platform::read_once(pipe->read_end, buffer), 0) << "an empty pipe gives nothing at once";
  EXPECT_EQ(platform::write_once(pipe->write_end, bytes_of("abc")), 3);
  EXPECT_EQ(platform::bytes_waiting(pipe->read_end), 3);
  EXPECT_EQ(platform::read_once(pipe->read_end, buffer), 3);
  platform::close_descriptor(pipe->read_end);
  platform::close_descriptor(pipe->write_end);
}

TEST(ChildProcess, WritingToAPipeWhoseReaderHasGoneFailsWithoutKillingTheProgram) {
  const auto pipe = platform::open_pipe();
  ASSERT_TRUE(pipe.has_value());
  platform::close_descriptor(pipe->read_end);
  EXPECT_EQ(platform::write_once(pipe->write_end, bytes_of("q\n")), -1);
  EXPECT_EQ(platform::write_once(pipe->write_end, bytes_of("q\n")), -1) << "and again: the program lives on";
  platform::close_descriptor(pipe->write_end);
}

TEST(ChildProcess, NoDescriptorAndNoProcessHandleFailCleanly) {
  std::vector<std::uint8_t> buffer(4);
  EXPECT_EQ(platform::bytes_waiting(platform::kNoDescriptor), -1);
  EXPECT_EQ(platform::read_once(platform::kNoDescriptor, buffer), -1);
  EXPECT_EQ(platform::write_once(platform::kNoDescriptor, bytes_of("x")), -1);
  EXPECT_EQ(platform::child_state(platform::kNoDescriptor), platform::ChildState::unknown);
  EXPECT_FALSE(platform::kill_child(platform::kNoDescriptor));
  EXPECT_FALSE(
      platform::spawn_child("/bin/true", {platform::kNoDescriptor, platform::kNoDescriptor, platform::kNoDescriptor}));
}

TEST(ChildProcess, APipeDrainKeepsAWriterGoingAfterTheProgramStopsReading) {
  const std::filesystem::path marker =
      std::filesystem::temp_directory_path() / ("livecap-drain-" + std::to_string(getpid()));
  std::filesystem::remove(marker);
  const auto pipe = platform::open_pipe();
  ASSERT_TRUE(pipe.has_value());
  ASSERT_TRUE(platform::make_reads_nonblocking(pipe->read_end));  // as the console's own reads are
  const int no_input = fcntl(open("/dev/null", O_RDONLY | O_CLOEXEC), F_DUPFD_CLOEXEC, 3);
  // Far more than a pipe holds, then a mark that it got through.
  const std::string command = "/bin/sh -c 'head -c 8388608 /dev/zero; echo finished > " + marker.string() + "'";
  // Until the drain starts the program holds the read end and reads nothing, so the
  // writer waits once the pipe is full.
  const auto writer = platform::spawn_child(command, {no_input, pipe->write_end, pipe->write_end});
  ASSERT_TRUE(writer.has_value());
  platform::close_descriptor(no_input);

  ASSERT_TRUE(platform::start_pipe_drain(pipe->read_end));
  // The program lets go of the pipe, as it does when it ends.
  platform::close_descriptor(pipe->read_end);
  platform::close_descriptor(pipe->write_end);

  EXPECT_TRUE(test_support::wait_for(
      [&] { return platform::child_state(writer->process_handle) == platform::ChildState::ended; },
      std::chrono::seconds(30)));
  std::ifstream written(marker);
  std::string line;
  EXPECT_TRUE(std::getline(written, line));
  EXPECT_EQ(line, "finished");
  kill(-writer->process_id, SIGKILL);  // its process group: matters only if it is stuck
  platform::close_descriptor(writer->process_handle);
  std::filesystem::remove(marker);
}

TEST(ChildProcess, APipeDrainNeedsAPipe) { EXPECT_FALSE(platform::start_pipe_drain(platform::kNoDescriptor)); }

}  // namespace
