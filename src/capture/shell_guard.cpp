#include "capture/shell_guard.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/command_lines.h"
#include "console/shell_encoding.h"
#include "platform/process/child.h"
#include "platform/process/guardian.h"
#include "platform/process/list.h"
#include "platform/process/owned_descriptor.h"

namespace capture {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Messages from the program: a kind byte, then what it carries.
constexpr char kShellMessage = 's';  // the shell's process id in decimal, with its ends
constexpr char kToolMessage = 't';   // the tool's number

constexpr auto kPass = 100ms;
// Once the program has said that a tool is about to start, how long the guard looks for
// it among the shell's children: as long as the program waits for the shell to take the
// tool's line, and a little more; and how often, so that a tool whose shell dies soon
// after starting it is pinned all the same.
constexpr auto kLookForToolFor = 12s;
constexpr auto kLookForToolEvery = 10ms;
// How long the shell must have had no tool and no unread line before its input is
// closed: a line that it took just before the program ended may still be starting its
// tool.
constexpr auto kIdleBeforeClosing = 1s;
// How long output is still read once the shell and its tools have ended.
constexpr auto kLastOutput = 5s;

// A moment that has not come yet.
constexpr Clock::time_point kNotYet = Clock::time_point::max();

bool longer_ago(Clock::time_point moment, Clock::time_point now, Clock::duration span) {
  return moment != kNotYet && now - moment > span;
}

// What the guard holds of the shell: the ends of its pipes and its process handle, each
// closed once, when the guard lets go of it.
struct GuardedShell {
  platform::OwnedDescriptor input;
  platform::OwnedDescriptor output;
  platform::OwnedDescriptor process_handle;
  int process_id = 0;

  [[nodiscard]] bool runs() const {
    return platform::child_state(process_handle.get()) == platform::ChildState::running;
  }
};

// The tools that the shell has started, each pinned by a process handle from the moment
// the guard first sees it as a child of the shell: it is signalled through that handle
// only, so no signal meant for it reaches another process, and it is still stopped when
// the shell has died and it runs on without a parent that waits for it.
class PinnedTools {
 public:
  // Pins each child of the shell that runs and is not pinned yet; true when it pinned one.
  bool pin_new(const GuardedShell& shell) {
    // The children of a shell that has ended are no longer its; its id may even have
    // come to stand for another process.
    if (!shell.runs()) return false;
    bool pinned = false;
    for (const int id : platform::child_process_ids(shell.process_id)) {
      if (is_pinned(id)) continue;
      if (auto tool = platform::OpenedProcess::open_child(id, shell.process_id)) {
        tools_.push_back(std::move(*tool));
        pinned = true;
      }
    }
    return pinned;
  }

  // Lets go of the tools that have ended; true while one still runs.
  bool any_running() {
    std::erase_if(tools_, [](const platform::OpenedProcess& tool) { return tool.has_ended(); });
    return !tools_.empty();
  }

  void ask_to_end() {
    for (platform::OpenedProcess& tool : tools_) static_cast<void>(tool.terminate());
  }

  void kill() {
    for (platform::OpenedProcess& tool : tools_) static_cast<void>(tool.kill());
  }

 private:
  [[nodiscard]] bool is_pinned(int id) const {
    return std::any_of(tools_.begin(), tools_.end(),
                       [id](const platform::OpenedProcess& tool) { return tool.id() == id; });
  }

  std::vector<platform::OpenedProcess> tools_;
};

struct Guard {
  std::optional<GuardedShell> shell;
  ShellTool last_started = ShellTool::none;
  PinnedTools tools;
};

// The stop of a recorder that runs on once the program has gone: "q" first, as
// "停止下载" sends it. The recorder may take kRecorderStopTime to read it, held up by a
// stalled stream; only then is it asked to end (SIGTERM, on which it also finishes its
// file, but which starts its read time-out again), and killed as a last resort when it
// has not ended that long after.
class RecorderStop {
 public:
  void next_step(GuardedShell& shell, PinnedTools& tools, Clock::time_point now) {
    if (stopped_at_ == kNotYet) {
      if (shell.input.is_open()) static_cast<void>(platform::write_once(shell.input.get(), stop_line()));
      stopped_at_ = now;
    } else if (terminated_at_ == kNotYet && longer_ago(stopped_at_, now, kRecorderStopTime)) {
      tools.ask_to_end();
      terminated_at_ = now;
    } else if (!killed_ && longer_ago(terminated_at_, now, kRecorderStopTime)) {
      tools.kill();
      killed_ = true;
    }
  }

