#include "capture/shell_tools.h"

#include <atomic>
#include <optional>

#include "capture/app_shell.h"
#include "capture/command_lines.h"
#include "capture/shell_guard.h"
#include "platform/gui/runtime.h"
#include "text/gbk_literal.h"

namespace capture {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The shell runs one tool at a time, so the one started last is the one that runs.
std::atomic<ShellTool> last_started{ShellTool::none};

constexpr int kPollMs = 10;
// How long the shell may take to read a line at all, on a machine under load.
constexpr auto kLongestRead = 10s;
// How long a read line may stay without a process before the tool counts as ended at
// once: the shell starts it straight after reading it.
constexpr auto kLongestLaunch = 1s;

}  // namespace

ShellTool running_tool() {
  return shell_console().has_child_processes() ? last_started.load() : ShellTool::none;
}

text::Text busy_message(ShellTool tool) {
  return tool == ShellTool::transcoder ? text::gbk("正在进行声音画面同步处理，请等它结束后再试")
                                       : text::gbk("正在录制，请先点击“停止下载”结束录制");
}

text::Text shell_gone_message() { return text::gbk("后台命令行已退出，无法执行，请重新启动本工具"); }

std::optional<text::Text> start_tool(ShellTool tool, std::string_view line) {
  if (const ShellTool running = running_tool(); running != ShellTool::none) return busy_message(running);
  console::ConsoleProcess& shell = shell_console();
  // Set before the line goes out, so that whoever sees the shell's new process takes it
  // for this tool, the guard included.
  last_started = tool;
  tell_shell_guard(tool);
  if (!shell.is_running() || !shell.write_line(line)) return shell_gone_message();

  // Then the shell runs the tool, or has read the line and runs nothing: the tool failed
  // or ended at once, which its own output in the monitor box tells.
  const Clock::time_point give_up = Clock::now() + kLongestRead;
  std::optional<Clock::time_point> read_at;
  for (;;) {
    if (shell.has_child_processes()) return std::nullopt;
    if (!shell.is_running()) return shell_gone_message();
    const Clock::time_point now = Clock::now();
    if (shell.unread_input() != 0) {
      read_at.reset();
    } else if (!read_at) {
      read_at = now;
    } else if (now - *read_at > kLongestLaunch) {
      return std::nullopt;
    }
    if (now > give_up) return std::nullopt;
    platform::sleep_ms(kPollMs);
  }
}

bool stop_recorder() {
  if (running_tool() != ShellTool::recorder || !shell_console().write_line(kStopLine)) return true;
  const Clock::time_point give_up = Clock::now() + kRecorderStopTime;
  while (running_tool() == ShellTool::recorder) {
    if (Clock::now() >= give_up) return false;
    platform::sleep_ms(kPollMs);
  }
  return true;
}

}  // namespace capture
