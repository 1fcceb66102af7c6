// The tool during a recording, for a picture of its main window: the tool as its entry
// routine runs it, with a driver inside that acts as a user would against a live room
// served from a loopback server. It types the room's address and presses "开始访问",
// waits until the capture has put the playlist's address into "视频地址", types a
// save path, presses "点击下载" and waits until the recorder's progress shows in the
// monitor box. Then it prints "ready WIDTHxHEIGHT+LEFT+TOP" (the main window's place on
// the screen) and waits for a line (or the end) on its standard input; after that it
// stops the recording and closes the window.
//
// Its folder must hold the real recorder (the build's kelvo.exe, which runs ffmpeg); the
// recording goes to a file in that folder. Exit code 0 when all went well, 2 when the
// driver could not do its part.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>

#include "capture/main_window.h"
#include "driven_tool.h"
#include "platform/gui/runtime.h"
#include "support/gui_inspection.h"
#include "support/live_stream.h"
#include "support/temporary_folder.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"

namespace {

namespace inspection = platform::inspection;
using namespace std::chrono_literals;
using platform::ControlProperty;
using test_support::wait_for;
using tool_test::driver_failed;

constexpr const char* kRoomPath = "/room/8848.html";

// The live room: a page whose script asks for the playlist, as a live site's player does.
std::string room_page(const std::string& playlist_url) {
  return "<html><head><meta charset=\"utf-8\"></head>"
         "<body style=\"margin:0;background:#1d1f2b;color:#f2f2f2;font-family:sans-serif\">"
         "<div style=\"padding:12px 16px;background:#e8455c;font-size:20px\">8848 号直播间</div>"
         "<div style=\"padding:12px 16px;font-size:15px;line-height:1.6\">主播正在直播：回环地址上的测试画面"
         "<br>观众 1,024 · 点赞 65,536</div>"
         "<script>fetch('" + playlist_url + "');</script></body></html>";
}

std::string read_caption(platform::WindowHandle main, const char* control) {
  return platform::read_control_property(main, control, ControlProperty::caption);
}

std::string monitor_text(platform::WindowHandle main) {
  return platform::read_control_property(main, capture::kMonitorBox, ControlProperty::text);
}

// How many progress lines the recorder has printed into the monitor box so far.
int progress_lines(platform::WindowHandle main) {
  const std::string text = monitor_text(main);
  int count = 0;
  for (std::size_t at = text.find("time="); at != std::string::npos; at = text.find("time=", at + 1)) ++count;
  return count;
}

// Everything from the visit to the end of the recording. The live stream, its server and
// its segments go when it returns: the window's handler ends the process without them.
void record_until_released(platform::WindowHandle main) {
  const test_support::TemporaryFolder segments("livecap-scene");
  if (segments.path().empty() || !test_support::make_live_segments(FFMPEG_PATH, segments.path())) {
    driver_failed("ffmpeg cut no segments");
  }
  test_support::LoopbackHttpServer server;
  const test_support::LiveStream stream(server, segments.path());
  test_support::HttpResponse page;
  page.body = room_page(stream.playlist_url());
  server.serve(kRoomPath, page);

  if (!inspection::type_text(main, capture::kAddressBox, server.url(kRoomPath)) ||
      !inspection::click(main, capture::kVisitButton)) {
    driver_failed("the address box or the visit button took no input");
  }
  if (!wait_for([&] { return read_caption(main, capture::kVideoAddressLabel) == stream.playlist_url(); }, 30s)) {
    driver_failed("the capture did not show the playlist's address");
  }
  if (!inspection::type_text(main, capture::kSavePathBox, text::gbk("直播录像.mp4")) ||
      !inspection::click(main, capture::kDownloadButton)) {
    driver_failed("the save path box or the download button took no input");
  }
  if (!wait_for([&] { return progress_lines(main) >= 4; }, 30s)) {
    driver_failed("the recorder printed no progress:\n" + monitor_text(main));
  }
  const std::optional<platform::Place> place = inspection::window_place(main);
  if (!place) driver_failed("the main window has no place on the screen");
  std::printf("ready %dx%d+%d+%d\n", place->width, place->height, place->left, place->top);
  std::fflush(stdout);
  std::string line;
  std::getline(std::cin, line);

  if (!inspection::click(main, capture::kDownloadButton)) driver_failed("the download button took no click to stop");
  if (!wait_for([&] { return monitor_text(main).find("[q] command received.") != std::string::npos; }, 30s)) {
    driver_failed("the recorder did not stop");
  }
}

void drive() {
  if (!wait_for([] { return inspection::is_window_visible(capture::main_window()); }, 20s)) {
    driver_failed("the main window did not show (a prompt comes first when kelvo.exe is missing)");
  }
  const platform::WindowHandle main = capture::main_window();
  record_until_released(main);
  platform::destroy_window(main);
}

}  // namespace

int main() { tool_test::run_driven_tool(drive); }
