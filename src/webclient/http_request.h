#pragma once
// The web client's general HTTP(S) request. One call sends one request and returns the
// response body as text; the raw response headers, the status text, the cookies that
// the server set, the redirect target and the body as bytes come back through the
// parameters. Nothing is kept between calls.
//
// The call runs on the calling thread and blocks it while it connects, sends and reads,
// up to the time-out for each phase; between its steps it handles the UI thread's
// pending events (platform::process_events), so a caller on the UI thread must expect
// other event handlers to run meanwhile.
//
// On a failure the call returns the empty text and puts a numbered failure text
// ("700 ..." to "712 ...") into `status_text`; out-fields that the failing step did not
// reach keep what they held. A failure while the body is read ends only the reading:
// what was read is kept, and the status text replaces the failure text.
//
// Texts are GBK, and every text that goes to the transport ends at its first NUL byte.
// See platform/http/transport.h for how the URL, header lines and credentials go out.

#include <string_view>

#include "text/text.h"

namespace webclient {

// Every parameter of http_request after the URL, in the client's own order and with its
// defaults. "in" fields are read, "out" fields written, and `cookies` both.
struct HttpRequestParams {
  // in: 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT; any
  // other value GET.
  int method = 0;
  // in: the request body when `post_bytes` is empty. Every method but HEAD sends a body
  // that it is given.
  text::Text post_text{};
  // in/out: cookies to send, name=value pairs joined by "; " (a text that itself holds
  // "Cookie:" is sent as its own header line). After a cookie merge, the merged list.
  text::Text cookies{};
  // out: the cookies that the response set, joined by "; "; after a merge, the merged
  // list. Replaced, never appended to, once the response headers are read.
  text::Text returned_cookies{};
  // in: request header lines from the caller, separated by "\r\n".
  text::Text extra_headers{};
  // out: the raw response headers: the status line and every header line, each ended
  // by "\r\n", and an empty line at the end.
  text::Text returned_headers{};
  // in: true keeps the request from following redirects.
  bool disable_redirects = false;
  // in: basic authentication for the server, used when both are given.
  text::Text user{};
  text::Text password{};
  // in: the proxy as "host:port"; empty for a direct connection.
  text::Text proxy{};
  // in: basic authentication for the proxy, used when both are given.
  text::Text proxy_user{};
  text::Text proxy_password{};
  // in: the time-out of every phase in seconds; below 1 means 30 seconds.
  int timeout_seconds = 0;
  // out: the target of the last "Location: " header line; written only when the
  // response has one.
  text::Text location{};
  // out: the status text (such as "200 OK") on success, the failure text on a failure.
  text::Text status_text{};
  // out: the response body as received, NUL bytes included.
  text::ByteArray response_bytes{};
  // in: merge the returned cookies into the sent ones.
  bool auto_merge_cookies = true;
  // in: add the default request headers that the block lacks.
  bool default_headers = true;
  // in: the request body as bytes; when not empty it is sent instead of `post_text`.
  text::ByteArray post_bytes{};
  // in: re-case the header names with normalize_header_names.
  bool normalize_names = true;
};

// Sends the request and returns the response text: the body up to its first NUL byte,
// converted to GBK from the character set that a meta tag in its first 1024 bytes
// declares, unless that is "gbk" or "gb2312" or a name the converter does not know.
[[nodiscard]] text::Text http_request(std::string_view url, HttpRequestParams& params);

// The same for a caller that wants none of the out-fields.
[[nodiscard]] text::Text http_request(std::string_view url, HttpRequestParams&& params = {});

}  // namespace webclient
