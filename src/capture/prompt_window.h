#pragma once
// The prompt window: one message and the button "确定", fully modal.

#include <string_view>

#include "platform/gui/runtime.h"

namespace capture {

inline constexpr const char* kPromptWindowName = "prompt_window";
inline constexpr const char* kPromptMessageLabel = "透明标签1";
inline constexpr const char* kPromptOkButton = "按钮1";

[[nodiscard]] const platform::WindowTemplate& prompt_window_template();

// Shows `message` (GBK) in the prompt window and returns when the window has been
// closed; meanwhile the program's other windows are disabled. UI thread.
void show_prompt(std::string_view message);

void on_prompt_created();
void on_prompt_ok_clicked();
// The menu item "声明": the notice against unlawful use.
void on_disclaimer_selected();

}  // namespace capture
