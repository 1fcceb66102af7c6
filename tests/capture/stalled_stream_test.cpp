// The real recorder, through the launcher that the build puts into the program's folder,
// against a loopback live stream: one segment stalls halfway with its connection held
// open, as a stuck edge server or a dropped Wi-Fi leaves it, and the recording must
// survive every road from there. And a recorder that dies without finishing its file
// (killed, or stopped by a file-size limit, a full disk's stand-in) leaves a file that
// decodes up to its last seconds. Without ffmpeg the tests are skipped.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "capture/shell_tools.h"
#include "platform/files/paths.h"
#include "platform/process/list.h"
#include "running_tool.h"
#include "support/gui_session.h"
#include "support/live_stream.h"
#include "support/loopback_http_server.h"
#include "support/media_files.h"
#include "text/gbk_literal.h"
#include "tool_helpers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using platform::ControlProperty;
using test_support::wait_for;
using tool_test::download_caption;
using tool_test::press_download;

// The segment that stalls: a few seconds into the recording.
constexpr int kStalledSegment = 8;

bool recording() { return capture::running_tool() == capture::ShellTool::recorder; }

double seconds_since(Clock::time_point moment) {
  return std::chrono::duration<double>(Clock::now() - moment).count();
}

// Waits until the recorder is held up: its progress lines, which it prints between
// packets, have stopped for a few seconds.
bool recorder_is_held_up() {
  std::string seen = tool_test::monitor_text();
  Clock::time_point changed = Clock::now();
  return wait_for(
      [&] {
        std::string now = tool_test::monitor_text();
        if (now != seen) {
          seen = std::move(now);
          changed = Clock::now();
        }
        return Clock::now() - changed > 3s;
      },
      30s);
}

// The last time of the stream that the recorder reported as written, in seconds, from
// its progress lines ("time=00:00:07.48") in the monitor box after `from`.
double last_reported_time(std::size_t from) {
  const std::string shown = tool_test::monitor_text();
  const std::size_t at = shown.rfind("time=");
  if (at == std::string::npos || at < from) return 0;
  int hours = 0;
  int minutes = 0;
  double seconds = 0;
  if (std::sscanf(shown.c_str() + at, "time=%d:%d:%lf", &hours, &minutes, &seconds) != 3) return 0;
  return hours * 3600 + minutes * 60 + seconds;
}

class StalledStream : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::path_exists(platform::program_directory() + "/kelvo.exe")) GTEST_SKIP() << "ffmpeg is not installed";
    test_support::running_main_window();
    // Long enough for the recording to go on well after a stall that nobody stops.
    ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, folder_.path(), 90));
  }

  // Driver thread: 点击下载 on the stream into `file`, as a user would start it.
  void start_recording(const test_support::LiveStream& stream, const fs::path& file) {
    platform::write_control_property(capture::main_window(), capture::kVideoAddressLabel, ControlProperty::caption,
                                     stream.playlist_url());
    platform::write_control_property(capture::main_window(), capture::kSavePathBox, ControlProperty::text,
                                     file.string());
    ASSERT_EQ(download_caption(), text::gbk("点击下载"));
    press_download();
    ASSERT_TRUE(wait_for(recording, 30s)) << tool_test::monitor_text();
  }

  // The file decodes without an error and holds what the stream sent the recorder, but
  // for the segment that was still on its way in.
  static void expect_it_plays(const fs::path& file, int seconds_sent) {
    const std::string probed = test_support::probe_media(FFPROBE_PATH, file);
    EXPECT_NE(probed.find("codec_type=video"), std::string::npos) << probed;
    EXPECT_GE(test_support::media_duration(probed), seconds_sent - 2) << probed;
    EXPECT_EQ(test_support::decoding_errors(FFMPEG_PATH, file), "");
  }

  const tool_test::TemporaryFolder folder_;
};

