#include "platform/process/guardian.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kLongestMessage = 256;
constexpr std::size_t kMostDescriptors = 4;
constexpr int kGuardianChannelNumber = 3;
// A read of the channel that failed for want of memory is tried again this much later.
constexpr auto kPauseAfterFailedRead = std::chrono::milliseconds(100);

// The program's end of the channel, in the program; the guardian's end, in the
// guardian. Each is set once, before any other thread exists, and lives as long as its
// process: the channel's end is how the guardian learns of the program's.
int program_channel = -1;
int guardian_channel = -1;

// A descriptor moved to number 3 or above, close-on-exec, so that it never stands in for
// a standard descriptor of whoever started the program with one of them closed.
int above_standard(int descriptor) {
  if (descriptor < 0 || descriptor >= 3) return descriptor;
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  ::close(descriptor);
  return moved;
}

// The forked copy lets go of everything of the program's but its end of the channel,
// and of the program's terminal, so that whatever ends the program leaves it running.
void become_guardian(const char* name, int channel) {
  setsid();
  static_cast<void>(chdir("/"));
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // A write into a pipe whose reader has gone fails instead of ending the guardian.
  signal(SIGPIPE, SIG_IGN);
  prctl(PR_SET_NAME, name, 0, 0, 0);

  if (channel != kGuardianChannelNumber) {
    dup2(channel, kGuardianChannelNumber);
    ::close(channel);
  }
  fcntl(kGuardianChannelNumber, F_SETFD, FD_CLOEXEC);
  const int null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  for (const int standard : {0, 1, 2}) dup2(null_device, standard);
  closefrom(kGuardianChannelNumber + 1);
  guardian_channel = kGuardianChannelNumber;
}

}  // namespace

bool start_guardian(const char* name, void (*guardian_main)()) {
  if (program_channel >= 0) return false;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const int program_end = above_standard(ends[0]);
  const int guardian_end = above_standard(ends[1]);
  if (program_end < 0 || guardian_end < 0) {
    if (program_end >= 0) ::close(program_end);
    if (guardian_end >= 0) ::close(guardian_end);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    ::close(program_end);
    become_guardian(name, guardian_end);
    guardian_main();
    _exit(0);
  }
  ::close(guardian_end);
  if (pid < 0) {
    ::close(program_end);
    return false;
  }
  program_channel = program_end;
  return true;
}

bool send_to_guardian(std::string_view bytes, std::span<const int> descriptors) {
  if (program_channel < 0 || bytes.empty() || bytes.size() > kLongestMessage ||
      descriptors.size() > kMostDescriptors) {
    return false;
  }
  iovec data{const_cast<char*>(bytes.data()), bytes.size()};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)] = {};
  if (!descriptors.empty()) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * descriptors.size());
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * descriptors.size());
    std::memcpy(CMSG_DATA(header), descriptors.data(), sizeof(int) * descriptors.size());
  }
  ssize_t sent;
  do {
    sent = sendmsg(program_channel, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(bytes.size());
}

ProgramNews wait_for_program(std::optional<std::chrono::milliseconds> limit) {
  if (guardian_channel < 0) return {true, std::nullopt};
  pollfd readable{guardian_channel, POLLIN, 0};
  const int timeout =
      limit ? static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(limit->count(), 0, INT_MAX)) : -1;
  const int ready = poll(&readable, 1, timeout);
  if (ready == 0) return {};
  // A signal that cuts the wait short brings nothing, and the caller asks again; so does
  // a wait that failed, after a pause.
  if (ready < 0) {
    if (errno != EINTR) std::this_thread::sleep_for(kPauseAfterFailedRead);
    return {};
  }

  char data[kLongestMessage];
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostDescriptors)];
  iovec buffer{data, sizeof data};
  msghdr message{};
  message.msg_iov = &buffer;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t received = recvmsg(guardian_channel, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  // The program never sends an empty message: nothing read is the channel's end.
  if (received == 0 || (received < 0 && errno == ECONNRESET)) return {true, std::nullopt};
  if (received < 0) {
    if (errno != EAGAIN && errno != EINTR) std::this_thread::sleep_for(kPauseAfterFailedRead);
    return {};
  }

  GuardianMessage result{std::string(data, static_cast<std::size_t>(received)), {}};
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int descriptor;
      std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
      result.descriptors.push_back(descriptor);
    }
  }
  return {false, std::move(result)};
}

}  // namespace platform
