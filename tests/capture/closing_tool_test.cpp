// The end of the program with the real recorder and transcoder in its folder. Closing
// the main window: with nothing running the program ends at once; during a recording it
// first stops the recorder, whose file then plays, and touches no widget that it has
// hidden; during a re-encode it ends at once and the re-encode finishes after it, looked
// after by the shell's guard. Ending otherwise during a recording (killed, asked to
// end, its X server gone): within a few seconds the recording is stopped and its file
// plays; during a stall of the stream, within the recorder's read time-outs; and so does
// a recording whose shell has died before the program ended. Afterwards
// nothing that the program started runs on. Without ffmpeg or HandBrakeCLI the tests are
// skipped.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "support/live_stream.h"
#include "support/loopback_http_server.h"
#include "support/media_files.h"
#include "support/own_x_server.h"
#include "support/program_under_test.h"
#include "support/temporary_folder.h"
#include "support/wait_for.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ProgramUnderTest;
using test_support::wait_for;

class ClosingTheTool : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ProgramUnderTest::adopt_orphans(); }

  void SetUp() override {
    if (!fs::exists(RECORDER_PATH) || !fs::exists(HANDBRAKE_PATH) || !fs::exists(FFPROBE_PATH)) {
      GTEST_SKIP() << "ffmpeg or HandBrakeCLI is not installed";
    }
    ASSERT_TRUE(program_.link_into_folder(RECORDER_PATH, "kelvo.exe"));
    ASSERT_TRUE(program_.link_into_folder(HANDBRAKE_PATH, "kelvoh.exe"));
  }

  // Waits until nothing that the program started runs any more: the shell, the reader
  // of its output, the tools, the browser's processes.
  static bool everything_has_ended(std::chrono::milliseconds limit) {
    return wait_for([] { return ProgramUnderTest::adopted_running().empty(); }, limit);
  }

  struct Recording {
    pid_t shell = 0;
    pid_t recorder = 0;
    fs::path file;
  };

  // Starts a recording of the loopback live stream that goes on, lets it record for a
  // while, ends the program with `end_it`, and checks what a user would: within 8 s no
  // recorder and no shell of the run is left, the file decodes whole and holds at least
  // as long as it recorded, and then nothing that the program started runs on.
  void end_during_a_recording(const std::function<void()>& end_it, const std::vector<std::string>& environment = {}) {
    const test_support::TemporaryFolder segments("livecap-segments");
    ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, segments.path()));
    test_support::LoopbackHttpServer server;
    const test_support::LiveStream stream(server, segments.path());
    const Recording recording = start_recording(stream, environment);
    ASSERT_NE(recording.recorder, 0);
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(wait_for([&] { return fs::file_size(recording.file) > 256 * 1024; }, 30s));
    const double recorded_for = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    end_it();
    EXPECT_TRUE(wait_for([&] { return !ProgramUnderTest::process_runs(recording.recorder); }, 8s));
    expect_the_end(recording);
    const std::string probed = test_support::probe_media(FFPROBE_PATH, recording.file);
    EXPECT_NE(probed.find("codec_type=video"), std::string::npos) << probed;
    EXPECT_GE(test_support::media_duration(probed), recorded_for) << probed;
    EXPECT_EQ(test_support::decoding_errors(FFMPEG_PATH, recording.file), "");
  }

  // Starts the program on a recording of `stream` into "recording.mp4" in its folder and
  // waits until the recorder has written the beginning of the file.
  Recording start_recording(const test_support::LiveStream& stream, const std::vector<std::string>& environment = {}) {
    Recording recording{0, 0, program_.folder() / "recording.mp4"};
    EXPECT_TRUE(program_.start({"keep-recording", stream.playlist_url()}, environment));
    EXPECT_TRUE(wait_for(
        [&] {
          const std::vector<pid_t> shells = program_.children_named("sh");
          if (shells.size() != 1) return false;
          recording.shell = shells.front();
          // The recorder's launcher has become ffmpeg.
          const std::vector<pid_t> recorders = ProgramUnderTest::children_of(recording.shell, "ffmpeg");
          recording.recorder = recorders.empty() ? 0 : recorders.front();
          return recording.recorder != 0;
        },
        30s));
    EXPECT_TRUE(wait_for([&] { return fs::exists(recording.file) && fs::file_size(recording.file) > 0; }, 30s));
    return recording;
  }

  // No shell of the run is left, the program has ended, and then nothing that it started
  // runs on.
  void expect_the_end(const Recording& recording) {
    EXPECT_TRUE(wait_for([&] { return !ProgramUnderTest::process_runs(recording.shell); }, 8s));
    static_cast<void>(program_.wait_for_exit(10s));
    EXPECT_TRUE(everything_has_ended(10s));
  }

  ProgramUnderTest program_{CLOSING_TOOL_PATH, std::nullopt};
};

