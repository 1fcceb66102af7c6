#pragma once
// What the hidden shell runs: the recorder, the transcoder, or nothing. The shell runs
// one program at a time and waits for it; a line written meanwhile goes to that program.
// The start and the stop of a tool are written by the shell writer's thread only
// (shell_writer.h); which tool runs may be asked on any thread.

#include <chrono>
#include <string_view>

#include "text/text.h"

namespace capture {

enum class ShellTool { none, recorder, transcoder };

// The tool that the shell runs now: the one started last, while the shell has a process
// of its own.
[[nodiscard]] ShellTool running_tool();

// The message box text for a tool that must end before another line may go in (GBK).
[[nodiscard]] text::Text busy_message(ShellTool tool);

// The text for a line that could not be written because the shell has ended (GBK).
[[nodiscard]] text::Text shell_gone_message();

enum class ToolStart {
  started,        // the shell runs the tool now
  ended_at_once,  // the shell took the line, but no tool runs (it failed or ended at once)
  not_written,    // the shell has ended, or the line could not be written
};

// Writes a tool's command line and waits, a few seconds at most, until the shell has
// started the tool or has gone back to reading its input, so that a line written next
// reaches the tool rather than the shell. Writer thread.
[[nodiscard]] ToolStart start_tool(ShellTool tool, std::string_view line);

// How long the recorder may take to write the end of its file once it has read "q".
inline constexpr std::chrono::seconds kRecorderFinishTime{10};

// When the recorder runs, writes the stop line "q" and waits, kRecorderFinishTime at
// most, until the recorder has ended and closed its file. False when no recorder ran.
// Writer thread.
bool stop_recorder();

}  // namespace capture
