// The running tool inside the test program, on real GTK windows under Xvfb and a real
// /bin/sh: start-up with the recorder missing, the prompt window and the notice, the
// main window's controls, and the output monitor.

#include <gtest/gtest.h>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "capture/prompt_window.h"
#include "running_tool.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"

namespace {

namespace inspection = platform::inspection;
using platform::ControlProperty;
using test_support::drive;
using test_support::wait_for;
using test_support::wait_for_prompt;

std::string monitor_text(platform::WindowHandle main) {
  return platform::read_control_property(main, capture::kMonitorBox, ControlProperty::text);
}

// Declared first, so it sees the tool start: this test program's folder holds no
// kelvo.exe.
TEST(RunningTool, WithoutTheRecorderThePromptShowsBeforeTheMainWindow) {
  ASSERT_FALSE(capture::main_window()) << "this test must be the first to start the tool";
  capture::init_globals();
  bool start_returned = false;
  drive(
      [&] {
        const platform::WindowHandle prompt = wait_for_prompt();
        const platform::WindowHandle main = capture::main_window();
        ASSERT_TRUE(main);  // loaded, its created handler still running
        EXPECT_FALSE(inspection::is_window_visible(main));
        EXPECT_FALSE(start_returned);
        EXPECT_EQ(platform::read_control_property(prompt, capture::kPromptMessageLabel, ControlProperty::caption),
                  text::gbk("软件被损坏，请联系我们  \r\n"));
        EXPECT_EQ(platform::read_control_property(prompt, "透明标签2", ControlProperty::caption), text::gbk("提示框："));
        // The shell and the monitor already run behind the prompt.
        capture::shell_console().write_line("echo shell answers");
        EXPECT_TRUE(wait_for([&] { return monitor_text(main).find("shell answers\n") != std::string::npos; }));
        EXPECT_TRUE(inspection::click(prompt, capture::kPromptOkButton));
        EXPECT_TRUE(wait_for([&] { return inspection::is_window_visible(main); }));
      },
      [&] {
        EXPECT_EQ(capture::start_program(), 0);
        start_returned = true;
      });
  EXPECT_TRUE(start_returned);
  EXPECT_FALSE(platform::get_window_handle(capture::kPromptWindowName));
  EXPECT_TRUE(inspection::is_window_sensitive(capture::main_window()));
}

TEST(RunningTool, MainWindowHoldsEveryControlInItsPlace) {
  const platform::WindowHandle main = test_support::running_main_window();
  const platform::WindowTemplate& window = capture::main_window_template();
  const std::vector<std::string> expected = {"透明标签1", "编辑框1", "按钮1", "按钮5", "透明标签3", "透明标签4",
                                             "按钮3", "透明标签2", "编辑框2", "按钮2", "监控编辑框", "网页浏览器1"};
  ASSERT_EQ(inspection::control_names(main), expected);
  drive([&] {
    for (const platform::ControlTemplate& control : window.controls) {
      SCOPED_TRACE(control.name);
      EXPECT_TRUE(wait_for([&] { return inspection::control_place(main, control.name) == control.place; }));
    }
    EXPECT_EQ(platform::read_control_property(main, capture::kDownloadButton, ControlProperty::caption),
              text::gbk("点击下载"));
    EXPECT_EQ(platform::read_control_property(main, "透明标签1", ControlProperty::caption), text::gbk("直播地址："));
    EXPECT_EQ(platform::read_control_property(main, capture::kVideoAddressLabel, ControlProperty::caption), "");
    // Controls whose handlers come later take the click and do nothing.
    EXPECT_TRUE(inspection::click(main, capture::kVisitButton));
  });
}

TEST(RunningTool, TheNoticeIsModalUntilOkIsPressed) {
  const platform::WindowHandle main = test_support::running_main_window();
  drive([&] {
    ASSERT_TRUE(inspection::select_menu_item(main, text::gbk("菜单栏"), text::gbk("声明")));
    const platform::WindowHandle prompt = wait_for_prompt();
    EXPECT_EQ(platform::read_control_property(prompt, capture::kPromptMessageLabel, ControlProperty::caption),
              text::gbk("请勿用于非法用途！否则后果自负"));
    EXPECT_FALSE(inspection::is_window_sensitive(main));
    EXPECT_FALSE(inspection::click(main, capture::kVisitButton));
    EXPECT_FALSE(inspection::select_menu_item(main, text::gbk("菜单栏"), text::gbk("声明")));
    EXPECT_FALSE(inspection::type_text(main, capture::kMonitorBox, "typed while disabled"));
    ASSERT_TRUE(inspection::click(prompt, capture::kPromptOkButton));
    EXPECT_TRUE(wait_for([] { return !platform::get_window_handle(capture::kPromptWindowName); }));
    EXPECT_TRUE(inspection::is_window_sensitive(main));
    EXPECT_TRUE(inspection::click(main, capture::kVisitButton));
  });
  EXPECT_EQ(capture::prompt_text(), text::gbk("请勿用于非法用途！否则后果自负"));  // kept after closing
}

TEST(RunningTool, AnEmptyPromptShowsAnEmptyMessageAndTheNextPromptReplacesTheText) {
  const platform::WindowHandle main = test_support::running_main_window();
  for (const std::string& message : {std::string(), text::gbk("第二条")}) {
    drive(
        [&] {
          const platform::WindowHandle prompt = wait_for_prompt();
          EXPECT_EQ(platform::read_control_property(prompt, capture::kPromptMessageLabel, ControlProperty::caption),
                    message);
          EXPECT_TRUE(inspection::click(prompt, capture::kPromptOkButton));
        },
        [&] { capture::show_prompt(message); });
    EXPECT_EQ(capture::prompt_text(), message);
  }
  EXPECT_TRUE(inspection::is_window_sensitive(main));
}

TEST(RunningTool, ShellOutputArrivesIntactAfterWhatTheUserTyped) {
  const platform::WindowHandle main = test_support::running_main_window();
  drive([&] {
    const std::string before = monitor_text(main);
    ASSERT_TRUE(inspection::type_text(main, capture::kMonitorBox, text::gbk("用户输入：")));
    ASSERT_TRUE(wait_for([&] { return monitor_text(main) == before + text::gbk("用户输入："); }));
    // A line with Chinese characters goes through the shell and back as GBK.
    capture::shell_console().write_line(text::gbk("echo 录制进度：百分之五十"));
    ASSERT_TRUE(wait_for([&] { return monitor_text(main).size() > before.size() + text::gbk("用户输入：").size(); }));
    EXPECT_TRUE(wait_for([&] {
      return monitor_text(main) == before + text::gbk("用户输入：") + text::gbk("录制进度：百分之五十\n");
    })) << monitor_text(main);
    // Standard error reaches the box as well; nothing earlier is replaced.
    capture::shell_console().write_line("echo to-stderr >&2");
    EXPECT_TRUE(wait_for([&] { return monitor_text(main).ends_with("to-stderr\n"); }));
    EXPECT_TRUE(monitor_text(main).starts_with(before + text::gbk("用户输入：")));
  });
}

TEST(RunningTool, AWorkerSetsAndReadsTextsAndShowsAMessageBoxWhileTheUiAnswers) {
  const platform::WindowHandle main = test_support::running_main_window();
  std::atomic<bool> box_returned{false};
  drive([&] {
    std::thread worker([&] {
      platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text, text::gbk("录像.mp4"));
      EXPECT_EQ(platform::read_control_property(main, capture::kSavePathBox, ControlProperty::text),
                text::gbk("录像.mp4"));
      platform::write_control_property(main, capture::kDownloadButton, ControlProperty::caption, text::gbk("停止下载"));
      platform::message_box(text::gbk("请输入正确的地址"));
      box_returned = true;
    });
    std::vector<inspection::MessageBoxView> boxes;
    ASSERT_TRUE(wait_for([&] { return (boxes = inspection::open_message_boxes()).size() == 1; }));
    EXPECT_EQ(boxes[0].caption, text::gbk("信息："));
    EXPECT_EQ(platform::read_control_property(main, capture::kDownloadButton, ControlProperty::caption),
              text::gbk("停止下载"));
    EXPECT_TRUE(inspection::type_text(main, capture::kAddressBox, "http://127.0.0.1/room"));
    EXPECT_TRUE(wait_for([&] {
      return platform::read_control_property(main, capture::kAddressBox, ControlProperty::text) == "http://127.0.0.1/room";
    }));
    EXPECT_FALSE(box_returned);
    EXPECT_TRUE(inspection::press_message_box_ok(boxes[0].id));
    worker.join();
    EXPECT_TRUE(box_returned);
  });
}

}  // namespace
