#pragma once
// A guardian: a process of the program's own that outlives it. Forked when the program
// starts, it waits until the program has ended, by whatever road (its own end, a kill,
// a crash, a display that has gone), and can then look after what the program leaves
// behind. Meanwhile the program hands it messages, with descriptors if need be, over a
// channel that only the program holds open: the end of the channel is the end of the
// program, and nothing inside the program has to run for the guardian to notice it.

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Forks the guardian, which runs `guardian_main` and ends when that returns; the call
// returns at once in the program. The guardian runs in a session of its own (signals
// meant for the program's terminal do not reach it), in "/", with /dev/null as its
// standard descriptors and no other descriptor of the program, and `name` as its
// process name (15 bytes at most). Call it first thing in main, while the program has
// one thread: only then may the forked copy run any code. Once per program; false when
// no guardian could be started.
bool start_guardian(const char* name, void (*guardian_main)());

// Program side: sends one message, with copies of `descriptors` (at most 4), without
// ever waiting. False when there is no guardian or the message did not go.
bool send_to_guardian(std::string_view bytes, std::span<const int> descriptors = {});

struct GuardianMessage {
  std::string bytes;
  std::vector<int> descriptors;  // the guardian's own copies, close-on-exec; its to close
};

struct ProgramNews {
  bool ended = false;                      // the program has ended: nothing more will come
  std::optional<GuardianMessage> message;  // the next message, when one came in time
};

// Guardian side: waits for the next message, `limit` at most (for ever without one).
// Only the close of the program's end of the channel is its end: a read that fails
// otherwise (memory short for the message) brings nothing after a short pause, and the
// message is read by a later call.
[[nodiscard]] ProgramNews wait_for_program(std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace platform
