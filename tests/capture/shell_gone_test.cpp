// A hidden shell that has ended takes no line: a start of a recording then says so, and
// the caption does not claim that a recording runs. A program of its own, since the
// shell cannot be started again once it has gone.

#include <gtest/gtest.h>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "capture/shell_tools.h"
#include "running_tool.h"
#include "support/gui_session.h"
#include "text/gbk_literal.h"
#include "tool_helpers.h"

namespace {

using platform::ControlProperty;

TEST(ShellGone, AStartSaysThatTheLineCouldNotBeWritten) {
  const platform::WindowHandle main = test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  test_support::drive([&] {
    capture::hand_to_shell_writer([] { capture::shell_console().write_line("exit"); });
    ASSERT_TRUE(test_support::wait_for([] { return !capture::shell_console().is_running(); }));
    platform::write_control_property(main, capture::kVideoAddressLabel, ControlProperty::caption,
                                     "http://127.0.0.1/live/a.m3u8");
    platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text,
                                     folder.gbk("a.mp4"));
    tool_test::press_download();
    tool_test::answer_message_box(capture::shell_gone_message());
    EXPECT_TRUE(test_support::wait_for([] { return tool_test::download_caption() == text::gbk("点击下载"); }));
  });
}

}  // namespace
