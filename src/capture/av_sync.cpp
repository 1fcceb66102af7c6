#include "capture/av_sync.h"

#include "capture/command_lines.h"
#include "capture/file_dialogs.h"
#include "capture/file_exists.h"
#include "capture/main_window.h"
#include "capture/notice.h"
#include "capture/shell_tools.h"
#include "capture/shell_writer.h"
#include "platform/files/paths.h"
#include "platform/gui/runtime.h"
#include "text/gbk_literal.h"

namespace capture {

void on_av_sync_selected() { platform::start_thread(run_av_sync); }

void run_av_sync() {
  // Asked before the dialog, so that nobody picks a file for nothing.
  if (const ShellTool tool = running_tool(); tool != ShellTool::none) {
    platform::message_box(busy_message(tool));
    return;
  }
  const text::Text input = choose_open_file(
      main_window(), {.title = text::gbk("请选择需要处理的视频文件(mp4格式)"), .filter = text::gbk("视频文件(*.mp4)|*.mp4")});
  if (input.empty()) return;
  const text::Text output = synced_output_path(input);
  // The transcoder must never be told to write over the file that it reads.
  if (output == input) {
    platform::message_box(text::gbk("你好，文件名后缀必须是(.mp4)结尾"));
    return;
  }
  auto line = transcoder_line(program_file(platform::program_directory(), kTranscoderFileName), input, output);
  if (!line) {
    platform::message_box(text::gbk("文件路径中含有换行符或无法识别的字符"));
    return;
  }
  hand_to_shell_writer([line = std::move(*line), output] { write_av_sync_line(line, output); });
}

void write_av_sync_line(const text::Text& line, const text::Text& output) {
  if (file_exists(output)) {
    show_message_without_waiting(text::gbk("声音画面同步处理后的文件已存在，请先把它移走或改名：\n") + output);
    return;
  }
  // A recording may have started while the dialog was open. The template ends in its
  // own line end, so the line goes out as it is.
  if (const auto refusal = start_tool(ShellTool::transcoder, line)) show_message_without_waiting(*refusal);
}

}  // namespace capture
