#include "capture/save_path.h"

#include "capture/file_dialogs.h"
#include "capture/main_window.h"
#include "platform/gui/runtime.h"
#include "text/gbk_literal.h"
#include "text/text_slicing.h"

namespace capture {

void on_change_path_clicked() { platform::start_thread(choose_save_path); }

void choose_save_path() {
  const platform::WindowHandle window = main_window();
  const text::Text path = choose_save_file(window, {.filter = "*.mp4"});
  const text::Text extension = text::text_after(file_name_from_path(path, true), ".");
  if (extension != "mp4") {
    platform::message_box(text::gbk("你好，文件名后缀必须是(.mp4)结尾"));
    return;
  }
  platform::write_control_property(window, kSavePathBox, platform::ControlProperty::text, path);
}

}  // namespace capture
