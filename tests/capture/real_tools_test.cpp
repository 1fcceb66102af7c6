// The main road with the real tools: ffmpeg as the recorder records a live HLS stream
// served from a loopback server until "停止下载", and HandBrakeCLI as the transcoder
// re-encodes the recording through the menu item. This test program's folder holds
// kelvo.exe and kelvoh.exe as links to them; without the tools the test is skipped. A
// playlist whose name GBK cannot hold is recorded from the address cut out of its page.

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/main_window.h"
#include "platform/encoding/charset.h"
#include "platform/files/paths.h"
#include "running_tool.h"
#include "support/file_chooser_driver.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/live_stream.h"
#include "support/loopback_http_server.h"
#include "support/media_files.h"
#include "text/gbk_literal.h"
#include "tool_helpers.h"

namespace {

namespace fs = std::filesystem;
namespace inspection = platform::inspection;
using namespace std::chrono_literals;
using platform::ControlProperty;
using test_support::wait_for;

class RealTools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!platform::path_exists(platform::program_directory() + "/kelvo.exe") ||
        !platform::path_exists(platform::program_directory() + "/kelvoh.exe")) {
      GTEST_SKIP() << "ffmpeg or HandBrakeCLI is not installed";
    }
    main_ = test_support::running_main_window();
    fs::create_directories(folder_.path() / "hls");
    ASSERT_TRUE(test_support::make_live_segments(FFMPEG_PATH, folder_.path() / "hls"));
    ASSERT_NE(server_.port(), 0);
  }

  // Driver thread: the save path typed, then 点击下载 until the recording has grown, then
  // 停止下载; the recorder takes the "q" (a line written before it arrives would go to
  // the recorder too), ends and closes its file, which then plays.
  void record_until_stopped(const fs::path& recording) {
    platform::write_control_property(main_, capture::kSavePathBox, ControlProperty::text, "");
    ASSERT_TRUE(inspection::type_text(main_, capture::kSavePathBox, platform::utf8_to_gbk(recording.string())));
    ASSERT_TRUE(wait_for([&] {
      return platform::read_control_property(main_, capture::kSavePathBox, ControlProperty::text) ==
             platform::utf8_to_gbk(recording.string());
    }));
    ASSERT_TRUE(inspection::click(main_, capture::kDownloadButton));
    ASSERT_TRUE(wait_for([&] { return fs::exists(recording) && fs::file_size(recording) > 16 * 1024; }, 30s))
        << tool_test::monitor_text();
    ASSERT_TRUE(inspection::click(main_, capture::kDownloadButton));
    ASSERT_TRUE(tool_test::wait_for_monitor("[q] command received.", 30s)) << tool_test::monitor_text();
    ASSERT_TRUE(tool_test::shell_has_caught_up(30s)) << tool_test::monitor_text();
    EXPECT_EQ(platform::read_control_property(main_, capture::kDownloadButton, ControlProperty::caption),
              text::gbk("点击下载"));
    const std::string recorded = test_support::probe_media(FFPROBE_PATH, recording);
    EXPECT_NE(recorded.find("codec_type=video"), std::string::npos) << recorded;
    EXPECT_GT(test_support::media_duration(recorded), 1.0) << recorded;
  }

  [[nodiscard]] fs::path segments() const { return folder_.path() / "hls"; }

  platform::WindowHandle main_;
  const tool_test::TemporaryFolder folder_;
  test_support::LoopbackHttpServer server_;
};

TEST_F(RealTools, RecordsALiveStreamUntilStoppedAndReencodesTheRecording) {
  const test_support::LiveStream stream(server_, segments());
  const fs::path recording = folder_.path() / "录像 测试.mp4";
  const fs::path synced = folder_.path() / "录像 测试_声画同步.mp4";

  test_support::drive([&] {
    // The address as the browser's capture would put it there.
    platform::write_control_property(main_, capture::kVideoAddressLabel, ControlProperty::caption,
                                     stream.playlist_url());
    record_until_stopped(recording);

    ASSERT_TRUE(inspection::select_menu_item(main_, text::gbk("辅助功能"), text::gbk("声音画面同步处理")));
    const auto chooser = test_support::wait_for_file_chooser();
    ASSERT_TRUE(chooser.has_value());
    ASSERT_TRUE(test_support::answer_file_chooser(chooser->id, recording.string()));
    ASSERT_TRUE(tool_test::wait_for_monitor("HandBrake has exited.", 60s)) << tool_test::monitor_text();
    ASSERT_TRUE(tool_test::shell_has_caught_up(30s));
    const std::string reencoded = test_support::probe_media(FFPROBE_PATH, synced);
    EXPECT_NE(reencoded.find("codec_type=video\nwidth=720"), std::string::npos) << reencoded;
    EXPECT_NE(reencoded.find("codec_type=audio"), std::string::npos) << reencoded;
    EXPECT_GT(test_support::media_duration(reencoded), 1.0) << reencoded;
  });
}

TEST_F(RealTools, AnAddressCutOutOfThePageRecordsThoughGbkCannotHoldItsName) {
  // Served where a request for ".../live/jörg.m3u8" goes; the page names it as its author
  // wrote it, with the "ö" itself.
  const test_support::LiveStream stream(server_, segments(), "/live/j%C3%B6rg.m3u8");
  test_support::HttpResponse page;
  page.body = "<html><body><p>" + server_.url("/live/jörg.m3u8") + "</p><script>fetch('/ready');</script></body></html>";
  server_.serve("/room.html", page);

  test_support::drive([&] {
    platform::write_control_property(main_, capture::kAddressBox, ControlProperty::text, "");
    ASSERT_TRUE(inspection::type_text(main_, capture::kAddressBox, server_.url("/room.html")));
    ASSERT_TRUE(inspection::click(main_, capture::kVisitButton));
    ASSERT_TRUE(wait_for([&] { return server_.request_count("/ready") > 0; }, 20s));
    ASSERT_TRUE(inspection::click(main_, capture::kParseButton));
    ASSERT_TRUE(wait_for([&] {
      return platform::read_control_property(main_, capture::kVideoAddressLabel, ControlProperty::caption) ==
             stream.playlist_url();
    })) << platform::read_control_property(main_, capture::kVideoAddressLabel, ControlProperty::caption);
    record_until_stopped(folder_.path() / "room.mp4");
  });
}

}  // namespace
