#pragma once
// The one browser engine of the process, shared by every view: its web context, data
// manager and cookie store. Internal to the browser code.

#include <webkit2/webkit2.h>

namespace platform::webkit {

// Made on first use, on the UI thread, and kept for the whole run like the engine
// processes it owns. Its data lives in $XDG_DATA_HOME/livecap (cookies, local storage,
// so that a login to a live site survives a restart) and its cache in
// $XDG_CACHE_HOME/livecap.
[[nodiscard]] WebKitWebContext* shared_web_context();

}  // namespace platform::webkit
