#pragma once
// A browser view in a plain window, a loopback server for its pages, and a record of
// the events the view raises. Requests whose URL holds ".m3u8" are hooked, as the
// capture code does.

#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/view.h"
#include "platform/browser/view_gtk.h"
#include "support/gui_session.h"
#include "support/loopback_http_server.h"
#include "support/ui_wait.h"

namespace browser_test {

struct LoadEvent {
  std::string url;
  platform::BrowserJob job = 0;
  bool had_body = false;
};

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 509, 216);
    view_ = std::make_unique<platform::BrowserView>();
    gtk_container_add(GTK_CONTAINER(window_), platform::browser_widget(*view_));
    gtk_widget_show_all(window_);
    view_->set_load_begin_handler([this](std::string_view url, platform::BrowserJob job) {
      begins_.push_back({std::string(url), job, false});
      if (url.find(".m3u8") != std::string_view::npos) platform::browser_hook_request(job);
    });
    view_->set_load_end_handler(
        [this](std::string_view url, platform::BrowserJob job, const std::uint8_t* buffer, std::size_t length) {
          ends_.push_back({std::string(url), job, buffer != nullptr || length != 0});
        });
  }

  void TearDown() override {
    view_.reset();
    gtk_widget_destroy(window_);
    test_support::ui_drain();
  }

  using Headers = std::vector<std::pair<std::string, std::string>>;

  void serve_page(const std::string& path, const std::string& body, Headers headers = {}) {
    test_support::HttpResponse response;
    response.body = body;
    response.headers = std::move(headers);
    server_.serve(path, std::move(response));
  }
  void serve_text(const std::string& path, const std::string& body = "#EXTM3U\n", const std::string& gate = {}) {
    test_support::HttpResponse response;
    response.content_type = "application/vnd.apple.mpegurl";
    response.body = body;
    response.gate = gate;
    server_.serve(path, std::move(response));
  }
  void serve_status(const std::string& path, int status, Headers headers) {
    test_support::HttpResponse response;
    response.status = status;
    response.headers = std::move(headers);
    server_.serve(path, std::move(response));
  }

  [[nodiscard]] bool began(const std::string& url) const {
    return std::any_of(begins_.begin(), begins_.end(), [&](const LoadEvent& e) { return e.url == url; });
  }
  [[nodiscard]] std::vector<std::string> ended_urls() const {
    std::vector<std::string> urls;
    for (const auto& e : ends_) urls.push_back(e.url);
    return urls;
  }
  [[nodiscard]] bool wait_until_loaded() {
    auto* web_view = WEBKIT_WEB_VIEW(platform::browser_widget(*view_));
    return test_support::ui_wait_for([&] { return webkit_web_view_get_uri(web_view) && !webkit_web_view_is_loading(web_view); });
  }
  [[nodiscard]] bool wait_for_requests(const std::string& path, int count = 1) {
    return test_support::ui_wait_for([&] { return server_.request_count(path) >= count; });
  }

  test_support::LoopbackHttpServer server_;
  GtkWidget* window_ = nullptr;
  std::unique_ptr<platform::BrowserView> view_;
  std::vector<LoadEvent> begins_;
  std::vector<LoadEvent> ends_;
};

}  // namespace browser_test
