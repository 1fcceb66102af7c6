#pragma once
// The recorder that the build puts into the program's folder as kelvo.exe: a launcher
// that replaces itself with ffmpeg, set up as a live recorder must be.
//
// A live stream can stall in the middle of a segment, with the server holding the
// connection open. ffmpeg reads its keys ("q") only between packets, so without a time-out
// on its reads it waits for ever and no "q" stops it. And an MP4 file whose recorder
// does not get to write its end (killed, a full disk, a power cut) does not open at all:
// its one index is written last. So for the recorder's own form of command line,
// `-i IN OUT`, the launcher adds
//   - a read time-out on the input: a stalled read ends, "q" is read, and a stall that
//     nobody stops is skipped and the recording goes on after it;
//   - fragmented MP4 output: a fragment of about a second, with its own index, written
//     out as soon as it is cut, so that the file plays up to its last seconds whatever
//     ends the recorder.
// Any other command line goes to ffmpeg as it is.

#include <chrono>
#include <string>
#include <vector>

namespace recorder {

// How long one read of the stream may wait for data. A stalled read can wait out two of
// them, as the recorder asks again on the connection that stalled; a signal that
// arrives during the wait starts it again.
inline constexpr std::chrono::seconds kReadTimeout{15};

// The arguments for ffmpeg (after its name) for the launcher's arguments (after its
// own name).
[[nodiscard]] std::vector<std::string> live_recorder_arguments(const std::vector<std::string>& arguments);

}  // namespace recorder
