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
using platform::inspection::is_text_end_in_view;
using platform::read_control_property;
using platform::write_control_property;
using test_support::drive;
using test_support::wait_for;

// What the recorder prints as it starts, in one burst of about 6 KB: its banner, a build
// configuration far wider than the box, the segments it opens, the streams and the first
// progress line, CR LF ended.
std::string recorder_header() {
  // Each option is 19 or 20 characters, so with the 16-character prefix the line is 16 + 10×19 +
  // 30×20 = 806 characters, far wider than the box and wrapped over many display lines.
  std::string configuration = "  configuration:";
  for (int i = 0; i < 40; ++i) configuration += " --enable-lib" + std::to_string(i) + "codec";
  std::vector<std::string> lines = {
      "ffmpeg version 6.0-full_build Copyright (c) 2000-2023 the FFmpeg developers",
      "  built with gcc 12.2.0 (Rev10, Built by MSYS2 project)",
      configuration,
      "  libavutil      58.  2.100 / 58.  2.100",
      "  libavcodec     60.  3.100 / 60.  3.100",
      "  libavformat    60.  3.100 / 60.  3.100",
  };
  // Thirty segment lines make up most of the length, bringing the burst past the 4096 bytes that
  // the burst test asserts.
  for (int segment = 0; segment < 30; ++segment) {
    lines.push_back("[hls @ 000001d2c5a0e780] Opening 'http://127.0.0.1:8080/live/segment_" + std::to_string(segment) +
                    ".ts' for reading");
  }
  for (const char* line : {
           "Input #0, hls, from 'http://127.0.0.1:8080/live/index.m3u8':",
           "  Duration: N/A, start: 1.400000, bitrate: N/A",
           "  Program 0",
           "    Stream #0:0: Video: h264 (High) ([27][0][0][0] / 0x001B), yuv420p(progressive), 1920x1080 [SAR 1:1 "
           "DAR 16:9], 30 fps, 30 tbr, 90k tbn",
           "    Stream #0:1: Audio: aac (LC) ([15][0][0][0] / 0x000F), 48000 Hz, stereo, fltp",
           "Output #0, mp4, to 'live.mp4':",
           "Stream mapping:",
           "  Stream #0:0 -> #0:0 (copy)",
           "  Stream #0:1 -> #0:1 (copy)",
           "Press [q] to stop, [?] for help",
           "frame=    0 fps=0.0 q=-1.0 size=       0kB time=00:00:00.00 bitrate=N/A speed=   0x",
       }) {
    lines.emplace_back(line);
  }
  std::string header;
  // Every line, the last one included, ends in CR LF, so the text ends right after a line break.
  for (const std::string& line : lines) header += line + "\r\n";
  return header;
}

// Each case writes one property and then reads it. What comes back is the written GBK bytes up to
// the first NUL, and empty for a property the control lacks, a shape box's caption, or an unknown
// control name.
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
    // The read follows the write with no UI iteration between them, so the write must already be
    // in place when write_control_property returns.
    write_control_property(w, c.control, c.property, c.written);
    EXPECT_EQ(read_control_property(w, c.control, c.property), c.read);
  }
  // The caption of a label is untouched by a write to its missing text property.
  write_control_property(w, "label", ControlProperty::caption, "kept");
  // A write to a label's text property is dropped rather than going to its caption.
  write_control_property(w, "label", ControlProperty::text, "lost");
  EXPECT_EQ(read_control_property(w, "label", ControlProperty::caption), "kept");
}

TEST_F(GuiTest, AppendsGoAfterTypedTextAndSplitCharactersArriveWhole) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  // Each character takes two GBK bytes, so substr(0, 3) ends halfway through the second character.
  const std::string chinese = text::gbk("监控");  // two double-byte characters
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    platform::edit_append_text(w, "box", "first\r\n");
    // The wait lets the typed keys reach the box, so the appends below must land after them.
    ASSERT_TRUE(platform::inspection::type_text(w, "box", text::gbk("用户输入")));
    ASSERT_TRUE(wait_for([&] { return read_control_property(w, "box", ControlProperty::text).ends_with(text::gbk("用户输入")); }));
    // One character arrives in two appends, as a poll may cut it.
    platform::edit_append_text(w, "box", chinese.substr(0, 3));
    // The second half completes the character cut by the first append; the expected text holds
    // that character whole.
    platform::edit_append_text(w, "box", chinese.substr(3) + "\n");
    EXPECT_EQ(read_control_property(w, "box", ControlProperty::text),
              "first\r\n" + text::gbk("用户输入") + chinese + "\n");
    // An appended text stops at its first NUL, as written texts do, so only "kept" lands.
    platform::edit_append_text(w, "box", std::string("kept\0lost", 9));
    EXPECT_TRUE(read_control_property(w, "box", ControlProperty::text).ends_with("\nkept"));
    // In a one-line edit, appends join with no separator between them.
    platform::edit_append_text(w, "line", "one");
    platform::edit_append_text(w, "line", "two");
    EXPECT_EQ(read_control_property(w, "line", ControlProperty::text), "onetwo");
  });
}

