#pragma once
// Starting and stopping a recording with the download button. The caption decides what
// a press does: "点击下载" means that it starts a recording, any other caption that it
// stops one. A press reads what it needs at once and hands the work to the shell writer
// (shell_writer.h), which writes at most one line into the hidden shell: the recorder's
// command line, or the stop line "q" on which the recorder ends and closes its file.

#include <cstdint>
#include <optional>

#include "text/text.h"

namespace capture {

// What a press that starts a recording read from the window.
struct RecordingRequest {
  text::Text video_address;
  // None when the box holds a character that GBK cannot hold: any text in its place
  // would name another file.
  std::optional<text::Text> save_path;
  std::uint64_t press = 0;  // which press of the button asked for it
};

// The download button's clicked handler (UI thread): hands the start or the stop to the
// shell writer, then flips the caption at once.
void on_download_clicked();

// Writer: records the video address into the save path. A start that writes no line (an
// address shorter than 17 bytes, a save path that the system's texts cannot hold, a
// value that cannot go into a command line, a file already at the save path, a tool
// still running, a shell that has ended) gets a message box. Unless the button was
// pressed again since, the caption then goes back to "点击下载", or to "停止下载" while a
// recorder started earlier still runs, so that the next press stops it.
void start_download(const RecordingRequest& request);

// Writer: writes the stop line "q" when the recorder runs, and waits for it to finish its
// file, as long as its reads of a stalled stream may hold it up; with no recorder
// running it writes nothing. A recorder that has not ended by then is still recording:
// a message box says so, and the caption goes back to "停止下载" (unless the button was
// pressed again since), so that the next press sends "q" again. `press` is the press of
// the button that asked for the stop.
void stop_download(std::uint64_t press);

}  // namespace capture