 private:
  static text::ByteArray stop_line() { return console::text_to_shell_bytes(std::string(kStopLine) + "\r\n"); }

  Clock::time_point stopped_at_ = kNotYet;
  Clock::time_point terminated_at_ = kNotYet;
  bool killed_ = false;
};

std::optional<GuardedShell> shell_from(platform::GuardianMessage& message) {
  if (message.descriptors.size() != 3) return std::nullopt;
  GuardedShell shell{platform::OwnedDescriptor(message.descriptors[0]),
                     platform::OwnedDescriptor(message.descriptors[1]),
                     platform::OwnedDescriptor(message.descriptors[2]), 0};
  message.descriptors.clear();
  try {
    shell.process_id = std::stoi(message.bytes.substr(1));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return shell;
}

void take_message(Guard& guard, platform::GuardianMessage& message, Clock::time_point& look_until) {
  const char kind = message.bytes.front();
  if (kind == kShellMessage && !guard.shell) {
    guard.shell = shell_from(message);
  } else if (kind == kToolMessage && message.bytes.size() == 2) {
    const int tool = message.bytes[1] - '0';
    if (tool >= 0 && tool <= static_cast<int>(ShellTool::transcoder)) {
      guard.last_started = static_cast<ShellTool>(tool);
      if (guard.last_started != ShellTool::none) look_until = Clock::now() + kLookForToolFor;
    }
  }
  for (const int descriptor : message.descriptors) platform::close_descriptor(descriptor);
}

// While the program runs: takes its messages and pins each tool that the shell starts,
// looking for it briefly after the program has said that it is about to start one.
void listen_to_the_program(Guard& guard) {
  Clock::time_point look_until = Clock::time_point::min();
  for (;;) {
    const bool looking = guard.shell && Clock::now() < look_until;
    platform::ProgramNews news =
        platform::wait_for_program(looking ? std::optional(kLookForToolEvery) : std::nullopt);
    if (news.ended) return;
    if (news.message) take_message(guard, *news.message, look_until);
    if (guard.shell && Clock::now() < look_until && guard.tools.pin_new(*guard.shell)) {
      look_until = Clock::time_point::min();
    }
    static_cast<void>(guard.tools.any_running());
  }
}

// Once the program has gone: one pass after another until the shell and every tool that
// it started have ended. Each pass reads and throws away what they print, so that none
// of them blocks in a write; stops a recorder that runs; leaves a re-encode to finish;
// and closes the shell's input once no tool runs and no line is left for it, so that the
// shell ends.
void see_the_shell_to_its_end(Guard& guard) {
  GuardedShell& shell = *guard.shell;
  // The reads must never wait: the guard has more to do than read.
  static_cast<void>(platform::make_reads_nonblocking(shell.output.get()));
  std::optional<RecorderStop> recorder_stop;
  Clock::time_point idle_since = kNotYet;
  Clock::time_point all_ended_at = kNotYet;
  for (;;) {
    const bool output_open = platform::discard_waiting(shell.output.get());
    const Clock::time_point now = Clock::now();
    static_cast<void>(guard.tools.pin_new(shell));
    if (guard.tools.any_running()) {
      idle_since = kNotYet;
      if (guard.last_started == ShellTool::recorder) {
        if (!recorder_stop) recorder_stop.emplace();
        recorder_stop->next_step(shell, guard.tools, now);
      }
    } else if (shell.runs()) {
      // A recorder that the shell starts from a line still waiting gets a stop of its own.
      recorder_stop.reset();
      if (!shell.input.is_open() || platform::bytes_waiting(shell.input.get()) > 0) {
        idle_since = kNotYet;
      } else if (idle_since == kNotYet) {
        idle_since = now;
      } else if (longer_ago(idle_since, now, kIdleBeforeClosing)) {
        shell.input.close();
      }
    } else {
      shell.input.close();
      if (all_ended_at == kNotYet) all_ended_at = now;
      if (!output_open || longer_ago(all_ended_at, now, kLastOutput)) return;
    }
    std::this_thread::sleep_for(kPass);
  }
}

// The guardian's life: it listens until the program has ended, then looks after the
// shell that it was handed, if any.
void guard() {
  Guard guard;
  listen_to_the_program(guard);
  if (guard.shell) see_the_shell_to_its_end(guard);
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