TEST_F(StalledStream, EveryRoadFromAStallLeavesAFileThatPlays) {
  enum class Road { stop_pressed, stop_pressed_twice, nobody_stops };
  const struct {
    Road road;
    const char* name;
  } roads[] = {
      {Road::stop_pressed, "停止下载 during the stall"},
      // A user who saw nothing happen presses again: that press starts a recording, which
      // waits until the stop has ended and is then refused, as the file is there.
      {Road::stop_pressed_twice, "停止下载, then 点击下载 during the stall"},
      {Road::nobody_stops, "nobody stops"},
  };
  int n = 0;
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    test_support::LoopbackHttpServer server;
    const test_support::LiveStream stream(server, folder_.path(), "/stream.m3u8", kStalledSegment);
    const fs::path file = folder_.path() / ("recording " + std::to_string(++n) + ".mp4");
    test_support::drive([&] {
      start_recording(stream, file);
      ASSERT_TRUE(wait_for([&] { return stream.stall_has_begun(); }, 30s));
      ASSERT_TRUE(recorder_is_held_up()) << tool_test::monitor_text();
      if (road.road == Road::nobody_stops) {
        // The stalled read times out, the segment is skipped, and the recording goes on.
        ASSERT_TRUE(wait_for([&] { return stream.sent_after_the_stall(); }, 40s));
        const int sent_after = stream.segments_sent();
        ASSERT_TRUE(wait_for([&] { return stream.segments_sent() >= sent_after + 5; }, 20s));
        ASSERT_TRUE(recording());
      }

      const int sent = stream.segments_sent();
      const Clock::time_point pressed = Clock::now();
      press_download();
      EXPECT_EQ(download_caption(), text::gbk("点击下载"));
      if (road.road == Road::stop_pressed_twice) {
        press_download();
        EXPECT_EQ(download_caption(), text::gbk("停止下载"));
      }
      ASSERT_TRUE(wait_for([] { return !recording(); }, capture::kRecorderStopTime)) << tool_test::monitor_text();
      const double took = seconds_since(pressed);
      if (road.road == Road::stop_pressed_twice) {
        tool_test::answer_message_box(text::gbk("文件已存在，请更改保存路径"));
      }
      ASSERT_TRUE(tool_test::shell_has_caught_up(30s));
      EXPECT_TRUE(platform::inspection::open_message_boxes().empty()) << "the stop was told as not finished";
      EXPECT_EQ(download_caption(), text::gbk("点击下载"));
      EXPECT_FALSE(recording());
      expect_it_plays(file, sent);
      std::printf("%s: the recorder ended %.1f s after the press; %d s of the stream sent, %s\n", road.name, took, sent,
                  test_support::probe_media(FFPROBE_PATH, file).c_str());
    });
  }
}

// The recorder's own process: the shell's one child (the launcher has become ffmpeg).
pid_t recorder_process() {
  const std::vector<int> children = platform::child_process_ids(capture::shell_console().child_ends().process_id);
  return children.size() == 1 ? children.front() : 0;
}

TEST_F(StalledStream, ARecorderThatDiesLeavesAFileThatDecodesUpToItsLastSeconds) {
  const struct {
    const char* name;
    void (*end)(pid_t recorder, const fs::path& file);
  } deaths[] = {
      {"killed", [](pid_t recorder, const fs::path&) { kill(recorder, SIGKILL); }},
      {"stopped by a file-size limit",
       [](pid_t recorder, const fs::path& file) {
         const auto limit = static_cast<rlim_t>(fs::file_size(file) + 512 * 1024);
         const rlimit size_limit{limit, limit};
         ASSERT_EQ(prlimit(recorder, RLIMIT_FSIZE, &size_limit, nullptr), 0);
       }},
  };
  int n = 0;
  for (const auto& death : deaths) {
    SCOPED_TRACE(death.name);
    test_support::LoopbackHttpServer server;
    const test_support::LiveStream stream(server, folder_.path());
    const fs::path file = folder_.path() / ("dies " + std::to_string(++n) + ".mp4");
    test_support::drive([&] {
      const std::size_t shown_before = tool_test::monitor_text().size();
      start_recording(stream, file);
      ASSERT_TRUE(wait_for([&] { return fs::exists(file) && fs::file_size(file) > 256 * 1024; }, 30s));
      const pid_t recorder = recorder_process();
      ASSERT_NE(recorder, 0);
      death.end(recorder, file);
      ASSERT_TRUE(wait_for([] { return !recording(); }, 30s));
      ASSERT_TRUE(tool_test::shell_has_caught_up());
      // Lost at most: the fragment that was under way, and what the recorder wrote after
      // its last progress line.
      const double written = last_reported_time(shown_before);
      const double decoded = test_support::decoded_seconds(FFMPEG_PATH, file);
      EXPECT_GT(written, 2.0) << tool_test::monitor_text();
      EXPECT_GE(decoded, written - 1.5);
      std::printf("recorder %s: %.1f s decode of %.1f s written\n", death.name, decoded, written);
      // The caption does not follow a recorder that has ended by itself; a press puts it
      // back, and writes nothing.
      EXPECT_EQ(download_caption(), text::gbk("停止下载"));
      press_download();
      ASSERT_TRUE(tool_test::shell_has_caught_up());
      EXPECT_EQ(download_caption(), text::gbk("点击下载"));
    });
  }
}

}  // namespace
