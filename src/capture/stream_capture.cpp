#include "capture/stream_capture.h"

#include "capture/main_window.h"
#include "capture/stream_address.h"
#include "platform/browser/view.h"
#include "platform/encoding/charset.h"
#include "platform/gui/browser.h"
#include "text/gbk_literal.h"

namespace capture {

using platform::ControlProperty;

void on_visit_clicked() {
  const std::string address = platform::read_control_property(main_window(), kAddressBox, ControlProperty::text);
  platform::browser_navigate(main_window(), kBrowser, address);
}

void on_resource_load_begin(std::string_view url, platform::BrowserJob job) {
  if (names_playlist(url)) platform::browser_hook_request(job);
}

void on_resource_loaded(std::string_view url, platform::BrowserJob, const std::uint8_t*, std::size_t) {
  if (names_playlist(url)) platform::write_control_property(main_window(), kVideoAddressLabel, ControlProperty::caption, url);
}

void on_parse_clicked() {
  const std::string address = address_from_html(platform::browser_page_html(main_window(), kBrowser));
  if (!is_usable_address(address)) {
    platform::message_box(text::gbk("解析失败"));
    return;
  }
  // Cut out of the page's UTF-8; the label, like every text of the program, holds GBK.
  // A character that GBK cannot hold goes in as the browser would request it, so that
  // the address still names the page's stream.
  platform::write_control_property(main_window(), kVideoAddressLabel, ControlProperty::caption,
                                   platform::utf8_to_gbk_percent_encoding(address));
}

void on_address_double_clicked() {
  platform::set_clipboard_text(
      platform::read_control_property(main_window(), kVideoAddressLabel, ControlProperty::caption));
}

}  // namespace capture
