// The download button in the running tool: a real /bin/sh runs the stand-in recorder
// (kelvo.exe in this test program's folder, whose name holds "INSTALL"), which prints
// what it was given, writes its output file and ends on the line "q".

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "capture/main_window.h"
#include "capture/shell_tools.h"
#include "capture/shell_writer.h"
#include "platform/encoding/charset.h"
#include "platform/files/paths.h"
#include "running_tool.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "text/gbk_literal.h"
#include "tool_helpers.h"

namespace {

namespace fs = std::filesystem;
using platform::ControlProperty;
using test_support::drive;
using test_support::wait_for;
using tool_test::answer_message_box;
using tool_test::download_caption;
using tool_test::press_download;
using tool_test::monitor_text;
using tool_test::wait_for_monitor;

void set_video_address(const std::string& address) {
  platform::write_control_property(capture::main_window(), capture::kVideoAddressLabel, ControlProperty::caption,
                                   address);
}

void set_save_path(const fs::path& path) {
  platform::write_control_property(capture::main_window(), capture::kSavePathBox, ControlProperty::text,
                                   platform::utf8_to_gbk(path.string()));
}

// Types the path into the box as a user would, whatever characters it holds.
void type_save_path(const fs::path& path) {
  const platform::WindowHandle main = capture::main_window();
  platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text, "");
  ASSERT_TRUE(platform::inspection::type_utf8_text(main, capture::kSavePathBox, path.string()));
  // What the box shows, read as the program reads most texts: "?" for what GBK cannot hold.
  ASSERT_TRUE(wait_for([&] {
    return platform::read_control_property(main, capture::kSavePathBox, ControlProperty::text) ==
           platform::utf8_to_gbk(path.string());
  }));
}

std::size_t occurrences(const std::string& text, const std::string& sought) {
  std::size_t count = 0;
  for (std::size_t at = text.find(sought); at != std::string::npos; at = text.find(sought, at + 1)) ++count;
  return count;
}

// How often the stand-in recorder has started, and ended on a "q".
std::size_t starts_seen() { return occurrences(monitor_text(), "Input #0, hls"); }
std::size_t stops_seen() { return occurrences(monitor_text(), "received signal q"); }

std::string content_of(const fs::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Recording, TheFolderOfThisTestHoldsTheRecorder) {
  ASSERT_NE(platform::program_directory().find("INSTALL"), std::string::npos);
  ASSERT_TRUE(platform::path_exists(platform::program_directory() + "/kelvo.exe"));
}

