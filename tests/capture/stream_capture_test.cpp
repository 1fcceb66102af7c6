// The running tool's main window with the real browser: visiting a live room served
// from a loopback server, catching the playlist's address from the page's requests,
// cutting it out of the page's HTML, and copying it.
//
// The tests run in the order written: the first finds the tool as it starts, before any
// page and with an empty video address.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "capture/main_window.h"
#include "platform/event_loop/ui_thread.h"
#include "running_tool.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/loopback_http_server.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"

namespace {

namespace inspection = platform::inspection;
using platform::ControlProperty;
using test_support::drive;
using test_support::wait_for;

constexpr auto kPageWait = std::chrono::seconds(20);

class StreamCapture : public ::testing::Test {
 protected:
  void SetUp() override { main_ = test_support::running_main_window(); }

  [[nodiscard]] std::string video_address() const {
    return platform::read_control_property(main_, capture::kVideoAddressLabel, ControlProperty::caption);
  }

  void serve_page(const std::string& path, const std::string& body) {
    test_support::HttpResponse page;
    page.body = body;
    server_.serve(path, page);
  }
  void serve_playlist(const std::string& path, const std::string& gate = {}) {
    test_support::HttpResponse playlist;
    playlist.content_type = "application/vnd.apple.mpegurl";
    playlist.body = "#EXTM3U\n";
    playlist.gate = gate;
    server_.serve(path, playlist);
  }

  // As a user does it: the address typed into the address box, then "开始访问". Driver
  // thread only.
  void visit(const std::string& path) {
    platform::write_control_property(main_, capture::kAddressBox, ControlProperty::text, "");
    ASSERT_TRUE(inspection::type_text(main_, capture::kAddressBox, server_.url(path)));
    ASSERT_TRUE(inspection::click(main_, capture::kVisitButton));
    ASSERT_TRUE(wait_for([&] { return server_.request_count(path) > 0; }, kPageWait)) << path;
  }

  // Presses OK on the message box that shows `message`; false when none came.
  [[nodiscard]] static bool dismiss_message_box(const std::string& message) {
    std::uint64_t id = 0;
    const bool shown = wait_for([&] {
      for (const auto& box : inspection::open_message_boxes()) {
        if (box.message == message && box.caption == text::gbk("信息：")) id = box.id;
      }
      return id != 0;
    });
    return shown && inspection::press_message_box_ok(id);
  }

  test_support::LoopbackHttpServer server_;
  platform::WindowHandle main_;
};

TEST_F(StreamCapture, BeforeAnyPageParsingFailsAndTheEmptyAddressIsCopied) {
  ASSERT_EQ(video_address(), "");
  drive([&] {
    platform::set_clipboard_text("stale");
    ASSERT_TRUE(inspection::double_click(main_, capture::kVideoAddressLabel));
    EXPECT_TRUE(wait_for([] { return inspection::read_clipboard_text().empty(); }));

    ASSERT_TRUE(inspection::click(main_, capture::kParseButton));
    EXPECT_TRUE(dismiss_message_box(text::gbk("解析失败")));
    EXPECT_EQ(video_address(), "");
  });
}

TEST_F(StreamCapture, APlaylistThatTheScriptFetchesBecomesTheVideoAddress) {
  // ".m3u8" only in the query, by fetch and by XMLHttpRequest: the whole URL is shown.
  struct Case {
    const char* page;
    const char* script;
    const char* playlist;
  };
  const std::vector<Case> cases = {
      {"/room/fetch.html", "fetch('/api/play?format=.m3u8&room=7');", "/api/play?format=.m3u8&room=7"},
      {"/room/xhr.html",
       "const x = new XMLHttpRequest(); x.open('GET', '/api/xhr?stream=live.m3u8&t=2'); x.send();",
       "/api/xhr?stream=live.m3u8&t=2"},
  };
  serve_playlist("/api/play");
  serve_playlist("/api/xhr");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    serve_page(c.page, std::string("<html><body><script>") + c.script + "</script></body></html>");
    drive([&] {
      visit(c.page);
      EXPECT_TRUE(wait_for([&] { return video_address() == server_.url(c.playlist); }, kPageWait))
          << "label: " << video_address();
    });
  }
}

