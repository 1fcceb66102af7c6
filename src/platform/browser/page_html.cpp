// browser_page_html: the page's HTML through the engine's JavaScript, waited for within
// a bound.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/browser/view.h"
#include "platform/browser/view_impl.h"
#include "platform/event_loop/ui_thread.h"

namespace platform {
namespace {

// Runs in a world of its own, so that the page's scripts cannot replace what it calls.
constexpr const char* kScript =
    "(function () { const html = document.querySelector('html'); return html ? html.outerHTML : ''; })()";
constexpr const char* kScriptWorld = "livecap-page-html";

// One evaluation in flight. The engine calls back exactly once, also after a cancel, and
// that callback frees it; the time-out only cancels and answers early. Whichever answers
// first is the only answer: the engine's late callback finds the completion gone.
struct PendingHtml {
  std::function<void(std::string)> complete;
  webkit::ObjectRef<GCancellable> cancellable = webkit::ObjectRef<GCancellable>::adopt(g_cancellable_new());
  guint timeout = 0;

  void answer(std::string html) {
    if (!complete) return;
    const std::function<void(std::string)> once = std::exchange(complete, nullptr);
    once(std::move(html));
  }
};

gboolean on_timeout(gpointer data) {
  auto* pending = static_cast<PendingHtml*>(data);
  pending->timeout = 0;
  g_cancellable_cancel(pending->cancellable.get());
  pending->answer({});
  return G_SOURCE_REMOVE;
}

void on_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingHtml> pending(static_cast<PendingHtml*>(data));
  if (pending->timeout != 0) g_source_remove(pending->timeout);
  std::string html;
  GError* error = nullptr;
  const auto value = webkit::ObjectRef<JSCValue>::adopt(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
  if (error) {
    g_error_free(error);
  } else if (value && jsc_value_is_string(value.get())) {
    const std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
    if (text) html = text.get();
  }
  pending->answer(std::move(html));
}

}  // namespace

void BrowserView::Impl::start_page_html(std::chrono::milliseconds wait, std::function<void(std::string)> complete) {
  // A view that has never been asked to load anything shows no page.
  if (webkit_web_view_get_uri(view.get()) == nullptr) {
    complete({});
    return;
  }
  auto pending = std::make_unique<PendingHtml>();
  pending->complete = std::move(complete);
  pending->timeout = g_timeout_add(static_cast<guint>(std::max<std::int64_t>(wait.count(), 0)), on_timeout, pending.get());
  GCancellable* cancellable = pending->cancellable.get();
  webkit_web_view_evaluate_javascript(view.get(), kScript, -1, kScriptWorld, nullptr, cancellable, on_evaluated,
                                      pending.release());
}

void browser_request_page_html(BrowserView& view, std::chrono::milliseconds wait,
                               std::function<void(std::string)> complete) {
  view.impl().start_page_html(wait, std::move(complete));
}

std::string browser_page_html(BrowserView& view, std::chrono::milliseconds wait) {
  return await_on_ui_thread<std::string>([&view, wait](std::function<void(std::string)> complete) {
    browser_request_page_html(view, wait, std::move(complete));
  });
}

}  // namespace platform
