// Closing the main window with the real recorder and transcoder in the program's folder:
// with nothing running the program ends at once; during a recording it first stops the
// recorder, whose file then plays; during a re-encode it ends at once and the re-encode
// finishes after it, its output read by a reader of its own. Afterwards nothing that the
// program started runs on. Without ffmpeg or HandBrakeCLI the tests are skipped.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/live_stream.h"
#include "support/loopback_http_server.h"
#include "support/media_files.h"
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
    if (!fs::exists(FFMPEG_PATH) || !fs::exists(HANDBRAKE_PATH) || !fs::exists(FFPROBE_PATH)) {
      GTEST_SKIP() << "ffmpeg or HandBrakeCLI is not installed";
    }
    ASSERT_TRUE(program_.link_into_folder(FFMPEG_PATH, "kelvo.exe"));
    ASSERT_TRUE(program_.link_into_folder(HANDBRAKE_PATH, "kelvoh.exe"));
  }

  // Waits until nothing that the program started runs any more: the shell, the reader
  // of its output, the tools, the browser's processes.
  static bool everything_has_ended(std::chrono::milliseconds limit) {
    return wait_for([] { return ProgramUnderTest::adopted_running().empty(); }, limit);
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
  ASSERT_TRUE(program_.start({"record", stream.playlist_url()}));
  EXPECT_EQ(program_.wait_for_exit(30s), 0);
  // Stopped before the program ended, not left to record unseen.
  EXPECT_TRUE(everything_has_ended(10s));
  const std::string probed = test_support::probe_media(FFPROBE_PATH, program_.folder() / "recording.mp4");
  EXPECT_NE(probed.find("codec_type=video"), std::string::npos) << probed;
  EXPECT_GT(test_support::media_duration(probed), 0.5) << probed;
}

TEST_F(ClosingTheTool, DuringAReencodeTheReencodeFinishesAfterTheProgram) {
  const test_support::TemporaryFolder media("livecap-media");
  const fs::path input = media.path() / "input.mp4";
  ASSERT_TRUE(test_support::make_test_video(FFMPEG_PATH, input, 20));
  ASSERT_TRUE(program_.start({"reencode", input.string()}));
  EXPECT_EQ(program_.wait_for_exit(30s), 0);
  EXPECT_FALSE(ProgramUnderTest::adopted_named("cat").empty()) << "a reader takes the shell's output over";
  EXPECT_TRUE(everything_has_ended(120s)) << "the shell and the reader end once the re-encode has";
  const std::string probed = test_support::probe_media(FFPROBE_PATH, media.path() / "input_声画同步.mp4");
  EXPECT_NE(probed.find("codec_type=video\nwidth=720"), std::string::npos) << probed;
  EXPECT_GT(test_support::media_duration(probed), 5.0) << probed;
}

}  // namespace