TEST(Recording, AStartThatWritesNoLineSaysWhyAndPutsTheCaptionBack) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  const fs::path taken = folder.path() / "taken.mp4";
  std::ofstream(taken) << "an earlier recording";
  const struct {
    std::string address;
    fs::path save_path;
    std::string message;  // empty: the recording starts
    bool typed = false;   // typed into the box rather than set by the program
  } cases[] = {
      {"http://a.b/c.m3u", folder.path() / "1.mp4", "请输入正确的地址"},  // 16 bytes
      {"http://a.b/c.m3u8", folder.path() / "2.mp4", ""},                 // 17
      {text::gbk("http://录像/a.m3"), folder.path() / "3.mp4", "请输入正确的地址"},  // a Chinese character counts 2
      {text::gbk("http://录像/a.m3u"), folder.path() / "4.mp4", ""},
      {"", folder.path() / "5.mp4", "请输入正确的地址"},
      {"http://127.0.0.1/a\n.m3u8", folder.path() / "6.mp4", "保存路径或视频地址中含有换行符或无法识别的字符"},
      {"http://127.0.0.1/a.m3u8", folder.path() / "7\r.mp4", "保存路径或视频地址中含有换行符或无法识别的字符"},
      {"http://127.0.0.1/a.m3u8", taken, "文件已存在，请更改保存路径"},
      // "ö" has no GBK form: read as "?", the path would name another file.
      {"http://127.0.0.1/a.m3u8", folder.path() / "jörg.mp4", "文件路径中含有无法处理的字符", true},
      {"http://127.0.0.1/a.m3u8", folder.path() / "jörg" / "8.mp4", "文件路径中含有无法处理的字符", true},
      // The euro sign is one byte of code page 936, and one character on its way.
      {"http://127.0.0.1/a.m3u8", folder.path() / "€ 录像.mp4", "", true},
  };
  drive([&] {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.address + " " + c.save_path.string());
      set_video_address(c.address);
      if (c.typed) {
        type_save_path(c.save_path);
      } else {
        set_save_path(c.save_path);
      }
      ASSERT_EQ(download_caption(), text::gbk("点击下载"));
      const std::size_t starts_before = starts_seen();
      const std::size_t stops_before = stops_seen();

      press_download();
      if (c.message.empty()) {
        EXPECT_TRUE(wait_for([&] { return starts_seen() == starts_before + 1; }));
        EXPECT_EQ(download_caption(), text::gbk("停止下载"));
        press_download();
        EXPECT_TRUE(wait_for([&] { return stops_seen() == stops_before + 1; }));
      } else {
        answer_message_box(text::gbk(c.message));
        // The next press starts a recording rather than stopping none.
        EXPECT_TRUE(wait_for([] { return download_caption() == text::gbk("点击下载"); }));
      }
      ASSERT_TRUE(tool_test::shell_has_caught_up());
      EXPECT_EQ(starts_seen(), starts_before + (c.message.empty() ? 1 : 0)) << "a refused start runs no recorder";
      EXPECT_EQ(fs::exists(c.save_path), c.message.empty() || c.save_path == taken);
    }
    EXPECT_EQ(content_of(taken), "an earlier recording") << "a file already there is left alone";
    EXPECT_EQ(monitor_text().find("not found"), std::string::npos) << monitor_text();
  });
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << "no file of another name";
  }
}

TEST(Recording, AStopThatDoesNotFinishIsToldAndTheNextPressStopsAgainWhateverWasPressedMeanwhile) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  // The stand-in takes no notice of the first "q", as a recorder without a read time-out
  // does not on a stalled stream.
  drive([&] {
    set_video_address("http://127.0.0.1/live/stalled.m3u8");
    set_save_path(folder.path() / "a.mp4");
    const std::size_t stops_before = stops_seen();
    press_download();
    ASSERT_TRUE(wait_for([] { return capture::running_tool() == capture::ShellTool::recorder; }));
    press_download();
    EXPECT_EQ(download_caption(), text::gbk("点击下载"));
    // Nothing seems to happen, so the user presses again: a start, which waits behind the
    // stop and is then refused, as the recorder still runs.
    press_download();
    EXPECT_EQ(download_caption(), text::gbk("停止下载"));
    std::vector<platform::inspection::MessageBoxView> boxes;
    ASSERT_TRUE(wait_for([&] { return (boxes = platform::inspection::open_message_boxes()).size() == 2; },
                         capture::kRecorderStopTime + std::chrono::seconds(10)));
    // The file being recorded is there already, so that is what the start is refused for.
    std::set<std::string> messages;
    for (const auto& box : boxes) messages.insert(box.message);
    EXPECT_EQ(messages, (std::set<std::string>{
                            text::gbk("录制程序还没有结束，录像文件尚未写完（直播流可能卡住了）。请稍后再点击“停止下载”。"),
                            text::gbk("文件已存在，请更改保存路径")}));
    for (const auto& box : boxes) EXPECT_TRUE(platform::inspection::press_message_box_ok(box.id));
    // Once the writer has done with both presses, the recorder still runs, and the
    // caption offers to stop it.
    std::atomic<bool> writer_done{false};
    ASSERT_TRUE(capture::hand_to_shell_writer([&] { writer_done = true; }));
    ASSERT_TRUE(wait_for([&] { return writer_done.load(); }));
    EXPECT_EQ(download_caption(), text::gbk("停止下载"));
    EXPECT_EQ(capture::running_tool(), capture::ShellTool::recorder);
    EXPECT_EQ(stops_seen(), stops_before);

    press_download();
    EXPECT_TRUE(wait_for([&] { return stops_seen() == stops_before + 1; }));
    EXPECT_EQ(download_caption(), text::gbk("点击下载"));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
    EXPECT_EQ(capture::running_tool(), capture::ShellTool::none);
  });
}

