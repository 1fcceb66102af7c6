#include "platform/browser/view.h"

#include <utility>
#include <vector>

#include "platform/browser/engine.h"
#include "platform/browser/view_gtk.h"
#include "platform/browser/view_impl.h"
#include "platform/callbacks/exception_barrier.h"
#include "platform/encoding/charset.h"
#include "platform/event_loop/ui_thread.h"

namespace platform {
namespace {

// Every view of the process, for hooking by job alone, and the last job given out.
// UI thread only.
std::vector<BrowserView::Impl*>& live_views() {
  static std::vector<BrowserView::Impl*> views;
  return views;
}
BrowserJob last_job = 0;

// The engine's signals run the view's handlers; one that throws ends with its signal.
void on_resource_load_started(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest* request,
                              gpointer data) {
  ran_without_exception([&] { static_cast<BrowserView::Impl*>(data)->request_started(resource, request); });
}

// The engine emits "failed" and then "finished" for a request that fails; the failure
// handler drops the request first, so "finished" finds nothing to report.
void on_resource_finished(WebKitWebResource*, gpointer data) {
  const auto* request = static_cast<BrowserView::Impl::Request*>(data);
  ran_without_exception([request] { request->owner->request_finished(request->job); });
}

void on_resource_failed(WebKitWebResource*, GError*, gpointer data) {
  const auto* request = static_cast<BrowserView::Impl::Request*>(data);
  ran_without_exception([request] { request->owner->request_failed(request->job); });
}

}  // namespace

BrowserView::Impl::Request::~Request() {
  if (!resource) return;
  g_signal_handler_disconnect(resource.get(), finished_handler);
  g_signal_handler_disconnect(resource.get(), failed_handler);
}

BrowserView::Impl::Impl()
    // A new view comes with a floating reference; sinking it makes that reference ours.
    : view(webkit::ObjectRef<WebKitWebView>::adopt(
          WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(webkit::shared_web_context()))))) {
  started_handler = g_signal_connect(view.get(), "resource-load-started", G_CALLBACK(on_resource_load_started), this);
  live_views().push_back(this);
}

BrowserView::Impl::~Impl() {
  // The widget may live on in its window; nothing of ours may be called from it after this.
  std::erase(live_views(), this);
  in_flight.clear();
  g_signal_handler_disconnect(view.get(), started_handler);
}

void BrowserView::Impl::request_started(WebKitWebResource* resource, WebKitURIRequest* uri_request) {
  const BrowserJob job = ++last_job;  // starts at 1 and does not wrap within any real run

  auto request = std::make_unique<Request>();
  request->owner = this;
  request->job = job;
  const char* uri = webkit_uri_request_get_uri(uri_request);
  request->url_gbk = utf8_to_gbk(uri ? uri : "");
  request->resource = webkit::ObjectRef<WebKitWebResource>::share(resource);
  request->finished_handler = g_signal_connect(resource, "finished", G_CALLBACK(on_resource_finished), request.get());
  request->failed_handler = g_signal_connect(resource, "failed", G_CALLBACK(on_resource_failed), request.get());
  const std::string url = request->url_gbk;
  in_flight[job] = std::move(request);

  // The handler runs to its end before this signal returns, so a hook it sets is in
  // place before the engine can report the request's completion.
  if (load_begin) {
    const LoadBeginHandler handler = load_begin;
    handler(url, job);
  }
}

void BrowserView::Impl::request_finished(BrowserJob job) {
  auto found = in_flight.find(job);
  if (found == in_flight.end()) return;
  // Taken out of the table before the handler runs: the handler may start a nested main
  // loop in which more requests start and end.
  const std::unique_ptr<Request> request = std::move(found->second);
  in_flight.erase(found);
  if (request->hooked && load_end) {
    const LoadEndHandler handler = load_end;
    handler(request->url_gbk, job, nullptr, 0);
  }
}

void BrowserView::Impl::request_failed(BrowserJob job) { in_flight.erase(job); }

bool BrowserView::Impl::hook(BrowserJob job) {
  const auto found = in_flight.find(job);
  if (found == in_flight.end()) return false;
  found->second->hooked = true;
  return true;
}

BrowserView::BrowserView() : impl_(std::make_unique<Impl>()) {}

BrowserView::~BrowserView() = default;

void BrowserView::set_load_begin_handler(LoadBeginHandler handler) { impl_->load_begin = std::move(handler); }

void BrowserView::set_load_end_handler(LoadEndHandler handler) { impl_->load_end = std::move(handler); }

void browser_navigate(BrowserView& view, std::string_view url) {
  const std::string utf8 = gbk_to_utf8(url);
  run_on_ui_thread([&] { webkit_web_view_load_uri(view.impl().view.get(), utf8.c_str()); });
}

void browser_hook_request(BrowserJob job) {
  run_on_ui_thread([job] {
    for (BrowserView::Impl* view : live_views()) {
      if (view->hook(job)) return;
    }
  });
}

GtkWidget* browser_widget(BrowserView& view) { return GTK_WIDGET(view.impl().view.get()); }

}  // namespace platform
