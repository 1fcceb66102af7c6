#pragma once
// The state behind a BrowserView, shared by the files that implement it.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/browser/view.h"
#include "platform/browser/webkit_object.h"

namespace platform {

struct BrowserView::Impl {
  // A request between its start and its completion or failure. It owns its signal
  // connections and drops them, with its reference to the resource, when it goes.
  struct Request {
    Impl* owner = nullptr;
    BrowserJob job = 0;
    std::string url_gbk;
    bool hooked = false;
    webkit::ObjectRef<WebKitWebResource> resource;
    gulong finished_handler = 0;
    gulong failed_handler = 0;
    ~Request();
  };

  Impl();
  ~Impl();

  void request_started(WebKitWebResource* resource, WebKitURIRequest* request);
  void request_finished(BrowserJob job);
  void request_failed(BrowserJob job);
  // True when the job is one of this view's requests in flight; it is then hooked.
  [[nodiscard]] bool hook(BrowserJob job);
  void start_page_html(std::chrono::milliseconds wait, std::function<void(std::string)> complete);

  webkit::ObjectRef<WebKitWebView> view;
  gulong started_handler = 0;
  LoadBeginHandler load_begin;
  LoadEndHandler load_end;
  std::unordered_map<BrowserJob, std::unique_ptr<Request>> in_flight;
};

}  // namespace platform
