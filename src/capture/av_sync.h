#pragma once
// The menu item "声音画面同步处理": the transcoder re-encodes a chosen MP4 file into a
// file beside it whose name carries "_声画同步" before its ".mp4", so that sound and
// picture run in step again. Its progress shows only in the monitor box.

#include "text/text.h"

namespace capture {

// The menu item's selected handler (UI thread): starts the worker and returns.
void on_av_sync_selected();

// Worker: while the hidden shell runs a tool, says that it must end first; otherwise
// asks for the file in an open dialog and hands the transcoder's command line to the
// shell writer. A cancel writes nothing; a path whose output name would be the input
// itself (no lower-case ".mp4" in it), or that cannot go into a command line, gets a
// message box and no line.
void run_av_sync();

// Writer: writes the transcoder's line, which writes `output`, unless a file is there
// already (the transcoder would replace it without asking), a tool runs by now or the
// shell has ended, which a message box then says.
void write_av_sync_line(const text::Text& line, const text::Text& output);

}  // namespace capture
