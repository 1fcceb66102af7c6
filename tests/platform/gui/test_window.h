/*
 * Builds the window template that the GUI tests load, and a fixture that tears such windows down.
 * test_window gives each control kind a fixed name and place, and its handlers only bump counters
 * in the one Events object that events() returns. A test therefore reads a counter before acting
 * and compares it afterwards; the counters last for the whole test program and are never reset.
 * GuiTest's TearDown destroys any window still found under the two names the tests use, and
 * iterates the UI until each one is gone.
 */
#pragma once
// A small window with one control of every kind, for the runtime's GUI tests, and a
// fixture that closes every such window after each test.

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/runtime.h"
#include "text/gbk_literal.h"

namespace gui_test {

// The name get_window_handle finds the window by; TearDown clears windows under this name and
// under "second_window".
inline constexpr const char* kWindowName = "test_window";

struct Events {
  std::atomic<int> clicks{0};
  std::atomic<int> double_clicks{0};
  std::atomic<int> menu_selections{0};
  std::atomic<int> destroyings{0};
  // Starts true, so a check that it is false passes only if an on_created handler wrote it.
  std::atomic<bool> visible_when_created{true};
};

inline Events& events() {
  static Events counters;
  return counters;
}

inline platform::WindowTemplate test_window(std::string name = kWindowName, platform::Place place = {60, 70, 400, 300}) {
  using platform::ControlKind;
  platform::WindowTemplate window;
  window.name = std::move(name);
  window.place = place;
  // One menu with one item, whose handler counts selections.
  window.menus = {{text::gbk("菜单"), {{text::gbk("项目"), [] { ++events().menu_selections; }}}}};
  window.controls = {
      {.kind = ControlKind::shape_box, .name = "shape", .place = {0, 0, 400, 120}},
      {.kind = ControlKind::transparent_label, .name = "label", .text = text::gbk("标签"), .place = {8, 4, 120, 24},
       .on_double_clicked = [] { ++events().double_clicks; }},
      {.kind = ControlKind::edit_line, .name = "line", .place = {8, 32, 200, 26}},
      {.kind = ControlKind::button, .name = "button", .text = text::gbk("按钮"), .place = {220, 30, 80, 30},
       .on_clicked = [] { ++events().clicks; }},
      {.kind = ControlKind::edit_multiline, .name = "box", .place = {8, 130, 300, 100},
       .foreground = platform::Colour{255, 255, 255}, .background = platform::Colour{0, 0, 0}},
      {.kind = ControlKind::web_browser, .name = "browser", .place = {310, 130, 80, 100}},
  };
  window.on_destroying = [] { ++events().destroyings; };
  return window;
}

// Closes every window that a test left open and waits until they are gone.
class GuiTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {kWindowName, "second_window"}) {
      // The handle is looked up afresh after each destroy, and the loop ends once the name finds
      // no window.
      for (platform::WindowHandle w = platform::get_window_handle(name); w; w = platform::get_window_handle(name)) {
        platform::destroy_window(w);
        // Waits until the name no longer gives back the handle just destroyed, so the next lookup
        // cannot meet the same window again.
        platform::iterate_ui_until([&] { return platform::get_window_handle(name) != w; });
      }
    }
  }
};

}  // namespace gui_test
