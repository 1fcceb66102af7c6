#pragma once
// One hidden child process behind two anonymous pipes: the program writes into the
// child's standard input through the first, and reads what the child prints, on its
// standard output and standard error alike, from the second. The program polls: a read
// takes only what waits, so it never blocks.
//
// Texts are the system's GBK texts; the child speaks UTF-8. The text operations convert
// at this edge, the byte operations pass bytes unchanged.
//
// The object does not own the child or the pipes. Destroying or copying it closes
// nothing; a copy speaks to the same pipes and the same child. Only `close` closes the
// pipes and ends the child.
//
// Threads: `start` runs before any other thread uses the object. After that one thread
// may read (`available`, the reads, `is_running`) while others write; nothing locks, as
// the readers and the writers use different descriptors. Each write is one system call.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/shell_encoding.h"
#include "platform/process/child.h"
#include "text/text.h"

namespace console {

struct PipeRecord {
  int write_end = platform::kNoDescriptor;
  int read_end = platform::kNoDescriptor;
};

// The child process: a handle that watches it (a pidfd) and its process id.
struct ProcessRecord {
  int process_handle = platform::kNoDescriptor;
  int process_id = 0;
};

// What the child is given at start. The show mode has no effect on Linux (the child has
// no window); it is kept as the caller gave it, its low 16 bits.
struct StartupInfo {
  std::uint16_t show_mode = 0;
  int standard_input = platform::kNoDescriptor;
  int standard_output = platform::kNoDescriptor;
  int standard_error = platform::kNoDescriptor;
};

class ConsoleProcess {
 public:
  ConsoleProcess();  // no pipe and no child; creates nothing

  // Forgets the pipes and the child: the object is as new afterwards. Closes no pipe
  // and ends no child.
  void destroy();
  // A second object for the same pipes and child.
  [[nodiscard]] ConsoleProcess copy() const;

  // At most n bytes that wait in the output pipe, in one read; empty when nothing waits
  // or n is below 1.
  [[nodiscard]] text::ByteArray read_bytes(int n);
  // read_bytes(n) as text: up to the first NUL byte (the rest is dropped), UTF-8 to GBK.
  [[nodiscard]] text::Text read_text(int n);
  // Exactly the bytes that `available` reports, so the read never waits.
  [[nodiscard]] text::ByteArray read_all_bytes();
  [[nodiscard]] text::Text read_all_text();

  // One write into the input pipe; true when it wrote at least one byte. A write waits
  // while the pipe is full, that is, while the child does not read.
  bool write_bytes(std::span<const std::uint8_t> bytes);
  // The text up to its first NUL, as UTF-8 with each CR LF turned into LF.
  bool write_text(std::string_view text);
  // write_text of the text with CR LF appended, unless it already ends in CR LF: one
  // line in one write.
  bool write_line(std::string_view text);

  // Creates both pipes and starts the command line as the child: its words split by the
  // shell's quoting rules, the first looked up on PATH, in the program's current
  // directory with the program's environment. True when the child was started. An
  // object is started once: a second start leaves the first pipes and child behind.
  [[nodiscard]] bool start(std::string_view command_line, std::optional<int> show_mode = std::nullopt);
  [[nodiscard]] static bool create_pipe(PipeRecord& record);
  [[nodiscard]] StartupInfo fill_startup_info(int show_mode) const;

  // False only once the child has ended; answered at once. Before a successful start
  // there is no child to watch, and that counts as running.
  [[nodiscard]] bool is_running();
  // Closes the four pipe ends, then ends the child (SIGKILL). True when the child was
  // ended; false when it had ended already or was never started. Only `is_running` and
  // `destroy` may follow.
  bool close();

  // Bytes written into the child's input that it has not read yet; -1 when there is no
  // pipe.
  [[nodiscard]] int unread_input() const;
  // Whether the child runs processes of its own, as a shell does while it runs a
  // program; false before a start and once the child has ended.
  [[nodiscard]] bool has_child_processes() const;

  // What looks after the child once the program has gone needs of it: the input's write
  // end, the output's read end, the process handle and the process id. They stay the
  // object's; whoever gets them makes copies of its own.
  struct ChildEnds {
    int input_write_end = platform::kNoDescriptor;
    int output_read_end = platform::kNoDescriptor;
    int process_handle = platform::kNoDescriptor;
    int process_id = 0;
  };
  [[nodiscard]] ChildEnds child_ends() const;

  // Bytes waiting in the output pipe; -1 when there is no pipe.
  [[nodiscard]] int available() const;
  // A pipe has no file pointer: -1, and `seek` gives false. Method 1 moves from the
  // beginning, 2 from the end, 3 from the current position; left out or any other value
  // counts as 1.
  [[nodiscard]] int position() const;
  [[nodiscard]] bool seek(std::optional<int> method, int distance);

  // The program's own standard descriptors.
  [[nodiscard]] static int std_output_handle();
  [[nodiscard]] static int std_input_handle();
  [[nodiscard]] static int std_error_handle();

 private:
  PipeRecord input_pipe_;
  PipeRecord output_pipe_;
  ProcessRecord process_info_;
  ShellOutputDecoder output_decoder_;
};

}  // namespace console