TEST_F(ClosingTheTool, WithNothingRunningTheProgramEndsAndLeavesNothing) {
  ASSERT_TRUE(program_.start({"idle"}));
  EXPECT_EQ(program_.wait_for_exit(30s), 0);
  EXPECT_TRUE(everything_has_ended(10s));
}

TEST_F(ClosingTheTool, DuringARecordingTheRecorderIsStoppedAndItsFilePlays) {
  const test_support::TemporaryFolder segments("livecap-segments");
  ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, segments.path()));
  test_support::LoopbackHttpServer server;
  const test_support::LiveStream stream(server, segments.path());
  // The monitor keeps reading while the window goes; a critical of the toolkit about
  // a widget of the hidden window would end the program here.
  program_.capture_error_output();
  ASSERT_TRUE(program_.start({"record", stream.playlist_url()}, {"G_DEBUG=fatal-criticals"}));
  EXPECT_EQ(program_.wait_for_exit(30s), 0) << program_.error_output();
  EXPECT_EQ(program_.error_output().find("CRITICAL"), std::string::npos) << program_.error_output();
  // Stopped before the program ended, not left to record unseen.
  EXPECT_TRUE(everything_has_ended(10s));
  const std::string probed = test_support::probe_media(FFPROBE_PATH, program_.folder() / "recording.mp4");
  EXPECT_NE(probed.find("codec_type=video"), std::string::npos) << probed;
  EXPECT_GT(test_support::media_duration(probed), 0.5) << probed;
}

TEST_F(ClosingTheTool, WhenMemoryRunsOutInTheCloseTheProgramStillEndsAndTheRecordingWithIt) {
  const test_support::TemporaryFolder segments("livecap-segments");
  ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, segments.path()));
  test_support::LoopbackHttpServer server;
  const test_support::LiveStream stream(server, segments.path());
  ASSERT_TRUE(program_.start({"record-short-of-memory", stream.playlist_url()}));
  // The close cannot stop the recording itself, but the program ends as a close ends it,
  // and the shell's guard stops the recording.
  EXPECT_EQ(program_.wait_for_exit(30s), 0);
  EXPECT_TRUE(everything_has_ended(20s));
  const std::string probed = test_support::probe_media(FFPROBE_PATH, program_.folder() / "recording.mp4");
  EXPECT_GT(test_support::media_duration(probed), 0.5) << probed;
  EXPECT_EQ(test_support::decoding_errors(FFMPEG_PATH, program_.folder() / "recording.mp4"), "");
}

TEST_F(ClosingTheTool, DuringAReencodeTheReencodeFinishesAfterTheProgram) {
  const test_support::TemporaryFolder media("livecap-media");
  const fs::path input = media.path() / "input.mp4";
  ASSERT_TRUE(test_support::make_test_video(FFMPEG_PATH, input, 20));
  ASSERT_TRUE(program_.start({"reencode", input.string()}));
  EXPECT_EQ(program_.wait_for_exit(30s), 0);
  EXPECT_FALSE(ProgramUnderTest::adopted_named("livecap-guard").empty()) << "the guard looks after the re-encode";
  EXPECT_TRUE(everything_has_ended(120s)) << "the shell and the guard end once the re-encode has";
  const std::string probed = test_support::probe_media(FFPROBE_PATH, media.path() / "input_声画同步.mp4");
  EXPECT_NE(probed.find("codec_type=video\nwidth=720"), std::string::npos) << probed;
  EXPECT_GT(test_support::media_duration(probed), 5.0) << probed;
}

