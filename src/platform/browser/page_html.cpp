// browser_page_html: the page's HTML through the engine's JavaScript, waited for within
// a bound.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/browser/view.h"
#include "platform/browser/view_impl.h"
#include "platform/callbacks/exception_barrier.h"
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

  // Called from the engine's callbacks: a completion that throws ends there.
  void answer(std::string html) noexcept {
    if (!complete) return;
    const std::function<void(std::string)> once = std::exchange(complete, nullptr);
    ran_without_exception([&] { once(std::move(html)); });
  }
};

// The string that the evaluation gave, or the empty text.
std::string evaluated_html(GObject* source, GAsyncResult* result) {
  GError* error = nullptr;
  const auto value = webkit::ObjectRef<JSCValue>::adopt(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error));
  if (error) {
    g_error_free(error);
    return {};
  }
  if (!value || !jsc_value_is_string(value.get())) return {};
  const std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value.get()), g_free);
  return text ? std::string(text.get()) : std::string();
}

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
  // HTML that cannot be copied out answers as no HTML, so the caller is not left waiting.
  std::string html;
  ran_without_exception([&] { html = evaluated_html(source, result); });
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
