#include "capture/app_shell.h"

#include <memory>

#include "capture/main_window.h"
#include "platform/files/paths.h"
#include "text/gbk_literal.h"

namespace capture {
namespace {

struct Globals {
  console::ConsoleProcess console;
  text::Text prompt_text;
  platform::ThreadHandle monitor_thread;
};

std::unique_ptr<Globals>& globals() {
  static std::unique_ptr<Globals> instance;
  return instance;
}

}  // namespace

void init_globals() { globals() = std::make_unique<Globals>(); }

void free_globals() {
  if (!globals()) return;
  globals()->prompt_text.clear();
  // Releases the console's records only: the shell, if one was started, keeps running.
  globals()->console.destroy();
  globals().reset();
}

bool program_folder_is_usable() {
  if (platform::program_directory_is_exact()) return true;
  platform::message_box(
      text::gbk("本工具所在文件夹的路径中含有本工具无法使用的字符，请把本工具的文件夹移到路径只含中文、"
                "英文字母和数字的位置（例如主文件夹下的 livecap 文件夹）后再启动。"));
  return false;
}

int start_program() {
  platform::load_window(main_window_template());
  return 0;
}

console::ConsoleProcess& shell_console() { return globals()->console; }

text::Text& prompt_text() { return globals()->prompt_text; }

platform::ThreadHandle& monitor_thread_handle() { return globals()->monitor_thread; }

}  // namespace capture
