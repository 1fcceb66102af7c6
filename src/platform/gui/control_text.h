#pragma once
// A control's shown text, whatever its kind. Inside the runtime only; UI thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/gui/registry.h"

namespace platform::gui_internal {

// Edit boxes have a text, labels and buttons a caption; shape boxes and browsers neither.
[[nodiscard]] bool has_property(ControlKind kind, ControlProperty property);

// The control's text or caption as GBK; empty for a control that shows none.
[[nodiscard]] std::string control_text(const ControlRecord& record);
// The same, none when it holds a character that GBK cannot hold.
[[nodiscard]] std::optional<std::string> control_text_exactly(const ControlRecord& record);
void set_control_text(ControlRecord& record, std::string_view gbk);

// Appends at the end of a multi-line box, moving the caret there and scrolling to it.
void append_control_text(ControlRecord& record, std::string_view gbk);

}  // namespace platform::gui_internal
