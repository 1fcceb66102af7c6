// The open and save dialog routines on the real GTK file chooser: what they show for
// their arguments, what they give back, and the current directory around them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "capture/file_dialogs.h"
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

namespace fs = std::filesystem;
using test_support::drive;

// Runs a dialog routine on a worker, as the tool does, and gives its result.
template <typename Routine>
std::future<text::Text> on_worker(Routine routine) {
  // std::launch::async makes the routine run on a new thread at once rather than deferred until
  // get(), so the driving thread can find and answer the chooser while the routine waits on it.
  return std::async(std::launch::async, routine);
}

TEST(FileDialogs, TheSaveDialogShowsItsArgumentsAndSelectsTheFilterByIndex) {
  const tool_test::TemporaryFolder folder;
  fs::create_directories(folder.path() / "录像");
  const std::string initial = folder.gbk("录像");
  // Indexes 0 and 1 both show the first of the two filters and 2 the second, so the index counts
  // from one and 0 falls back to the first filter.
  const struct {
    int filter_index;
    std::string shown;
  } cases[] = {{0, text::gbk("TXT文档(*.txt)")}, {1, text::gbk("TXT文档(*.txt)")}, {2, text::gbk("所有文件(*.*)")}};
  drive([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.filter_index);
      // The lambda holds c by reference; that stays valid because result.get() below is reached
      // before the loop moves on to the next case.
      auto result = on_worker([&] {
        return capture::choose_save_file(
            {}, {.initial_directory = initial, .default_name = "clip.mp4", .filter_index = c.filter_index});
      });
      const auto chooser = test_support::wait_for_file_chooser();
      ASSERT_TRUE(chooser.has_value());
      EXPECT_EQ(chooser->title, text::gbk("保存文件"));
      // The chooser reports its folder in UTF-8 while the routine was given GBK, so the comparison
      // converts it back.
      EXPECT_EQ(platform::utf8_to_gbk(chooser->folder), initial);
      EXPECT_EQ(chooser->typed_name, "clip.mp4");
      EXPECT_EQ(chooser->filter_names, (std::vector<std::string>{text::gbk("TXT文档(*.txt)"), text::gbk("所有文件(*.*)")}));
      EXPECT_EQ(chooser->shown_filter, c.shown);
      const fs::path chosen = folder.path() / "录像" / "新的 录像.mp4";
      ASSERT_TRUE(test_support::answer_file_chooser(chooser->id, chosen.string()));
      // The chooser was answered with a UTF-8 path and the routine gives it back converted to GBK.
      EXPECT_EQ(result.get(), platform::utf8_to_gbk(chosen.string()));
    }
  });
}

TEST(FileDialogs, TheOpenDialogTakesItsDefaultsAndEmptyTextsStayEmpty) {
  const tool_test::TemporaryFolder folder;
  const fs::path file = folder.path() / "a.mp4";
  std::ofstream(file) << "x";
  drive([&] {
    auto result = on_worker([] { return capture::choose_open_file({}); });
    auto chooser = test_support::wait_for_file_chooser();
    ASSERT_TRUE(chooser.has_value());
    EXPECT_FALSE(chooser->saving);
    EXPECT_EQ(chooser->title, text::gbk("打开文件"));
    EXPECT_EQ(chooser->filter_names, std::vector<std::string>{text::gbk("所有文件(*.*)")});
    // With no options the dialog opens in the process's current directory.
    EXPECT_EQ(platform::utf8_to_gbk(chooser->folder), platform::current_directory());
    ASSERT_TRUE(test_support::answer_file_chooser(chooser->id, file.string()));
    EXPECT_EQ(result.get(), platform::utf8_to_gbk(file.string()));

    // Given empty, the title is empty and no filter is offered.
    result = on_worker([&] { return capture::choose_open_file({}, {.initial_directory = folder.gbk(), .title = "", .filter = ""}); });
    chooser = test_support::wait_for_file_chooser();
    ASSERT_TRUE(chooser.has_value());
    EXPECT_EQ(chooser->title, "");
    EXPECT_TRUE(chooser->filter_names.empty());
    EXPECT_EQ(chooser->folder, folder.path().string());
    ASSERT_TRUE(test_support::cancel_file_chooser(chooser->id));
    // A cancel gives an empty text.
    EXPECT_EQ(result.get(), "");
  });
}

// Something may change the current directory while a dialog is open; the routines put
// back the one they found, unless asked to keep it.
TEST(FileDialogs, TheCurrentDirectoryComesBackAfterAChoiceOrACancelUnlessKept) {
  const tool_test::TemporaryFolder folder;
  const fs::path file = folder.path() / "b.mp4";
  std::ofstream(file) << "x";
  const std::string home = platform::current_directory();
  const struct {
    bool keep;
    bool choose;
  } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  drive([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.keep) + " " + std::to_string(c.choose));
      auto result = on_worker([&] { return capture::choose_open_file({}, {.keep_current_directory = c.keep}); });
      const auto chooser = test_support::wait_for_file_chooser();
      ASSERT_TRUE(chooser.has_value());
      // Changed while the dialog is still open, standing for whatever else moves the current
      // directory during it.
      ASSERT_TRUE(platform::change_directory(folder.gbk()));
      if (c.choose) {
        ASSERT_TRUE(test_support::answer_file_chooser(chooser->id, file.string()));
      } else {
        ASSERT_TRUE(test_support::cancel_file_chooser(chooser->id));
      }
      EXPECT_EQ(result.get(), c.choose ? platform::utf8_to_gbk(file.string()) : "");
      // Without keep, the directory found at the start (home) comes back whether the user chose or
      // cancelled; with keep, the change made during the dialog stays.
      EXPECT_EQ(platform::current_directory(), c.keep ? folder.gbk() : home);
      // Kept cases leave the folder current, so each case starts from home again.
      ASSERT_TRUE(platform::change_directory(home));
    }
  });
}

TEST(FileDialogs, AskedForOnTheUiThreadTheDialogIsModalOverItsOwner) {
  const platform::WindowHandle main = test_support::running_main_window();
  text::Text result = "not yet";
  // The second routine asks for the save dialog with main as its owner; the first finds that
  // dialog, checks that it is modal and blocks input to main, then cancels it.
  drive(
      [&] {
        const auto chooser = test_support::wait_for_file_chooser();
        ASSERT_TRUE(chooser.has_value());
        EXPECT_TRUE(chooser->modal);
        EXPECT_EQ(chooser->owner, main);
        EXPECT_FALSE(platform::inspection::is_window_sensitive(main));
        ASSERT_TRUE(test_support::cancel_file_chooser(chooser->id));
      },
      [&] { result = capture::choose_save_file(main); });
  // result starts as "not yet", so an empty text here shows that the routine returned, with the
  // cancel's empty answer.
  EXPECT_EQ(result, "");
  // Once the dialog is gone, main takes input again.
  EXPECT_TRUE(platform::inspection::is_window_sensitive(main));
}

}  // namespace
