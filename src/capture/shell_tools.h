#pragma once
// What the hidden shell runs: the recorder, the transcoder, or nothing. The shell runs
// one program at a time and waits for it; a line written meanwhile goes to that program.
// The start and the stop of a tool are written by the shell writer's thread only
// (shell_writer.h); which tool runs may be asked on any thread.

#include <chrono>
#include <optional>
#include <string_view>

#include "recorder/live_recorder.h"
#include "text/text.h"

namespace capture {

enum class ShellTool { none, recorder, transcoder };

// The tool that the shell runs now: the one started last, while the shell has a process
// of its own.
[[nodiscard]] ShellTool running_tool();

// The message box text for a tool that must end before another may start (GBK).
[[nodiscard]] text::Text busy_message(ShellTool tool);

// The message box text for a line that cannot go in because the shell has ended (GBK).
[[nodiscard]] text::Text shell_gone_message();

// Writes a tool's command line unless a tool runs already or the shell has ended, and
// then waits, a few seconds at most, until the shell has started the tool or has gone
// back to reading its input, so that a line written next reaches the tool rather than
// the shell. The message box text of a refusal (GBK); none when the line went in.
// Writer thread.
[[nodiscard]] std::optional<text::Text> start_tool(ShellTool tool, std::string_view line);

// How long the recorder may take to end once it has been sent "q". It reads its keys
// only between packets, and on a stalled stream a read ends only on the recorder's read
// time-out, after two of them at worst; then it writes the end of its file.
inline constexpr std::chrono::seconds kRecorderStopTime = 2 * recorder::kReadTimeout + std::chrono::seconds(5);

// When the recorder runs, writes the stop line "q" and waits, kRecorderStopTime at most,
// until the recorder has ended and closed its file; with no recorder running it writes
// nothing. False when the recorder still runs after that time (a recorder without a read
// time-out, held up by a stalled stream). Writer thread.
[[nodiscard]] bool stop_recorder();

}  // namespace capture
