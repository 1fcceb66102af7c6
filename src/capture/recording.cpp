#include "capture/recording.h"

#include "capture/command_lines.h"
#include "capture/file_exists.h"
#include "capture/main_window.h"
#include "capture/notice.h"
#include "capture/shell_tools.h"
#include "capture/shell_writer.h"
#include "platform/event_loop/ui_thread.h"
#include "platform/files/paths.h"
#include "platform/gui/runtime.h"
#include "text/gbk_literal.h"
#include "text/text_cut.h"

namespace capture {
namespace {

using platform::ControlProperty;

// Bytes; a shorter text cannot be the address of a stream's playlist.
constexpr int kShortestVideoAddress = 17;

// Counts the presses of the download button; UI thread only.
std::uint64_t presses = 0;

// After a job that did not do what its press set the caption for: the caption tells what
// a press does now, stopping the recorder while it runs and starting one otherwise, so
// that a running recorder can always be stopped, whatever presses came in between.
// Unless a later press has come: its own job leaves the caption right in turn.
void settle_caption(std::uint64_t press) {
  const bool recording = running_tool() == ShellTool::recorder;
  platform::run_on_ui_thread([press, caption = text::gbk(recording ? "停止下载" : "点击下载")] {
    if (press != presses) return;
    platform::write_control_property(main_window(), kDownloadButton, ControlProperty::caption, caption);
  });
}

// A start that wrote no line: the caption goes back to starting one, unless the
// recorder of an earlier start still runs (the refusal of a user who pressed again while
// a stop was held up), which the next press must be able to stop.
void refuse(const RecordingRequest& request, std::string_view message) {
  show_message_without_waiting(message);
  settle_caption(request.press);
}

}  // namespace

void on_download_clicked() {
  const platform::WindowHandle window = main_window();
  const bool starts = platform::read_control_property(window, kDownloadButton, ControlProperty::caption) ==
                      text::gbk("点击下载");
  ++presses;
  if (starts) {
    RecordingRequest request{platform::read_control_property(window, kVideoAddressLabel, ControlProperty::caption),
                             platform::read_control_property_exactly(window, kSavePathBox, ControlProperty::text),
                             presses};
    hand_to_shell_writer([request = std::move(request)] { start_download(request); });
  } else {
    hand_to_shell_writer([press = presses] { stop_download(press); });
  }
  platform::write_control_property(window, kDownloadButton, ControlProperty::caption,
                                   text::gbk(starts ? "停止下载" : "点击下载"));
}

void start_download(const RecordingRequest& request) {
  if (text::text_byte_length(request.video_address) < kShortestVideoAddress) {
    return refuse(request, text::gbk("请输入正确的地址"));
  }
  if (!request.save_path) return refuse(request, text::gbk("文件路径中含有无法处理的字符"));
  const text::Text recorder = program_file(platform::program_directory(), kRecorderFileName);
  const auto line = recorder_line(recorder, request.video_address, *request.save_path);
  if (!line) return refuse(request, text::gbk("保存路径或视频地址中含有换行符或无法识别的字符"));
  // The recorder would ask whether to write over it, inside the hidden shell where
  // nobody can answer, and record nothing.
  if (file_exists(*request.save_path)) return refuse(request, text::gbk("文件已存在，请更改保存路径"));
  if (const auto refusal = start_tool(ShellTool::recorder, *line)) return refuse(request, *refusal);
  // Whatever the recorder does from here on shows in the monitor box.
}

void stop_download(std::uint64_t press) {
  if (stop_recorder()) return;
  show_message_without_waiting(text::gbk("录制程序还没有结束，录像文件尚未写完（直播流可能卡住了）。请稍后再点击“停止下载”。"));
  settle_caption(press);
}

}  // namespace capture