// Four workers each append 50 lines at the same time; exactly 200 newlines afterwards shows no
// append was lost.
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
    // The count is taken right after the joins, with no wait, so each append must have been
    // applied before it returned to its worker.
    const std::string box = read_control_property(w, "box", ControlProperty::text);
    EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 200);
  });
}

TEST_F(GuiTest, AfterABurstWithNothingAfterItTheLastLineIsInView) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  const std::string header = recorder_header();
  ASSERT_GT(header.size(), 4096u);
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    // The whole header goes in one append with nothing after it, so that append alone has to bring
    // the last line into view.
    platform::edit_append_text(w, "box", header);
    // Polls, since the view may reach the end only on a later layout of the new text.
    EXPECT_TRUE(wait_for([&] { return is_text_end_in_view(w, "box"); }));
  });
}

TEST_F(GuiTest, AResizedBoxThatFollowsItsEndStillShowsIt) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  struct Size {
    int width;
    int height;
  };
  // Narrower wraps the lines below the top anew, lower shows fewer of them, and wider
  // takes the wrapping back.
  const std::vector<Size> sizes = {{150, 100}, {150, 60}, {380, 110}};
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    platform::edit_append_text(w, "box", recorder_header());
    ASSERT_TRUE(wait_for([&] { return is_text_end_in_view(w, "box"); }));
    // Each size lays the wrapped text out anew; after each one the end must come back into view
    // with no new append.
    for (const Size& size : sizes) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
      ASSERT_TRUE(platform::inspection::resize_control(w, "box", size.width, size.height));
      // Waits for the new size to be applied, so the view is not checked on the old layout.
      ASSERT_TRUE(wait_for([&] {
        const std::optional<platform::Place> place = platform::inspection::control_place(w, "box");
        return place && place->width == size.width && place->height == size.height;
      }));
      EXPECT_TRUE(wait_for([&] { return is_text_end_in_view(w, "box"); }));
    }
  });
}

TEST_F(GuiTest, AUserWhoMovesAwayFromTheEndIsNotTakenBackUntilTheNextAppend) {
  const platform::WindowHandle w = platform::load_window(gui_test::test_window());
  struct Case {
    const char* action;
    bool (*act)(platform::WindowHandle, std::string_view);
  };
  const std::vector<Case> cases = {
      {"wheel", platform::inspection::scroll_wheel_up},
      {"Ctrl+Home", platform::inspection::move_caret_to_start},
      {"click", platform::inspection::click_into_text},
  };
  // Only the width is compared, since each case changes only the width, from 300 to 200.
  auto box_width_is = [&](int width) {
    const std::optional<platform::Place> place = platform::inspection::control_place(w, "box");
    return place && place->width == width;
  };
  drive([&] {
    ASSERT_TRUE(wait_for([&] { return platform::inspection::is_window_visible(w); }));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.action);
      // Each case starts from an empty box 300 wide, so the case before leaves no trace.
      write_control_property(w, "box", ControlProperty::text, "");
      ASSERT_TRUE(platform::inspection::resize_control(w, "box", 300, 100));
      ASSERT_TRUE(wait_for([&] { return box_width_is(300); }));
      platform::edit_append_text(w, "box", recorder_header());
      ASSERT_TRUE(wait_for([&] { return is_text_end_in_view(w, "box"); }));
      // Each action moves the view or the caret away from the end of the text.
      ASSERT_TRUE(c.act(w, "box"));
      // A narrower box lays the text out anew, moving its end further down; that must not
      // take the view back to it.
      ASSERT_TRUE(platform::inspection::resize_control(w, "box", 200, 100));
      ASSERT_TRUE(wait_for([&] { return box_width_is(200); }));
      // Checked at once, with no polling: the new layout alone must not bring the end back into
      // view.
      EXPECT_FALSE(is_text_end_in_view(w, "box"));
      platform::edit_append_text(w, "box", "frame=   25 fps=25\r\n");
      // The next append takes the view back to the end, even after the user moved away.
      EXPECT_TRUE(wait_for([&] { return is_text_end_in_view(w, "box"); }));
    }
  });
}

}  // namespace
