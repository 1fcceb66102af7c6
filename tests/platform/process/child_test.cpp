#include "platform/process/child.h"

#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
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

TEST(ChildProcess, DiscardingWhatWaitsKeepsAWriterGoingUntilEveryWriterHasGone) {
  const auto pipe = platform::open_pipe();
  ASSERT_TRUE(pipe.has_value());
  ASSERT_TRUE(platform::make_reads_nonblocking(pipe->read_end));
  const int no_input = fcntl(open("/dev/null", O_RDONLY | O_CLOEXEC), F_DUPFD_CLOEXEC, 3);
  // Far more than a pipe holds: the writer gets through only if the reads keep up.
  const auto writer = platform::spawn_child("/bin/sh -c 'head -c 8388608 /dev/zero'",
                                            {no_input, pipe->write_end, pipe->write_end});
  ASSERT_TRUE(writer.has_value());
  platform::close_descriptor(no_input);
  platform::close_descriptor(pipe->write_end);

  EXPECT_TRUE(platform::discard_waiting(pipe->read_end)) << "the writer is still there";
  EXPECT_TRUE(test_support::wait_for([&] { return !platform::discard_waiting(pipe->read_end); },
                                     std::chrono::seconds(30)));
  EXPECT_TRUE(test_support::wait_for(
      [&] { return platform::child_state(writer->process_handle) == platform::ChildState::ended; }));
  EXPECT_FALSE(platform::discard_waiting(platform::kNoDescriptor));
  kill(-writer->process_id, SIGKILL);  // its process group: matters only if it is stuck
  platform::close_descriptor(writer->process_handle);
  platform::close_descriptor(pipe->read_end);
}

}  // namespace
