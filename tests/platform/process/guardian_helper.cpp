// A program with a guardian, for the guardian's tests:
//   guardian_helper REPORT HANDED
// The guardian writes into REPORT one line per message that it gets and "program ended"
// once the program has gone; through each descriptor that it was handed it writes one
// more line after the program's end. The program hands it HANDED, opened for appending,
// with the message "hello", prints "ready" and waits to be killed.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/guardian.h"

namespace {

std::string report_path;

void write_line(int descriptor, const std::string& line) {
  const std::string text = line + "\n";
  static_cast<void>(write(descriptor, text.data(), text.size()));
}

void guardian_main() {
  const int report = open(report_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  std::vector<int> handed;
  while (const auto message = platform::next_message_from_program()) {
    write_line(report, "message " + message->bytes + " with " + std::to_string(message->descriptors.size()));
    handed.insert(handed.end(), message->descriptors.begin(), message->descriptors.end());
  }
  for (const int descriptor : handed) write_line(descriptor, "written after the program's end");
  write_line(report, "program ended");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  report_path = argv[1];
  if (!platform::start_guardian("test-guardian", guardian_main)) return 1;
  const int handed = open(argv[2], O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  const std::array<int, 1> descriptors{handed};
  if (!platform::send_to_guardian("hello", descriptors)) return 1;
  if (platform::send_to_guardian("", {})) return 1;  // an empty message would read as the end
  std::puts("ready");
  std::fflush(stdout);
  for (;;) pause();
}
