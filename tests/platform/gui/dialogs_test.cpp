// Message boxes asked for by event handlers and by workers, and the clipboard, on real
// GTK windows.

#include <gtest/gtest.h>

#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/wait_for.h"
#include "test_window.h"

namespace {

using gui_test::events;
using gui_test::GuiTest;
using platform::ControlProperty;
using platform::inspection::MessageBoxView;
using platform::inspection::open_message_boxes;
using test_support::drive;
using test_support::wait_for;

// The one open message box, once there is exactly one.
std::optional<MessageBoxView> wait_for_one_box() {
  // Keeps the list from the check that succeeded, so the box returned is the one that was counted.
  std::vector<MessageBoxView> boxes;
  // Exactly one, not at least one, so a second box left open fails the wait.
  if (!wait_for([&] { return (boxes = open_message_boxes()).size() == 1; })) return std::nullopt;
  return boxes.front();
}

TEST_F(GuiTest, AWorkersMessageBoxHoldsUpOnlyThatWorker) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  const int clicks_before = events().clicks;
  std::atomic<bool> box_returned{false};
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    // The worker writes and reads a control and then asks for a box; the test thread checks that
    // the window still answers and that message_box returns only after OK.
    std::thread worker([&] {
      platform::write_control_property(w, "line", ControlProperty::text, text::gbk("工作线程"));
      EXPECT_EQ(platform::read_control_property(w, "line", ControlProperty::text), text::gbk("工作线程"));
      platform::message_box(text::gbk("请输入正确的地址"));
      box_returned = true;
    });
    const std::optional<MessageBoxView> box = wait_for_one_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, text::gbk("信息："));
    EXPECT_EQ(box->message, text::gbk("请输入正确的地址"));
    // A box asked for by a worker is not modal, so the window stays sensitive and its button still
    // takes clicks.
    EXPECT_FALSE(box->modal);
    // The window keeps answering while the worker waits.
    EXPECT_TRUE(platform::inspection::is_window_sensitive(w));
    EXPECT_TRUE(platform::inspection::click(w, "button"));
    EXPECT_TRUE(wait_for([&] { return events().clicks == clicks_before + 1; }));
    platform::write_control_property(w, "line", ControlProperty::text, "ui answers");
    EXPECT_EQ(platform::read_control_property(w, "line", ControlProperty::text), "ui answers");
    // Checked before pressing OK: message_box has not returned while its box is open.
    EXPECT_FALSE(box_returned);
    EXPECT_TRUE(platform::inspection::press_message_box_ok(box->id));
    EXPECT_TRUE(wait_for([&] { return box_returned.load(); }));
    worker.join();
    EXPECT_TRUE(open_message_boxes().empty());
  });
}

TEST_F(GuiTest, AHandlersMessageBoxIsModalAndReturnsWhenOkIsPressed) {
  platform::WindowTemplate window = gui_test::test_window();
  std::atomic<int> handler_stage{0};
  // Index 3 is the button in test_window's list of controls.
  window.controls[3].on_clicked = [&] {  // the button
    handler_stage = 1;
    platform::message_box(text::gbk("解析失败"));
    handler_stage = 2;
  };
  const platform::WindowHandle w = platform::load_window(window);
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    ASSERT_TRUE(platform::inspection::click(w, "button"));
    const std::optional<MessageBoxView> box = wait_for_one_box();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->message, text::gbk("解析失败"));
    EXPECT_TRUE(box->modal);
    // The handler is still inside message_box: it has reached stage 1 but not stage 2.
    EXPECT_EQ(handler_stage, 1);
    EXPECT_FALSE(platform::inspection::is_window_sensitive(w));
    // While the modal box is open, a click on the window is refused.
    EXPECT_FALSE(platform::inspection::click(w, "button"));
    EXPECT_TRUE(platform::inspection::press_message_box_ok(box->id));
    EXPECT_TRUE(wait_for([&] { return handler_stage == 2; }));
    EXPECT_TRUE(platform::inspection::is_window_sensitive(w));
    // Pressing OK on a box that has already closed reports false.
    EXPECT_FALSE(platform::inspection::press_message_box_ok(box->id));  // gone
  });
}

TEST_F(GuiTest, ClipboardTakesGbkTextAndGivesItBack) {
  const std::string address = text::gbk("http://x/直播.m3u8");
  platform::set_clipboard_text(address);
  EXPECT_EQ(platform::inspection::read_clipboard_text(), address);
  // The empty text replaces the previous one and reads back as empty.
  platform::set_clipboard_text("");
  EXPECT_EQ(platform::inspection::read_clipboard_text(), "");
}

}  // namespace
