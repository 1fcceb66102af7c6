// The view's load events against real pages: which requests raise load-begin, and
// which completions raise load-end.

#include <set>

#include "platform/browser/fixture.h"

namespace browser_test {
namespace {

using test_support::ui_wait_for;

TEST_F(BrowserTest, LoadBeginComesForEveryKindOfRequestThePageMakes) {
  serve_page("/kinds.html",
             "<!doctype html><html><head><script src='/kind/script.js'></script></head><body>"
             "<img src='/kind/image.png'>"
             "<video src='/kind/media.mp4' muted></video>"
             "<script>"
             "fetch('/kind/fetch?via=fetch');"
             "const x = new XMLHttpRequest(); x.open('GET', '/kind/xhr?via=xhr'); x.send();"
             "</script></body></html>");
  serve_text("/kind/script.js", "var loaded = true;");

  const std::vector<std::string> expected = {
      server_.url("/kinds.html"),          server_.url("/kind/script.js"),    server_.url("/kind/image.png"),
      server_.url("/kind/media.mp4"),      server_.url("/kind/fetch?via=fetch"), server_.url("/kind/xhr?via=xhr"),
  };
  platform::browser_navigate(*view_, server_.url("/kinds.html"));
  ASSERT_TRUE(ui_wait_for([&] { return std::all_of(expected.begin(), expected.end(), [&](auto& u) { return began(u); }); }))
      << "load-begin came for " << begins_.size() << " requests";

  std::set<platform::BrowserJob> jobs;
  for (const auto& event : begins_) {
    EXPECT_GT(event.job, 0) << event.url;
    jobs.insert(event.job);
  }
  EXPECT_EQ(jobs.size(), begins_.size()) << "every request has a job of its own";
}

TEST_F(BrowserTest, LoadEndFollowsTheOrderInWhichHookedRequestsComplete) {
  // Both playlists are requested at once; the server holds each until the test lets it
  // go, so the one requested first completes last.
  serve_page("/two.html",
             "<html><body><script>"
             "fetch('/live/first.m3u8?token=1');"
             "const x = new XMLHttpRequest(); x.open('GET', '/live/second.m3u8?token=2'); x.send();"
             "</script></body></html>");
  serve_text("/live/first.m3u8", "#EXTM3U\n", "first");
  serve_text("/live/second.m3u8", "#EXTM3U\n", "second");
  const std::string first = server_.url("/live/first.m3u8?token=1");
  const std::string second = server_.url("/live/second.m3u8?token=2");

  platform::browser_navigate(*view_, server_.url("/two.html"));
  ASSERT_TRUE(wait_for_requests("/live/first.m3u8"));
  ASSERT_TRUE(wait_for_requests("/live/second.m3u8"));

  server_.release("second");
  ASSERT_TRUE(ui_wait_for([&] { return !ends_.empty(); }));
  server_.release("first");
  ASSERT_TRUE(ui_wait_for([&] { return ends_.size() == 2; }));

  // The document completed before either playlist, unhooked, so it raised nothing.
  EXPECT_EQ(ended_urls(), (std::vector<std::string>{second, first}));
  for (const auto& end : ends_) {
    EXPECT_FALSE(end.had_body) << "load-end hands no body";
    const auto begin = std::find_if(begins_.begin(), begins_.end(), [&](auto& b) { return b.url == end.url; });
    ASSERT_NE(begin, begins_.end());
    EXPECT_EQ(begin->job, end.job) << end.url;
  }
}

TEST_F(BrowserTest, CompletionIsAnyResponseButNotAFailure) {
  // One request after another, so the events come in this order. A connection closed
  // without an answer fails; a 404 and a redirect are responses and complete. A redirect is reported with
  // the address the request started with.
  serve_page("/outcomes.html",
             "<html><body><script>"
             "(async () => {"
             "  try { await fetch('/dropped.m3u8'); } catch (e) {}"
             "  await fetch('/missing.m3u8');"
             "  await fetch('/moved.m3u8');"
             "  await fetch('/last.m3u8');"
             "})();"
             "</script></body></html>");
  test_support::HttpResponse dropped;
  dropped.drop = true;
  server_.serve("/dropped.m3u8", dropped);
  serve_status("/moved.m3u8", 302, {{"Location", "/target.m3u8"}});
  serve_text("/target.m3u8");
  serve_text("/last.m3u8");

  platform::browser_navigate(*view_, server_.url("/outcomes.html"));
  ASSERT_TRUE(ui_wait_for([&] { return !ends_.empty() && ends_.back().url == server_.url("/last.m3u8"); }))
      << "ended: " << ends_.size();

  EXPECT_TRUE(began(server_.url("/dropped.m3u8")));
  EXPECT_EQ(ended_urls(), (std::vector<std::string>{server_.url("/missing.m3u8"), server_.url("/moved.m3u8"),
                                                    server_.url("/last.m3u8")}));
}

TEST_F(BrowserTest, OnlyHookedRequestsRaiseLoadEnd) {
  // The page's own requests hold no ".m3u8" and are not hooked; the last one is a
  // playlist, whose load-end comes after every earlier completion has been reported.
  serve_page("/plain.html",
             "<html><body><script>"
             "(async () => { await fetch('/data.json'); await fetch('/M3U8/list.M3U8'); await fetch('/end.m3u8'); })();"
             "</script></body></html>");
  serve_text("/data.json", "{}");
  serve_text("/M3U8/list.M3U8");
  serve_text("/end.m3u8");

  platform::browser_navigate(*view_, server_.url("/plain.html"));
  ASSERT_TRUE(ui_wait_for([&] { return !ends_.empty(); }));
  EXPECT_TRUE(began(server_.url("/data.json")));
  EXPECT_TRUE(began(server_.url("/M3U8/list.M3U8")));
  EXPECT_EQ(ended_urls(), std::vector<std::string>{server_.url("/end.m3u8")});
}

TEST_F(BrowserTest, HookingAJobThatIsNotInFlightIsIgnored) {
  serve_page("/once.html", "<html><body><script>fetch('/once.m3u8');</script></body></html>");
  serve_text("/once.m3u8");
  platform::browser_navigate(*view_, server_.url("/once.html"));
  ASSERT_TRUE(ui_wait_for([&] { return ends_.size() == 1; }));
  platform::browser_hook_request(ends_.front().job);
  platform::browser_hook_request(0);
  platform::browser_hook_request(ends_.front().job + 1000);
  test_support::ui_drain();
  EXPECT_EQ(ends_.size(), 1u);
}

TEST_F(BrowserTest, AViewGoneBeforeItsRequestCompletesReportsNothing) {
  // The window keeps the widget, and with it the page, after the view object is gone.
  serve_page("/held.html", "<html><body><script>fetch('/held.m3u8').then(() => fetch('/after.txt'));</script></body></html>");
  serve_text("/held.m3u8", "#EXTM3U\n", "held");
  auto reported = std::make_shared<bool>(false);
  view_->set_load_end_handler([reported](std::string_view, platform::BrowserJob, const std::uint8_t*, std::size_t) {
    *reported = true;
  });
  platform::browser_navigate(*view_, server_.url("/held.html"));
  ASSERT_TRUE(wait_for_requests("/held.m3u8"));
  ASSERT_TRUE(ui_wait_for([&] { return began(server_.url("/held.m3u8")); }));

  view_.reset();
  server_.release("held");
  // The page's next request shows that the engine has seen the playlist complete.
  ASSERT_TRUE(wait_for_requests("/after.txt"));
  test_support::ui_drain();
  EXPECT_FALSE(*reported);
}

}  // namespace
}  // namespace browser_test
