// A program with a guardian, for the guardian's tests:
//   guardian_helper REPORT HANDED [FAILING_READS]
// The guardian writes into REPORT one line per message that it gets and "program ended"
// once the program has gone; through each descriptor that it was handed it writes one
// more line after the program's end. The program hands it HANDED, opened for appending,
// with the message "hello", prints "ready" and waits to be killed. With FAILING_READS,
// that many of the guardian's first reads of the channel fail as a read fails when
// memory is short.

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/guardian.h"

namespace {

std::string report_path;
int reads_to_fail = 0;

void write_line(int descriptor, const std::string& line) {
  const std::string text = line + "\n";
  static_cast<void>(write(descriptor, text.data(), text.size()));
}

void guardian_main() {
  const int report = open(report_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  std::vector<int> handed;
  for (;;) {
    const platform::ProgramNews news = platform::wait_for_program();
    if (news.ended) break;
    if (!news.message) continue;
    write_line(report, "message " + news.message->bytes + " with " + std::to_string(news.message->descriptors.size()));
    handed.insert(handed.end(), news.message->descriptors.begin(), news.message->descriptors.end());
  }
  for (const int descriptor : handed) write_line(descriptor, "written after the program's end");
  write_line(report, "program ended");
}

}  // namespace

// Takes the place of the C library's recvmsg in this program, to fail on demand.
extern "C" ssize_t recvmsg(int socket, msghdr* message, int flags) noexcept {
  if (reads_to_fail > 0) {
    --reads_to_fail;
    errno = ENOMEM;
    return -1;
  }
  return syscall(SYS_recvmsg, socket, message, flags);
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  report_path = argv[1];
  if (argc == 4) reads_to_fail = std::stoi(argv[3]);
  if (!platform::start_guardian("test-guardian", guardian_main)) return 1;
  const int handed = open(argv[2], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const std::array<int, 1> descriptors{handed};
  if (!platform::send_to_guardian("hello", descriptors)) return 1;
  if (platform::send_to_guardian("", {})) return 1;  // an empty message would read as the end
  std::puts("ready");
  std::fflush(stdout);
  for (;;) pause();
}
