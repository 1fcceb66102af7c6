// The change-path button in the running tool, with the real GTK save dialog answered
// as a user would.

#include <gtest/gtest.h>

#include <filesystem>

#include "capture/main_window.h"
#include "platform/encoding/charset.h"
#include "platform/files/paths.h"
#include "running_tool.h"
#include "support/file_chooser_driver.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "text/gbk_literal.h"
#include "tool_helpers.h"

namespace {

namespace inspection = platform::inspection;
using platform::ControlProperty;
using test_support::drive;
using tool_test::answer_message_box;

std::string save_path_box() {
  return platform::read_control_property(capture::main_window(), capture::kSavePathBox, ControlProperty::text);
}

TEST(SavePath, OnlyAChosenNameEndingInLowerCaseMp4ReachesTheBox) {
  const platform::WindowHandle main = test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  for (const char* sub : {"录像", "v.1"}) std::filesystem::create_directories(folder.path() / sub);
  const std::string earlier = text::gbk("之前的路径.mp4");
  const struct {
    std::string chosen;  // in the folder; empty: cancel
    bool accepted;
  } cases[] = {
      {"录像/live.mp4", true},
      {"录像/a.b.mp4", true},  // only what follows the last "." counts
      {"录像/live.MP4", false},
      {"录像/live.Mp4", false},
      {"录像/live.mp4.txt", false},
      {"v.1/live", false},  // a "." in a folder name does not count
      {"", false},
      {"录像/\xF0\x9F\x98\x80.mp4", false},  // a name that GBK cannot hold: refused, then as a cancel
  };
  const std::string directory_before = platform::current_directory();
  drive([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.chosen);
      platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text, earlier);
      ASSERT_TRUE(inspection::click(main, capture::kChangePathButton));
      const auto chooser = test_support::wait_for_file_chooser();
      ASSERT_TRUE(chooser.has_value());
      EXPECT_TRUE(chooser->saving);
      EXPECT_FALSE(chooser->modal);
      EXPECT_EQ(chooser->owner, main);
      EXPECT_EQ(chooser->title, text::gbk("保存文件"));
      EXPECT_EQ(chooser->typed_name, "");
      EXPECT_EQ(chooser->filter_names, std::vector<std::string>{"*.mp4"});
      EXPECT_EQ(chooser->shown_filter, "*.mp4");
      EXPECT_TRUE(inspection::file_chooser_shows(chooser->id, "LIVE.MP4")) << "patterns match in either case";
      EXPECT_FALSE(inspection::file_chooser_shows(chooser->id, "live.txt"));
      // It opens in the current directory, the program's folder.
      EXPECT_EQ(platform::utf8_to_gbk(chooser->folder), directory_before);
      // The main window keeps answering while the worker waits for the dialog.
      EXPECT_TRUE(inspection::is_window_sensitive(main));

      const std::filesystem::path chosen = folder.path() / c.chosen;
      if (c.chosen.empty()) {
        ASSERT_TRUE(test_support::cancel_file_chooser(chooser->id));
      } else {
        ASSERT_TRUE(test_support::answer_file_chooser(chooser->id, chosen.string()));
      }
      if (c.chosen.find("\xF0") != std::string::npos) answer_message_box(text::gbk("文件路径中含有无法处理的字符"));
      if (c.accepted) {
        EXPECT_TRUE(test_support::wait_for([&] { return save_path_box() == platform::utf8_to_gbk(chosen.string()); }));
        EXPECT_TRUE(inspection::open_message_boxes().empty());
      } else {
        answer_message_box(text::gbk("你好，文件名后缀必须是(.mp4)结尾"));
        EXPECT_EQ(save_path_box(), earlier);
      }
      EXPECT_TRUE(test_support::wait_for_no_file_chooser());
      EXPECT_EQ(platform::current_directory(), directory_before);
    }
  });
}

}  // namespace
