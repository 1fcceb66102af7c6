#include "platform/gui/browser_slot.h"

#include <map>
#include <memory>

#include "platform/browser/view_gtk.h"
#include "platform/event_loop/ui_thread.h"
#include "platform/gui/browser.h"

namespace platform {
namespace gui_internal {
namespace {

// The views of the browser controls, by their widget. A view goes when its widget is
// destroyed with its window; the widget itself lives on until GTK lets it go.
std::map<GtkWidget*, std::unique_ptr<BrowserView>>& browser_views() {
  static std::map<GtkWidget*, std::unique_ptr<BrowserView>> views;
  return views;
}

void on_browser_widget_destroyed(GtkWidget* widget, gpointer) { browser_views().erase(widget); }

BrowserView* find_browser(WindowHandle window, std::string_view control) {
  const ControlRecord* record = find_control(window, control);
  if (record == nullptr || record->control.kind != ControlKind::web_browser) return nullptr;
  const auto found = browser_views().find(record->inner);
  return found == browser_views().end() ? nullptr : found->second.get();
}

}  // namespace

GtkWidget* create_browser_widget(ControlRecord& record) {
  auto view = std::make_unique<BrowserView>();
  view->set_load_begin_handler(record.control.on_load_begin);
  view->set_load_end_handler(record.control.on_load_end);
  GtkWidget* widget = browser_widget(*view);
  g_signal_connect(widget, "destroy", G_CALLBACK(on_browser_widget_destroyed), nullptr);
  browser_views()[widget] = std::move(view);
  return widget;
}

}  // namespace gui_internal

void browser_navigate(WindowHandle window, std::string_view control, std::string_view url) {
  run_on_ui_thread([&] {
    if (BrowserView* view = gui_internal::find_browser(window, control)) browser_navigate(*view, url);
  });
}

std::string browser_page_html(WindowHandle window, std::string_view control) {
  // Found and asked in one step on the UI thread, so that the view cannot go in between.
  const std::string name(control);
  return await_on_ui_thread<std::string>([window, name](std::function<void(std::string)> complete) {
    BrowserView* view = gui_internal::find_browser(window, name);
    if (view == nullptr) {
      complete({});
      return;
    }
    browser_request_page_html(*view, kPageHtmlWait, std::move(complete));
  });
}

}  // namespace platform
