#pragma once
// The main window's browser and the stream's address: visiting the typed address,
// catching the playlist's address from the page's requests, cutting it out of the page's
// HTML, and copying it. The address lives only as the caption of the video-address label.
// All five are event handlers and run on the UI thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/gui/runtime.h"

namespace capture {

// "开始访问": the browser loads the text of the address box, whatever it holds.
void on_visit_clicked();

// A request of the page begins: one whose URL holds ".m3u8" is hooked, so that its
// completion is reported. The request itself goes on unchanged.
void on_resource_load_begin(std::string_view url, platform::BrowserJob job);

// A hooked request has completed: its URL becomes the video address, each time.
void on_resource_loaded(std::string_view url, platform::BrowserJob job, const std::uint8_t* buffer,
                        std::size_t length);

// "点击解析": the address cut out of the page's HTML, or "解析失败".
void on_parse_clicked();

// A double-click on the video address puts it on the clipboard.
void on_address_double_clicked();

}  // namespace capture
