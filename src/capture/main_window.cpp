#include "capture/main_window.h"

#include <atomic>
#include <memory>

#include "capture/app_shell.h"
#include "capture/av_sync.h"
#include "capture/command_lines.h"
#include "capture/file_exists.h"
#include "capture/output_monitor.h"
#include "capture/prompt_window.h"
#include "capture/recording.h"
#include "capture/save_path.h"
#include "capture/shell_guard.h"
#include "capture/shell_tools.h"
#include "capture/shell_writer.h"
#include "capture/stream_capture.h"
#include "platform/callbacks/exception_barrier.h"
#include "platform/event_loop/ui_thread.h"
#include "platform/files/paths.h"
#include "text/gbk_literal.h"

namespace capture {
namespace {

using namespace std::chrono_literals;

constexpr platform::Colour kBlack{0, 0, 0};
constexpr platform::Colour kWhite{255, 255, 255};

// At the program's end: how long the close waits for a recorder that it has stopped. An
// ordinary stop ends within a second or two; one held up by a stalled stream the
// shell's guard sees to its end once the program has gone.
constexpr auto kRecorderFinishAtClose = 10s;
// How long the shell writer may still be busy with the line before the stop.
constexpr auto kWriterSlack = 2s;

// A recording still running is stopped as "停止下载" stops it and given a few seconds to
// finish its file before the program ends. From here on nothing new starts: lines asked
// for before the close no longer count, and none asked for later goes out.
void stop_the_recording_before_the_end() {
  const auto stopped = std::make_shared<std::atomic<bool>>(false);
  close_shell_writer([stopped] {
    static_cast<void>(stop_recorder());
    *stopped = true;
  });
  static_cast<void>(
      platform::iterate_ui_until([&] { return stopped->load(); }, kRecorderFinishAtClose + kWriterSlack));
}

platform::WindowTemplate make_main_window() {
  using platform::ControlKind;
  platform::WindowTemplate window;
  window.name = kMainWindowName;
  window.place = {50, 50, 521, 661};
  window.menus = {
      {text::gbk("菜单栏"), {{text::gbk("声明"), on_disclaimer_selected}}},
      {text::gbk("辅助功能"), {{text::gbk("声音画面同步处理"), on_av_sync_selected}}},
  };
  window.controls = {
      {.kind = ControlKind::transparent_label, .name = "透明标签1", .text = text::gbk("直播地址："), .place = {8, 4, 56, 30}},
      {.kind = ControlKind::edit_line, .name = kAddressBox, .place = {64, 4, 273, 30}, .foreground = kBlack,
       .background = kWhite},
      {.kind = ControlKind::button, .name = kVisitButton, .text = text::gbk("开始访问"), .place = {339, 3, 80, 30},
       .on_clicked = on_visit_clicked},
      {.kind = ControlKind::button, .name = kParseButton, .text = text::gbk("点击解析"), .place = {424, 2, 80, 30},
       .on_clicked = on_parse_clicked},
      {.kind = ControlKind::transparent_label, .name = "透明标签3", .text = text::gbk("视频地址："), .place = {7, 39, 56, 30}},
      {.kind = ControlKind::transparent_label, .name = kVideoAddressLabel, .place = {64, 36, 352, 30},
       .on_double_clicked = on_address_double_clicked},
      {.kind = ControlKind::button, .name = kDownloadButton, .text = text::gbk("点击下载"), .place = {423, 36, 80, 30},
       .on_clicked = on_download_clicked},
      {.kind = ControlKind::transparent_label, .name = "透明标签2", .text = text::gbk("保存路径："), .place = {8, 69, 56, 30}},
      {.kind = ControlKind::edit_line, .name = kSavePathBox, .place = {64, 69, 352, 30}, .foreground = kBlack,
       .background = kWhite},
      {.kind = ControlKind::button, .name = kChangePathButton, .text = text::gbk("更改路径"), .place = {423, 69, 80, 30},
       .on_clicked = on_change_path_clicked},
      {.kind = ControlKind::edit_multiline, .name = kMonitorBox, .place = {0, 102, 512, 283}, .foreground = kWhite,
       .background = kBlack},
      {.kind = ControlKind::web_browser, .name = kBrowser, .place = {4, 389, 509, 216},
       .on_load_begin = on_resource_load_begin, .on_load_end = on_resource_loaded},
  };
  window.on_created = on_main_window_created;
  window.on_destroying = on_main_window_destroying;
  return window;
}

}  // namespace

const platform::WindowTemplate& main_window_template() {
  static const platform::WindowTemplate window = make_main_window();
  return window;
}

platform::WindowHandle main_window() { return platform::get_window_handle(kMainWindowName); }

void on_main_window_created() {
  // A shell that does not start is not reported: the monitor box then stays empty.
  if (shell_console().start("/bin/sh")) guard_shell(shell_console());
  platform::start_thread(monitor_console_output, &monitor_thread_handle());
  if (file_exists(program_file(platform::program_directory(), kRecorderFileName))) return;
  show_prompt(text::gbk("软件被损坏，请联系我们  \r\n"));
}

void on_main_window_destroying() {
  // The process ends here whatever the steps before did: a loop that returned instead
  // would run the exit routines while other threads still use what they free.
  platform::ran_without_exception(stop_the_recording_before_the_end);
  // What still runs (a re-encode, a recorder that takes longer) the shell's guard looks
  // after once the program has gone, and it reads the shell's output from then on.
  platform::end_process_now(0);
}

}  // namespace capture
