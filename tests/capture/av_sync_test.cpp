// The menu item "声音画面同步处理" in the running tool: the real GTK open dialog answered
// as a user would, and a real /bin/sh running the stand-in transcoder (kelvoh.exe in
// this test program's folder), which writes the arguments it received into its output
// file.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "capture/main_window.h"
#include "capture/shell_tools.h"
#include "platform/encoding/charset.h"
#include "platform/files/paths.h"
#include "running_tool.h"
#include "support/file_chooser_driver.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "text/gbk_literal.h"
#include "tool_helpers.h"

namespace {

namespace fs = std::filesystem;
namespace inspection = platform::inspection;
using test_support::drive;
using test_support::wait_for;

void select_av_sync() {
  ASSERT_TRUE(
      inspection::select_menu_item(capture::main_window(), text::gbk("辅助功能"), text::gbk("声音画面同步处理")));
}

// Selects the menu item, checks the dialog and picks `input`.
void reencode(const fs::path& input) {
  const std::string directory_before = platform::current_directory();
  select_av_sync();
  const auto chooser = test_support::wait_for_file_chooser();
  ASSERT_TRUE(chooser.has_value());
  EXPECT_FALSE(chooser->saving);
  EXPECT_FALSE(chooser->modal);
  EXPECT_EQ(chooser->owner, capture::main_window());
  EXPECT_EQ(chooser->title, text::gbk("请选择需要处理的视频文件(mp4格式)"));
  EXPECT_EQ(chooser->filter_names, std::vector<std::string>{text::gbk("视频文件(*.mp4)")});
  EXPECT_EQ(platform::utf8_to_gbk(chooser->folder), directory_before);
  ASSERT_TRUE(test_support::answer_file_chooser(chooser->id, input.string()));
  EXPECT_TRUE(test_support::wait_for_no_file_chooser());
  EXPECT_EQ(platform::current_directory(), directory_before);
}

std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AvSync, TheChosenFileIsReencodedBesideItWithEverySwitch) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"录像 OUTBOX/a.mp4", "录像 OUTBOX/a_声画同步.mp4"},  // "OUT" in the input stays
      {"x.mp4/a.mp4", "x_声画同步.mp4/a_声画同步.mp4"},  // every lower-case ".mp4" changes
      {"b.mp4.mp4", "b_声画同步.mp4_声画同步.mp4"},
      {"$(id) `id` \"q\".mp4", "$(id) `id` \"q\"_声画同步.mp4"},
  };
  drive([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.input);
      const fs::path input = folder.path() / c.input;
      const fs::path output = folder.path() / c.output;
      fs::create_directories(input.parent_path());
      fs::create_directories(output.parent_path());
      std::ofstream(input) << "video";
      reencode(input);
      ASSERT_TRUE(wait_for([&] { return lines_of(output).size() > 1; }));
      ASSERT_TRUE(tool_test::shell_has_caught_up());
      const std::vector<std::string> expected = {
          "-i", input.string(), "-t", "1", "--angle", "1", "-c", "1", "-o", output.string(), "-f", "mp4", "-w", "720",
          "--crop", "0:0:0:0", "--loose-anamorphic", "--modulus", "2", "-e", "x264", "-q", "20", "--cfr", "-a", "1",
          "-E", "av_aac", "-6", "dpl2", "-R", "Auto", "-B", "160", "-D", "0", "--gain", "0", "--audio-fallback", "ac3",
          "--encoder-preset=veryfast", "--encoder-level=4.0", "--encoder-profile=main", "--verbose=1"};
      EXPECT_EQ(lines_of(output), expected);
      EXPECT_EQ(lines_of(input), std::vector<std::string>{"video"}) << "the input is never written";
    }
  });
}

