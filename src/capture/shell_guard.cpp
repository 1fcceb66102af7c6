#include "capture/shell_guard.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "capture/command_lines.h"
#include "console/shell_encoding.h"
#include "platform/process/child.h"
#include "platform/process/guardian.h"
#include "platform/process/list.h"

namespace capture {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Messages from the program: a kind byte, then what it carries.
constexpr char kShellMessage = 's';  // the shell's process id in decimal, with its ends
constexpr char kToolMessage = 't';   // the tool's number

constexpr auto kPass = 100ms;
// A stopped recorder that has not ended after its finish time is asked to end, and
// killed when it has not ended this much later.
constexpr auto kTerminateGrace = 5s;
// How long the shell must have had no tool and no unread line before its input is
// closed: a line that it took just before the program ended may still be starting its
// tool.
constexpr auto kIdleBeforeClosing = 1s;
// How long output is still read once the shell itself has ended.
constexpr auto kLastOutput = 5s;

struct GuardedShell {
  int input = platform::kNoDescriptor;
  int output = platform::kNoDescriptor;
  int process_handle = platform::kNoDescriptor;
  int process_id = 0;
};

void signal_tools(const std::vector<int>& tools, bool kill) {
  for (const int tool : tools) {
    if (auto process = platform::OpenedProcess::open(tool)) {
      static_cast<void>(kill ? process->kill() : process->terminate());
    }
  }
}

// A moment that has not come yet.
constexpr Clock::time_point kNotYet = Clock::time_point::max();

bool longer_ago(Clock::time_point moment, Clock::time_point now, Clock::duration span) {
  return moment != kNotYet && now - moment > span;
}

// One pass after another until everything that the shell runs has ended.
void see_the_shell_to_its_end(const GuardedShell& shell, ShellTool last_started) {
  const text::ByteArray stop_line = console::text_to_shell_bytes(std::string(kStopLine) + "\r\n");
  bool input_open = true;
  const auto close_input = [&] {
    if (input_open) platform::close_descriptor(shell.input);
    input_open = false;
  };
  Clock::time_point stopped_at = kNotYet;
  Clock::time_point terminated_at = kNotYet;
  Clock::time_point idle_since = kNotYet;
  Clock::time_point shell_ended_at = kNotYet;

  // The reads must never wait: the guard has more to do than read.
  static_cast<void>(platform::make_reads_nonblocking(shell.output));
  while (platform::discard_waiting(shell.output)) {
    const Clock::time_point now = Clock::now();
    if (platform::child_state(shell.process_handle) == platform::ChildState::ended) {
      close_input();
      if (shell_ended_at == kNotYet) shell_ended_at = now;
      if (longer_ago(shell_ended_at, now, kLastOutput)) return;
    } else if (const std::vector<int> tools = platform::child_process_ids(shell.process_id); !tools.empty()) {
      idle_since = kNotYet;
      if (last_started == ShellTool::recorder) {
        if (stopped_at == kNotYet) {
          static_cast<void>(platform::write_once(shell.input, stop_line));
          stopped_at = now;
        } else if (terminated_at == kNotYet && longer_ago(stopped_at, now, kRecorderFinishTime)) {
          signal_tools(tools, false);
          terminated_at = now;
        } else if (longer_ago(terminated_at, now, kTerminateGrace)) {
          signal_tools(tools, true);
        }
      }
    } else if (input_open) {
      stopped_at = kNotYet;
      terminated_at = kNotYet;
      if (platform::bytes_waiting(shell.input) > 0) {
        idle_since = kNotYet;
      } else if (idle_since == kNotYet) {
        idle_since = now;
      } else if (longer_ago(idle_since, now, kIdleBeforeClosing)) {
        close_input();
      }
    }
    std::this_thread::sleep_for(kPass);
  }
}

std::optional<GuardedShell> shell_from(const platform::GuardianMessage& message) {
  if (message.descriptors.size() != 3) return std::nullopt;
  GuardedShell shell{message.descriptors[0], message.descriptors[1], message.descriptors[2], 0};
  try {
    shell.process_id = std::stoi(message.bytes.substr(1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return shell;
}

// The guardian's life: it listens until the program has ended, then looks after the
// shell that it was handed, if any.
void guard() {
  std::optional<GuardedShell> shell;
  ShellTool last_started = ShellTool::none;
  while (const auto message = platform::next_message_from_program()) {
    const char kind = message->bytes.front();
    if (kind == kShellMessage && !shell) {
      shell = shell_from(*message);
      if (shell) continue;
    } else if (kind == kToolMessage && message->bytes.size() == 2) {
      const int tool = message->bytes[1] - '0';
      if (tool >= 0 && tool <= static_cast<int>(ShellTool::transcoder)) last_started = static_cast<ShellTool>(tool);
    }
    for (const int descriptor : message->descriptors) platform::close_descriptor(descriptor);
  }
  if (shell) see_the_shell_to_its_end(*shell, last_started);
}

}  // namespace

void start_shell_guard() { static_cast<void>(platform::start_guardian("livecap-guard", guard)); }

void guard_shell(const console::ConsoleProcess& shell) {
  const console::ConsoleProcess::ChildEnds ends = shell.child_ends();
  const std::array<int, 3> descriptors{ends.input_write_end, ends.output_read_end, ends.process_handle};
  static_cast<void>(platform::send_to_guardian(kShellMessage + std::to_string(ends.process_id), descriptors));
}

void tell_shell_guard(ShellTool tool) {
  const std::array<char, 2> message{kToolMessage, static_cast<char>('0' + static_cast<int>(tool))};
  static_cast<void>(platform::send_to_guardian(std::string_view(message.data(), message.size())));
}

}  // namespace capture
