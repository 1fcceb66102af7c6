#pragma once
// The response stage of http_request, run once the final response's headers have
// arrived: it reads the whole body, takes the status text, the cookies that the server
// set and the redirect target from the raw headers, merges the cookies into the sent
// ones when asked, and turns the body into the response text, converting it from the
// character set that a meta tag near the start of the body declares.

#include "platform/http/transport.h"
#include "text/text.h"
#include "webclient/http_request.h"
#include "webclient/regex_object.h"

namespace webclient {

// Writes `status_text`, `returned_headers`, `returned_cookies`, `cookies` (through the
// merge), `location` and `response_bytes` of `params`, and nothing else; returns the
// response text. A read failure leaves "713 读取数据失败!" in `status_text` until the
// status text replaces it; the body read so far is kept. Without response headers it
// returns the empty text and writes nothing more.
//
// The response text is the body up to its first NUL byte. When the first 1024 bytes
// of that text declare a charset (`<meta ... charset=NAME`, ASCII case ignored) other
// than exactly "gbk" or "gb2312", the whole body is decoded from it and the response
// text becomes the result in GBK (up to its first NUL; a character that GBK cannot hold
// becomes "?"). A name that the converter does not know, or a conversion that fails,
// leaves the text unconverted.
[[nodiscard]] text::Text read_http_response(platform::HttpTransport& request, HttpRequestParams& params,
                                            RegexObject& regex);

}  // namespace webclient
