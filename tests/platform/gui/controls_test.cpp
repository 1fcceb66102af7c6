// Control texts crossing into GTK and back, appends to edit boxes and typing, on real
// GTK widgets.

#include <gtest/gtest.h>

#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/wait_for.h"
#include "test_window.h"

namespace {

using gui_test::GuiTest;
using platform::ControlProperty;
using platform::read_control_property;
using platform::write_control_property;
using test_support::drive;
using test_support::wait_for;

TEST_F(GuiTest, TextsCrossIntoGtkAndComeBackAsTheSameGbkBytes) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  struct Case {
    const char* control;
    ControlProperty property;
    std::string written;
    std::string read;
  };
  const std::vector<Case> cases = {
      {"label", ControlProperty::caption, text::gbk("软件被损坏，请联系我们  \r\n"), text::gbk("软件被损坏，请联系我们  \r\n")},
      {"line", ControlProperty::text, text::gbk("D:\\录像\\live.mp4"), text::gbk("D:\\录像\\live.mp4")},
      {"button", ControlProperty::caption, text::gbk("停止下载"), text::gbk("停止下载")},
      {"box", ControlProperty::text, text::gbk("第一行\r\n第二行\n"), text::gbk("第一行\r\n第二行\n")},
      {"line", ControlProperty::text, std::string("before\0after", 12), "before"},  // a text ends at NUL
      {"label", ControlProperty::caption, "", ""},
      {"label", ControlProperty::text, "ignored", ""},     // a label has no text property
      {"shape", ControlProperty::caption, "ignored", ""},  // nor does a shape box show one
      {"missing", ControlProperty::text, "ignored", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    write_control_property(w, c.control, c.property, c.written);
    EXPECT_EQ(read_control_property(w, c.control, c.property), c.read);
  }
  // The caption of a label is untouched by a write to its missing text property.
  write_control_property(w, "label", ControlProperty::caption, "kept");
  write_control_property(w, "label", ControlProperty::text, "lost");
  EXPECT_EQ(read_control_property(w, "label", ControlProperty::caption), "kept");
}

TEST_F(GuiTest, AppendsGoAfterTypedTextAndSplitCharactersArriveWhole) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  const std::string chinese = text::gbk("监控");  // two double-byte characters
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    platform::edit_append_text(w, "box", "first\r\n");
    ASSERT_TRUE(platform::inspection::type_text(w, "box", text::gbk("用户输入")));
    ASSERT_TRUE(wait_for([&] { return read_control_property(w, "box", ControlProperty::text).ends_with(text::gbk("用户输入")); }));
    // One character arrives in two appends, as a poll may cut it.
    platform::edit_append_text(w, "box", chinese.substr(0, 3));
    platform::edit_append_text(w, "box", chinese.substr(3) + "\n");
    EXPECT_EQ(read_control_property(w, "box", ControlProperty::text),
              "first\r\n" + text::gbk("用户输入") + chinese + "\n");
    platform::edit_append_text(w, "box", std::string("kept\0lost", 9));
    EXPECT_TRUE(read_control_property(w, "box", ControlProperty::text).ends_with("\nkept"));
    platform::edit_append_text(w, "line", "one");
    platform::edit_append_text(w, "line", "two");
    EXPECT_EQ(read_control_property(w, "line", ControlProperty::text), "onetwo");
  });
}

TEST_F(GuiTest, TextsAreSetAndReadFromWorkerThreadsWhileTheUiRuns) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  drive([&] {
    std::vector<std::thread> workers;
    for (int i = 0; i < 4; ++i) {
      workers.emplace_back([&, i] {
        for (int round = 0; round < 50; ++round) platform::edit_append_text(w, "box", std::to_string(i) + "\n");
      });
    }
    for (auto& worker : workers) worker.join();
    const std::string box = read_control_property(w, "box", ControlProperty::text);
    EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 200);
  });
}

}  // namespace
