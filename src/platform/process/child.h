#pragma once
// Anonymous pipes and one child process that holds them, for the console class. The
// calls work on plain descriptor numbers and own nothing: the console keeps its pipe
// ends and its process handle open until the program ends, so nothing here closes a
// descriptor unless asked to.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// The value of a descriptor that was never created. Every call below fails cleanly on it.
inline constexpr int kNoDescriptor = -1;

struct PipeEnds {
  int read_end = kNoDescriptor;
  int write_end = kNoDescriptor;
};

// A new anonymous pipe of the platform's default size. Both ends are close-on-exec, so
// no other child inherits them, and neither is numbered 0, 1 or 2.
[[nodiscard]] std::optional<PipeEnds> open_pipe();

// Makes reads from a pipe's read end return at once with what waits, never waiting.
// Not for a child's standard input: the setting is shared with every holder of the end.
[[nodiscard]] bool make_reads_nonblocking(int read_end);

// What the child gets: its standard input, output and error. It gets no other
// descriptor of the program.
struct ChildDescriptors {
  int standard_input = kNoDescriptor;
  int standard_output = kNoDescriptor;
  int standard_error = kNoDescriptor;
};

struct SpawnedChild {
  int process_handle = kNoDescriptor;  // a pidfd: readable once the child has ended
  int process_id = 0;
};

// Starts a command line: its words are split by the shell's quoting rules (no
// expansion of any kind) and the first word is looked up on PATH. The child starts in
// the program's current directory with its environment, default signal handling, an
// empty signal mask and a process group of its own, so signals meant for the program
// (Ctrl+C in the terminal that started it) do not reach it. Empty when the line holds
// no word, a descriptor is missing, or the program cannot be run.
[[nodiscard]] std::optional<SpawnedChild> spawn_child(std::string_view command_line_utf8,
                                                      const ChildDescriptors& descriptors);

// The number of bytes waiting in a pipe, taking nothing out; -1 when it cannot be asked.
[[nodiscard]] int bytes_waiting(int descriptor);

// One read into `buffer`; the count read, 0 when nothing waits, -1 on failure.
[[nodiscard]] std::int64_t read_once(int descriptor, std::span<std::uint8_t> buffer);

// One write of `bytes`; the count written, -1 on failure. A reader that has gone
// makes the write fail; it never raises SIGPIPE in the program.
[[nodiscard]] std::int64_t write_once(int descriptor, std::span<const std::uint8_t> bytes);

enum class ChildState { running, ended, unknown };

// Whether the child behind a process handle has ended, answered at once. The answer
// stays the same on later calls: an ended child is reaped through its handle, which
// goes on reporting it as ended. `unknown` when the handle is not a process handle.
[[nodiscard]] ChildState child_state(int process_handle);

// Ends the child at once (SIGKILL): Linux has no way to impose an exit code from
// outside, so the child ends as killed by a signal. Processes that it started live on.
// False when the child had already ended or the handle is not a process handle.
[[nodiscard]] bool kill_child(int process_handle);

void close_descriptor(int descriptor);

// Reads and throws away whatever waits at a pipe's read end, never waiting (the end must
// read without waiting, see make_reads_nonblocking). False once every write end of the
// pipe has closed and nothing is left, so that nothing will ever arrive again.
[[nodiscard]] bool discard_waiting(int read_end);

enum class SeekOrigin { begin, current, end };

// Moves a descriptor's file pointer; the new position, or -1 where there is none (a pipe).
[[nodiscard]] std::int64_t move_file_pointer(int descriptor, std::int64_t distance, SeekOrigin origin);

// The program's own standard descriptors.
[[nodiscard]] int standard_input_descriptor();
[[nodiscard]] int standard_output_descriptor();
[[nodiscard]] int standard_error_descriptor();

}  // namespace platform
