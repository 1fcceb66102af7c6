// Navigating, the page's HTML, and where the engine keeps its data.

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/browser/fixture.h"

namespace browser_test {
namespace {

using test_support::ui_wait_for;

constexpr auto kShortWait = std::chrono::milliseconds(300);

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(BrowserTest, PageHtmlIsEmptyBeforeAnyPage) {
  EXPECT_EQ(platform::browser_page_html(*view_), "");
}

TEST_F(BrowserTest, PageHtmlIsTheOuterHtmlOfTheHtmlElementInUtf8) {
  // "直播 http://x/a.m3u8" written as UTF-8; the HTML comes back in the engine's UTF-8.
  serve_page("/page.html",
             "<!doctype html><html lang='zh'><head><title>t</title></head>"
             "<body><p id='m'>\xE7\x9B\xB4\xE6\x92\xAD http://x/a.m3u8</p></body></html>");
  platform::browser_navigate(*view_, server_.url("/page.html"));
  ASSERT_TRUE(wait_until_loaded());

  EXPECT_EQ(platform::browser_page_html(*view_),
            "<html lang=\"zh\"><head><title>t</title></head>"
            "<body><p id=\"m\">\xE7\x9B\xB4\xE6\x92\xAD http://x/a.m3u8</p></body></html>");
}

TEST_F(BrowserTest, PageHtmlAnswersAWorkerThreadWhileTheUiThreadRuns) {
  serve_page("/worker.html", "<html><body>from a worker</body></html>");
  platform::browser_navigate(*view_, server_.url("/worker.html"));
  ASSERT_TRUE(wait_until_loaded());

  std::string html;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    html = platform::browser_page_html(*view_);
    done = true;
  });
  const bool answered = ui_wait_for([&] { return done.load(); });
  worker.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(html, "<html><head></head><body>from a worker</body></html>");
}

// A page whose script tells the test through a synchronous request that it has begun,
// keeps the engine busy for `busy_ms` and then runs `afterwards`.
class BusyPageTest : public BrowserTest {
 protected:
  [[nodiscard]] bool show_busy_page(int busy_ms, const std::string& afterwards = {}) {
    serve_page("/busy.html",
               "<html><body><script>"
               "const x = new XMLHttpRequest(); x.open('GET', '/busy-start', false); x.send();"
               "const end = Date.now() + " + std::to_string(busy_ms) + "; while (Date.now() < end) {}" +
                   afterwards + "</script></body></html>");
    serve_text("/busy-start", "");
    platform::browser_navigate(*view_, server_.url("/busy.html"));
    return wait_for_requests("/busy-start");
  }
};

TEST_F(BusyPageTest, PageHtmlGivesUpWithAnEmptyTextWhenThePageDoesNotAnswer) {
  // Busy for seconds, and asking once more when it is through.
  ASSERT_TRUE(show_busy_page(8000, "fetch('/busy-end');"));
  EXPECT_EQ(platform::browser_page_html(*view_, kShortWait), "");
  EXPECT_EQ(server_.request_count("/busy-end"), 0) << "the page was still busy when the wait gave up";
  // Not left spinning after the test: it would outlive the test program.
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(platform::browser_widget(*view_)));
}

TEST_F(BusyPageTest, PageHtmlThatArrivesAfterTheWaitDoesNotCompleteAgain) {
  // Busy far past the wait: the HTML that the engine hands over afterwards comes too
  // late for the request that gave up.
  ASSERT_TRUE(show_busy_page(2000));
  std::vector<std::string> answers;
  platform::browser_request_page_html(*view_, std::chrono::milliseconds(100),
                                      [&](std::string html) { answers.push_back(std::move(html)); });
  ASSERT_TRUE(ui_wait_for([&] { return !answers.empty(); }));
  EXPECT_EQ(answers.front(), "");
  // The engine answers evaluations in the order they were asked for: once a second one
  // has its answer, the first one's has come as well.
  EXPECT_NE(platform::browser_page_html(*view_), "");
  test_support::ui_drain();
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(BrowserTest, NavigateHandsTheAddressToTheEngineAsUtf8) {
  // "/直播.html" in GBK; the engine asks for its UTF-8 bytes, escaped.
  serve_page("/%E7%9B%B4%E6%92%AD.html", "<html><body>room</body></html>");
  platform::browser_navigate(*view_, "http://127.0.0.1:" + std::to_string(server_.port()) + "/\xD6\xB1\xB2\xA5.html");
  ASSERT_TRUE(wait_for_requests("/%E7%9B%B4%E6%92%AD.html"));
  EXPECT_TRUE(ui_wait_for([&] { return began(server_.url("/%E7%9B%B4%E6%92%AD.html")); }));
}

TEST_F(BrowserTest, EmptyAndMalformedAddressesGoToTheEngineWhichCarriesOn) {
  for (const char* address : {"", "not an address", "http://", "::::"}) {
    platform::browser_navigate(*view_, address);
    test_support::ui_drain();
  }
  serve_page("/after.html", "<html><body>after</body></html>");
  platform::browser_navigate(*view_, server_.url("/after.html"));
  ASSERT_TRUE(ui_wait_for([&] { return began(server_.url("/after.html")); }));
  ASSERT_TRUE(wait_until_loaded());
  EXPECT_EQ(platform::browser_page_html(*view_), "<html><head></head><body>after</body></html>");
}

TEST_F(BrowserTest, CookiesAreKeptUnderTheUsersDataFolder) {
  serve_page("/login", "<html><body>in</body></html>",
             {{"Set-Cookie", "livecap_session=kept-across-runs; Max-Age=3600; Path=/"}});
  serve_page("/account", "<html><body>account</body></html>");
  platform::browser_navigate(*view_, server_.url("/login"));
  ASSERT_TRUE(wait_for_requests("/login"));
  ASSERT_TRUE(wait_until_loaded());

  platform::browser_navigate(*view_, server_.url("/account"));
  ASSERT_TRUE(wait_for_requests("/account"));
  const auto requests = server_.requests();
  const auto account = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/account"; });
  ASSERT_NE(account, requests.end());
  EXPECT_EQ(account->headers.count("cookie") ? account->headers.at("cookie") : "", "livecap_session=kept-across-runs");

  const auto folder = test_support::gui_test_home() / "data" / "livecap";
  const auto store = folder / "cookies.sqlite";
  EXPECT_TRUE(ui_wait_for([&] { return read_file(store).find("kept-across-runs") != std::string::npos; }))
      << store << " does not hold the cookie";
  struct stat info {};
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(std::filesystem::is_directory(test_support::gui_test_home() / "cache" / "livecap"));
}

TEST_F(BrowserTest, LivePlayersFindTheCodecsTheyFeedMediaSourceWith) {
  // Live sites' players hand H.264 and AAC to Media Source, and ask first whether it takes them.
  serve_page("/codecs.html",
             "<html><body><script>"
             "const ok = window.MediaSource && MediaSource.isTypeSupported('video/mp4; codecs=\"avc1.42E01E,mp4a.40.2\"');"
             "fetch('/codecs?supported=' + ok);"
             "</script></body></html>");
  platform::browser_navigate(*view_, server_.url("/codecs.html"));
  ASSERT_TRUE(wait_for_requests("/codecs"));
  const auto requests = server_.requests();
  const auto codecs = std::find_if(requests.begin(), requests.end(), [](auto& r) { return r.path == "/codecs"; });
  EXPECT_EQ(codecs->target, "/codecs?supported=true");
}

}  // namespace
}  // namespace browser_test