TEST_F(ClosingTheTool, KilledDuringARecordingTheRecordingEndsAndItsFilePlays) {
  end_during_a_recording([&] { kill(program_.pid(), SIGKILL); });
}

TEST_F(ClosingTheTool, AskedToEndDuringARecordingTheRecordingEndsAndItsFilePlays) {
  end_during_a_recording([&] { kill(program_.pid(), SIGTERM); });
}

TEST_F(ClosingTheTool, KilledDuringAStallTheRecordingEndsWithinTheReadTimeOutsAndItsFilePlays) {
  const test_support::TemporaryFolder segments("livecap-segments");
  ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, segments.path()));
  test_support::LoopbackHttpServer server;
  const test_support::LiveStream stream(server, segments.path(), "/stream.m3u8", 8);
  const Recording recording = start_recording(stream);
  ASSERT_NE(recording.recorder, 0);
  ASSERT_TRUE(wait_for([&] { return stream.stall_has_begun(); }, 30s));
  const int sent = stream.segments_sent();

  kill(program_.pid(), SIGKILL);
  const auto killed = std::chrono::steady_clock::now();
  // The recorder reads the guard's "q" once its read of the stalled segment has timed out.
  ASSERT_TRUE(wait_for([&] { return !ProgramUnderTest::process_runs(recording.recorder); }, 35s));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
  expect_the_end(recording);
  const std::string probed = test_support::probe_media(FFPROBE_PATH, recording.file);
  EXPECT_GE(test_support::media_duration(probed), sent - 1) << probed;
  EXPECT_EQ(test_support::decoding_errors(FFMPEG_PATH, recording.file), "");
  std::printf("killed during a stall: the recorder ended %.1f s later; %d s of the stream sent, %s", took, sent,
              probed.c_str());
}

TEST_F(ClosingTheTool, ARecorderWhoseShellHasDiedIsStillStoppedWhenTheProgramEnds) {
  const test_support::TemporaryFolder segments("livecap-segments");
  ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, segments.path()));
  test_support::LoopbackHttpServer server;
  const test_support::LiveStream stream(server, segments.path());
  const Recording recording = start_recording(stream);
  ASSERT_NE(recording.recorder, 0);
  ASSERT_TRUE(wait_for([&] { return fs::file_size(recording.file) > 64 * 1024; }, 30s));
  kill(recording.shell, SIGKILL);
  ASSERT_TRUE(wait_for([&] { return !ProgramUnderTest::process_runs(recording.shell); }));
  ASSERT_TRUE(ProgramUnderTest::process_runs(recording.recorder));

  kill(program_.pid(), SIGKILL);
  EXPECT_TRUE(wait_for([&] { return !ProgramUnderTest::process_runs(recording.recorder); }, 8s));
  expect_the_end(recording);
  const std::string probed = test_support::probe_media(FFPROBE_PATH, recording.file);
  EXPECT_GT(test_support::media_duration(probed), 0.5) << probed;
  EXPECT_EQ(test_support::decoding_errors(FFMPEG_PATH, recording.file), "");
}

TEST_F(ClosingTheTool, WithItsDisplayGoneDuringARecordingTheRecordingEndsAndItsFilePlays) {
  test_support::OwnXServer display;
  ASSERT_FALSE(display.display().empty()) << "Xvfb did not start";
  end_during_a_recording([&] { display.kill_now(); }, {"DISPLAY=" + display.display()});
}

}  // namespace
