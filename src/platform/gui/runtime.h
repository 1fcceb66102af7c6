#pragma once
// The desktop GUI runtime: windows loaded from templates that are data, their controls'
// texts, message boxes, the clipboard, threads, the exit-routine list and the message
// loop.
//
// Texts: every text that crosses this interface (captions, control texts, messages) is
// GBK; the runtime converts at the toolkit's edge. A text ends at its first NUL byte, as
// the system's texts do. Window and control names are identifiers as the code spells
// them; they are never shown.
//
// Threads: every operation may be called from any thread. It runs on the UI thread and
// hands its result back; no toolkit call is made on another thread. Event handlers run
// on the UI thread. (`process_events`, which lets a long job on the UI thread keep the
// windows answering, lives with the UI-thread dispatch in event_loop/ui_thread.h.)

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {

enum class ControlKind {
  transparent_label,  // a caption drawn on the window's background; takes double-clicks
  edit_line,          // one-line edit box, scrolling sideways as its text grows
  edit_multiline,     // multi-line edit box: wraps at its width, no scroll bars, Enter starts a line
  button,
  shape_box,          // a framed rectangle, drawn under the controls that follow it
  web_browser,        // the embedded browser's place
};

// Left, top, width and height in pixels. A control's place is relative to the window's
// control area (below its menu bar); a window's left and top are on the screen and its
// width and height are its inner size.
struct Place {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Place&) const = default;
};

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

using EventHandler = std::function<void()>;

// A request of the page shown in a browser control, as its load events name it.
using BrowserJob = std::uintptr_t;
// Load-begin: a request of the page begins. The URL is GBK.
using LoadBeginHandler = std::function<void(std::string_view url, BrowserJob job)>;
// Load-end: a hooked request has completed. The buffer and length of its body may be
// null and 0: the embedded browser hands none (browser/view.h).
using LoadEndHandler =
    std::function<void(std::string_view url, BrowserJob job, const std::uint8_t* buffer, std::size_t length)>;

struct ControlTemplate {
  ControlKind kind = ControlKind::transparent_label;
  std::string name{};
  std::string text{};  // the initial text or caption (GBK)
  Place place{};
  std::optional<Colour> foreground{};  // text colour; the theme's when absent
  std::optional<Colour> background{};
  EventHandler on_clicked{};         // buttons
  EventHandler on_double_clicked{};  // labels
  LoadBeginHandler on_load_begin{};  // browser controls
  LoadEndHandler on_load_end{};      // browser controls
};

struct MenuItemTemplate {
  std::string caption{};  // GBK
  EventHandler on_selected{};
};

struct MenuTemplate {
  std::string caption{};  // GBK
  std::vector<MenuItemTemplate> items{};
};

struct WindowTemplate {
  std::string name{};
  Place place{};
  bool decorated = true;  // false: no border and no title bar
  std::optional<Colour> background{};
  std::vector<MenuTemplate> menus{};        // the menu bar, left to right; none when empty
  std::vector<ControlTemplate> controls{};  // in drawing order: later controls lie on top
  EventHandler on_created{};     // after the controls exist, before the window shows
  EventHandler on_destroying{};  // when the window is about to be destroyed
};

// A loaded window. Handles are never reused; a handle of a window that has gone (or the
// empty handle) makes every operation do nothing and read empty.
struct WindowHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const WindowHandle&) const = default;
};

// Loads a window from its template: creates it and its controls, raises its created
// event and only then shows it. A modeless load returns at once with the window's
// handle. A modal load disables the program's other windows, handles events in a nested
// loop until the window has been destroyed, enables them again and then returns. An
// owner keeps the window above its owner. The empty handle when the window could not be
// made.
WindowHandle load_window(const WindowTemplate& window, WindowHandle owner = {}, bool modal = false);

// Destroys a loaded window through the event queue: the call returns at once, and the
// window's about-to-be-destroyed event runs when the UI thread comes to it.
void destroy_window(WindowHandle window);

// The handle of the most recently loaded window of that template name that is still
// there; the empty handle when there is none.
[[nodiscard]] WindowHandle get_window_handle(std::string_view window_name);

// `text` is an edit box's content, `caption` a label's or button's caption. A control
// without the property reads empty and ignores a write.
enum class ControlProperty { text, caption };

[[nodiscard]] std::string read_control_property(WindowHandle window, std::string_view control, ControlProperty property);
// The same for a text that must name exactly what the user typed (a path): none when it
// holds a character that GBK cannot hold, where read_control_property gives a "?".
[[nodiscard]] std::optional<std::string> read_control_property_exactly(WindowHandle window, std::string_view control,
                                                                       ControlProperty property);
void write_control_property(WindowHandle window, std::string_view control, ControlProperty property,
                            std::string_view value);

// Appends to the end of an edit box: the caret moves to the end, the box scrolls to it,
// and the text goes in there. A double-byte character cut off at the end of one append
// is completed by the next.
void edit_append_text(WindowHandle window, std::string_view control, std::string_view text);

// The system's message box: caption "信息：", the message, one OK button. Returns when
// OK has been pressed or the box closed. Asked for on the UI thread it is modal over the
// program's windows; asked for by a worker it holds up only that worker.
void message_box(std::string_view message);

void set_clipboard_text(std::string_view text);

// Starts a detached thread on `routine`; its id goes into `handle` when one is given.
// False when no thread could be started.
using ThreadHandle = std::thread::id;
bool start_thread(std::function<void()> routine, ThreadHandle* handle = nullptr);

void sleep_ms(int milliseconds);

// Sets the runtime up on the calling thread, which becomes the UI thread: connects to
// the display and makes the program's folder the current directory. False when there is
// no display to connect to.
[[nodiscard]] bool set_up_runtime();

// The exit routines run at the program's normal end, in the order of registration; a
// routine registered twice is in the list once.
void register_exit_routine(void (*routine)());
void run_exit_routines();

// Handles events until the last loaded window has been destroyed; returns at once when
// no window is loaded.
void run_message_loop();

// Ends the process on the spot with `exit_code`: no exit routine, no destructor, no
// toolkit teardown. Child processes are left running.
[[noreturn]] void end_process_now(int exit_code);

}  // namespace platform