TEST(AvSync, ACancelWritesNothingAndAnUpperCaseNameIsRefused) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  const fs::path upper = folder.path() / "LIVE.MP4";
  std::ofstream(upper) << "video";
  drive([&] {
    const std::size_t done_before = tool_test::monitor_text().size();
    select_av_sync();
    auto chooser = test_support::wait_for_file_chooser();
    ASSERT_TRUE(chooser.has_value());
    ASSERT_TRUE(test_support::cancel_file_chooser(chooser->id));
    EXPECT_TRUE(test_support::wait_for_no_file_chooser());

    // Its output name would be the input itself.
    reencode(upper);
    tool_test::answer_message_box(text::gbk("你好，文件名后缀必须是(.mp4)结尾"));

    ASSERT_TRUE(tool_test::shell_has_caught_up());
    EXPECT_EQ(tool_test::monitor_text().find("Encode done!", done_before), std::string::npos);
    EXPECT_EQ(lines_of(upper), std::vector<std::string>{"video"});
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(inspection::open_message_boxes().empty()) << "a cancel shows nothing";
  });
}

TEST(AvSync, AnOutputAlreadyThereIsNeverWrittenOver) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  const fs::path input = folder.path() / "a.mp4";
  const fs::path output = folder.path() / "a_声画同步.mp4";
  std::ofstream(input) << "video";
  std::ofstream(output) << "an earlier re-encode";
  drive([&] {
    const std::size_t shown_before = tool_test::monitor_text().size();
    reencode(input);
    tool_test::answer_message_box(text::gbk("声音画面同步处理后的文件已存在，请先把它移走或改名：\n") +
                                  platform::utf8_to_gbk(output.string()));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
    EXPECT_EQ(tool_test::monitor_text().find("Encode done!", shown_before), std::string::npos) << "no transcoder ran";
  });
  EXPECT_EQ(lines_of(output), std::vector<std::string>{"an earlier re-encode"});
}

TEST(AvSync, OneToolAtATimeInTheOneShell) {
  const platform::WindowHandle main = test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  const fs::path input = folder.path() / "a.mp4";
  const fs::path output = folder.path() / "a_声画同步.mp4";
  const fs::path recording = folder.path() / "rec.mp4";
  std::ofstream(input) << "video";
  drive([&] {
    // A re-encode asked for during a recording: told so before any dialog, and the
    // recorder hears nothing of it.
    platform::write_control_property(main, capture::kVideoAddressLabel, platform::ControlProperty::caption,
                                     "http://127.0.0.1/live/a.m3u8");
    platform::write_control_property(main, capture::kSavePathBox, platform::ControlProperty::text,
                                     platform::utf8_to_gbk(recording.string()));
    const std::size_t shown_before = tool_test::monitor_text().size();
    tool_test::press_download();
    ASSERT_TRUE(wait_for([] { return capture::running_tool() == capture::ShellTool::recorder; }));
    select_av_sync();
    tool_test::answer_message_box(text::gbk("正在录制，请先点击“停止下载”结束录制"));
    EXPECT_TRUE(inspection::open_file_choosers().empty());
    tool_test::press_download();
    ASSERT_TRUE(tool_test::wait_for_monitor("received signal q"));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
    const std::string shown = tool_test::monitor_text().substr(shown_before);
    EXPECT_EQ(shown.find("received signal q"), shown.rfind("received signal q")) << "the recorder ran until its stop";

    // A recording asked for during a re-encode: refused, and the caption says so.
    std::ofstream(output.string() + ".hold") << "";
    reencode(input);
    ASSERT_TRUE(wait_for([] { return capture::running_tool() == capture::ShellTool::transcoder; }));
    fs::remove(recording);
    tool_test::press_download();
    tool_test::answer_message_box(text::gbk("正在进行声音画面同步处理，请等它结束后再试"));
    EXPECT_TRUE(wait_for([] { return tool_test::download_caption() == text::gbk("点击下载"); }));
    fs::remove(output.string() + ".hold");
    ASSERT_TRUE(wait_for([&] { return lines_of(output).size() > 1; }));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
    EXPECT_FALSE(fs::exists(recording)) << "no recorder ran";
  });
}

}  // namespace
