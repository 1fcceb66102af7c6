// What the launcher hands to ffmpeg: the live recorder's settings around the recorder's
// own form of command line, and any other command line as it is.

#include "recorder/live_recorder.h"

#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

Arguments live(const std::string& input, const std::string& output) {
  return {"-rw_timeout", "15000000", "-i", input, "-movflags", "+frag_keyframe+empty_moov+default_base_moof",
          "-frag_duration", "1000000", "-flush_packets", "1", output};
}

TEST(LiveRecorder, TheRecordersFormGetsAReadTimeOutAndFragmentedOutput) {
  const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"http://127.0.0.1:8080/live/room.m3u8?token=a b&x=\"1\"", "/home/a/录像 \"直播\" 'q'.mp4"},
      {"http://直播.example/流.m3u8", "相对路径/录像.flv"},
      {"-i", "-y"},  // values that look like switches stay values in their places
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(recorder::live_recorder_arguments({"-i", c.input, c.output}), live(c.input, c.output)) << c.input;
  }
}

TEST(LiveRecorder, AnyOtherCommandLineGoesToFfmpegAsItIs) {
  const Arguments cases[] = {
      {},
      {"-version"},
      {"-i", "http://h/a.m3u8"},
      {"-i", "http://h/a.m3u8", "a.mp4", "b.mp4"},
      {"-y", "http://h/a.m3u8", "a.mp4"},
      {"-I", "http://h/a.m3u8", "a.mp4"},
  };
  for (const Arguments& arguments : cases) EXPECT_EQ(recorder::live_recorder_arguments(arguments), arguments);
}

}  // namespace
