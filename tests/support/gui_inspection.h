#pragma once
// Looking into the running program's windows and acting in them as a user would: the
// driver of the GUI tests. Like the rest of the runtime, every function may be called
// from any thread and runs on the UI thread; texts are GBK.
//
// Actions go through the widgets' own signals and respect what a user meets: a control
// of a disabled or hidden window takes no click. An accepted action is queued like user
// input and its handler runs when the UI thread comes to it, so a handler that opens a
// modal window does not hold up the caller.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/runtime.h"

namespace platform::inspection {

[[nodiscard]] bool is_window_visible(WindowHandle window);
// False while a modal window or dialog holds the window disabled.
[[nodiscard]] bool is_window_sensitive(WindowHandle window);

// The control names of a loaded window, in template order.
[[nodiscard]] std::vector<std::string> control_names(WindowHandle window);
// Where the control lies now, relative to the window's control area; none for an
// unknown control or one that has not been laid out yet.
[[nodiscard]] std::optional<Place> control_place(WindowHandle window, std::string_view control);
// The window's position on the screen and its inner size; none before it is shown.
[[nodiscard]] std::optional<Place> window_place(WindowHandle window);

// Runs `action` on the UI thread once the toolkit has next hidden the window, before
// anything else handles its going; false for an unknown window.
[[nodiscard]] bool when_window_hidden(WindowHandle window, void (*action)());

// Each is false when the action did not reach the control: unknown control, wrong kind,
// or a control that a user could not reach now.
[[nodiscard]] bool click(WindowHandle window, std::string_view control);
[[nodiscard]] bool double_click(WindowHandle window, std::string_view control);
[[nodiscard]] bool select_menu_item(WindowHandle window, std::string_view menu, std::string_view item);
// Types text at the caret of an edit box, as the keyboard would.
[[nodiscard]] bool type_text(WindowHandle window, std::string_view control, std::string_view text);
// The same for UTF-8 text, which may hold characters that GBK cannot hold.
[[nodiscard]] bool type_utf8_text(WindowHandle window, std::string_view control, std::string_view utf8);
// Turns the mouse wheel one notch up over a multi-line edit box.
[[nodiscard]] bool scroll_wheel_up(WindowHandle window, std::string_view control);
// Clicks into a multi-line edit box near its top left corner, which puts the caret there.
[[nodiscard]] bool click_into_text(WindowHandle window, std::string_view control);
// Moves the caret of a multi-line edit box to the start of its text, as Ctrl+Home does.
[[nodiscard]] bool move_caret_to_start(WindowHandle window, std::string_view control);

// Whether the end of a multi-line edit box's text lies inside the box's visible part,
// looked at once the UI thread has nothing more urgent to do (laying text out, drawing),
// as a user sees the box when the window has settled. False for an unknown control or
// one of another kind.
[[nodiscard]] bool is_text_end_in_view(WindowHandle window, std::string_view control);
// Gives a control another size, as a change of the window's layout would; false for an
// unknown control.
[[nodiscard]] bool resize_control(WindowHandle window, std::string_view control, int width, int height);

struct MessageBoxView {
  std::uint64_t id = 0;
  std::string caption;
  std::string message;
  bool modal = false;
};
[[nodiscard]] std::vector<MessageBoxView> open_message_boxes();
// Presses the OK button of an open message box; false when there is none with that id.
[[nodiscard]] bool press_message_box_ok(std::uint64_t id);

[[nodiscard]] std::string read_clipboard_text();

}  // namespace platform::inspection