TEST(Recording, EveryValueReachesTheRecorderWholeAndQStopsIt) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  // Placeholder words, shell syntax and Chinese in both values; the program's folder
  // holds "INSTALL".
  const std::string address = "http://127.0.0.1/OUT/$HOME/`id`/\"IN\"/a.m3u8?x=1&y=$(id)";
  const fs::path output = folder.path() / "录像 OUTPUT $USER.mp4";
  drive([&] {
    set_video_address(address);
    set_save_path(output);
    const std::size_t stops_before = stops_seen();
    press_download();
    EXPECT_TRUE(wait_for_monitor("Input #0, hls, from '" + address + "'\nOutput #0, mp4, to '" +
                                 platform::utf8_to_gbk(output.string()) + "'"))
        << monitor_text();
    EXPECT_TRUE(wait_for([&] { return fs::exists(output); }));
    press_download();
    EXPECT_TRUE(wait_for([&] { return stops_seen() == stops_before + 1; }));
    EXPECT_EQ(download_caption(), text::gbk("点击下载"));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
  });
  std::ifstream written(output);
  std::string first_line;
  EXPECT_TRUE(std::getline(written, first_line));
  EXPECT_EQ(first_line, "frame 1");
}

TEST(Recording, AStopWithNoRecorderRunningWritesNothing) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  // The recorder starts, cannot open its file in a folder that does not exist, says so
  // and ends: the caption still reads "停止下载".
  drive([&] {
    set_video_address("http://127.0.0.1/live/a.m3u8");
    set_save_path(folder.path() / "missing" / "a.mp4");
    press_download();
    ASSERT_TRUE(wait_for_monitor(": cannot open for writing"));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
    EXPECT_EQ(download_caption(), text::gbk("停止下载"));
    const std::size_t shown_before = monitor_text().size();

    press_download();
    EXPECT_TRUE(wait_for([] { return download_caption() == text::gbk("点击下载"); }));
    ASSERT_TRUE(tool_test::shell_has_caught_up());
    EXPECT_EQ(monitor_text().find("q: not found", shown_before), std::string::npos) << monitor_text();
  });
}

TEST(Recording, QuickPressesReachTheShellInTheirOrder) {
  test_support::running_main_window();
  const tool_test::TemporaryFolder folder;
  drive([&] {
    set_video_address("http://127.0.0.1/live/a.m3u8");
    int file = 0;
    for (const int starts : {1, 2, 1, 3}) {
      SCOPED_TRACE(starts);
      const std::size_t starts_before = starts_seen();
      const std::size_t stops_before = stops_seen();
      std::vector<fs::path> outputs;
      // Start and stop pressed back to back, each press queued behind the one before;
      // each start with a file of its own.
      for (int i = 0; i < starts; ++i) {
        outputs.push_back(folder.path() / (std::to_string(++file) + ".mp4"));
        set_save_path(outputs.back());
        press_download();
        press_download();
      }
      ASSERT_TRUE(wait_for([&] { return stops_seen() == stops_before + starts; }, std::chrono::seconds(20)))
          << monitor_text();
      ASSERT_TRUE(tool_test::shell_has_caught_up());
      EXPECT_EQ(download_caption(), text::gbk("点击下载"));
      EXPECT_EQ(capture::running_tool(), capture::ShellTool::none) << "nothing records once the caption says so";
      EXPECT_EQ(starts_seen(), starts_before + starts);
      EXPECT_EQ(stops_seen(), stops_before + starts) << "exactly one stop for each start";
      for (const fs::path& output : outputs) EXPECT_TRUE(fs::exists(output)) << output;
    }
    EXPECT_EQ(monitor_text().find("not found"), std::string::npos) << monitor_text();
  });
}

}  // namespace