TEST_F(StreamCapture, TheLabelFollowsThePlaylistThatCompletedLast) {
  serve_page("/room/two.html",
             "<html><body><script>fetch('/live/a.m3u8?n=1'); fetch('/live/b.m3u8?n=2');</script></body></html>");
  serve_playlist("/live/a.m3u8", "a");
  serve_playlist("/live/b.m3u8", "b");
  drive([&] {
    visit("/room/two.html");
    ASSERT_TRUE(wait_for([&] { return server_.request_count("/live/a.m3u8") && server_.request_count("/live/b.m3u8"); }));
    server_.release("b");
    EXPECT_TRUE(wait_for([&] { return video_address() == server_.url("/live/b.m3u8?n=2"); }, kPageWait));
    server_.release("a");
    EXPECT_TRUE(wait_for([&] { return video_address() == server_.url("/live/a.m3u8?n=1"); }, kPageWait));
  });
}

TEST_F(StreamCapture, AnUpperCasePlaylistIsNeitherHookedNorShown) {
  // The page asks for ".M3U8" and then for a ".m3u8"; every caption the label takes is
  // recorded on the UI thread as events are handled.
  serve_page("/room/upper.html",
             "<html><body><script>fetch('/live/UP.M3U8').then(() => fetch('/live/low.m3u8'));</script></body></html>");
  serve_playlist("/live/UP.M3U8");
  serve_playlist("/live/low.m3u8");
  std::vector<std::string> captions;
  std::atomic<bool> finished{false};
  drive(
      [&] {
        visit("/room/upper.html");
        EXPECT_TRUE(wait_for([&] { return video_address() == server_.url("/live/low.m3u8"); }, kPageWait));
        finished = true;
        platform::post_to_ui_thread([] {});
      },
      [&] {
        std::string last = video_address();
        platform::iterate_ui_until([&] {
          const std::string now = video_address();
          if (now != last) captions.push_back(last = now);
          return finished.load();
        });
      });
  EXPECT_EQ(server_.request_count("/live/UP.M3U8"), 1);
  EXPECT_EQ(captions, std::vector<std::string>{server_.url("/live/low.m3u8")});
}

TEST_F(StreamCapture, ParsingCutsTheAddressOutOfThePageHtml) {
  struct Case {
    const char* name;
    std::string body;     // HTML text of the page's body, UTF-8
    std::string address;  // what the label shows (GBK); empty: "解析失败" and the label keeps its text
  };
  const std::vector<Case> cases = {
      {"two playlists", "<p>http://x/a.m3u8</p><p>http://x/b.m3u8</p>", "http://x/b.m3u8"},
      {"https in front", "<p>https://cdn.x/live/room.m3u8</p>", "https://cdn.x/live/room.m3u8"},
      {"inner http", "<p>https://a/p?u=http-b/x.m3u8</p>", "http-b/x.m3u8"},
      {"9 bytes", "<p>http.m3u8</p>", ""},
      {"no http before .m3u8", "<p>x.m3u8 then http://y/</p>", ""},
      // Cut out of the page's UTF-8, shown as the program's GBK.
      {"a Chinese path", "<p>http://x/\xE7\x9B\xB4\xE6\x92\xAD.m3u8</p>", text::gbk("http://x/直播.m3u8")},
      // GBK has no "ö": written as the browser requests it, the address names the same file.
      {"a path that GBK cannot hold", "<p>http://x/live/j\xC3\xB6rg.m3u8</p>", "http://x/live/j%C3%B6rg.m3u8"},
  };
  int page = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "/parse/" + std::to_string(++page) + ".html";
    const std::string ready = "/parse/ready-" + std::to_string(page);
    // The script holds neither marker; its request tells that the body has been parsed.
    serve_page(path, "<html><body>" + c.body + "<script>fetch('" + ready + "');</script></body></html>");
    drive([&] {
      platform::write_control_property(main_, capture::kVideoAddressLabel, ControlProperty::caption, "before");
      visit(path);
      ASSERT_TRUE(wait_for([&] { return server_.request_count(ready) > 0; }, kPageWait));
      ASSERT_TRUE(inspection::click(main_, capture::kParseButton));
      if (c.address.empty()) {
        EXPECT_TRUE(dismiss_message_box(text::gbk("解析失败")));
        EXPECT_EQ(video_address(), "before");
      } else {
        EXPECT_TRUE(wait_for([&] { return video_address() == c.address; })) << "label: " << video_address();
      }
    });
  }
}

TEST_F(StreamCapture, ADoubleClickCopiesTheVideoAddress) {
  const std::string address = text::gbk("http://x/直播.m3u8");
  drive([&] {
    platform::write_control_property(main_, capture::kVideoAddressLabel, ControlProperty::caption, address);
    ASSERT_TRUE(inspection::double_click(main_, capture::kVideoAddressLabel));
    EXPECT_TRUE(wait_for([&] { return inspection::read_clipboard_text() == address; }));
  });
}

}  // namespace
