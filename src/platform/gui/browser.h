#pragma once
// The web-browser control of a loaded window: navigating it and reading its page. The
// control raises the load events of its template (runtime.h); a load-begin handler
// hooks a request with browser_hook_request (browser/view.h). Like every runtime
// operation these may be called from any thread; a control that is not a browser, or a
// window that has gone, makes them do nothing and read empty.

#include <string>
#include <string_view>

#include "platform/browser/view.h"
#include "platform/gui/runtime.h"

namespace platform {

// Starts loading `url` (GBK) in the control and returns at once.
void browser_navigate(WindowHandle window, std::string_view control, std::string_view url);

// The HTML of the page the control shows, in the engine's UTF-8 (browser/view.h).
[[nodiscard]] std::string browser_page_html(WindowHandle window, std::string_view control);

}  // namespace platform
