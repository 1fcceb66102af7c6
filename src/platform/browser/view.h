#pragma once
// The embedded web browser: a view that shows pages, reports the requests that a page
// makes, and hands out the page's HTML.
//
// Every request that the engine starts (the document, scripts, images, fetch and
// XMLHttpRequest calls, media) raises load-begin with the request's URL as GBK and a job
// number. A load-begin handler that hooks the job with browser_hook_request makes the
// view raise load-end for that request once it has completed: its response has arrived
// in full, whatever its HTTP status. A request that fails (network error, cancelled,
// refused by the engine) has not completed and raises nothing. Both events carry the
// URL that the request started with. Requests always proceed unchanged; the view never
// holds, alters or cancels one.
//
// load-end hands no body: buffer is null and length 0. Fetching a response's body from
// the engine is an extra asynchronous copy out of its processes, and nothing reads it.
//
// All of this runs on the UI thread (see event_loop/ui_thread.h): the view is made there, its events
// are raised there, and the three operations carry themselves there when called from
// another thread.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The event types of the runtime's browser control: BrowserJob, LoadBeginHandler,
// LoadEndHandler. Jobs are numbered for the whole process, so a job alone names its
// request.
#include "platform/gui/runtime.h"

namespace platform {

// How long browser_page_html waits for the engine before it gives up with an empty text.
inline constexpr std::chrono::milliseconds kPageHtmlWait{5000};

class BrowserView {
 public:
  // Makes the view, sharing one engine per process whose data (cookies, cache) lives
  // under the user's XDG data and cache folders, in "livecap". UI thread only.
  BrowserView();
  ~BrowserView();
  BrowserView(const BrowserView&) = delete;
  BrowserView& operator=(const BrowserView&) = delete;

  void set_load_begin_handler(LoadBeginHandler handler);
  void set_load_end_handler(LoadEndHandler handler);

  struct Impl;
  // For the platform's own window code, which places the view (browser_view_gtk.h).
  [[nodiscard]] Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Starts loading `url` (a GBK text, handed to the engine as UTF-8) and returns at once.
// An empty or malformed address goes to the engine as well, which decides what to show.
void browser_navigate(BrowserView& view, std::string_view url);

// The outer HTML of the first "html" element of the page now shown, in the engine's
// UTF-8. Empty when no page has been asked for, when the page has none, or when the
// engine has not answered within `wait`. On the UI thread the wait iterates the main
// context, so other events go on being handled meanwhile.
[[nodiscard]] std::string browser_page_html(BrowserView& view, std::chrono::milliseconds wait = kPageHtmlWait);

// The same for a caller on the UI thread that takes the answer later: `complete` is
// called once, on the UI thread, with the HTML or the empty text.
void browser_request_page_html(BrowserView& view, std::chrono::milliseconds wait,
                               std::function<void(std::string)> complete);

// Marks the request of `job` so that its completion raises load-end. A job that has
// already completed, failed or was never given out is ignored.
void browser_hook_request(BrowserJob job);

}  // namespace platform
