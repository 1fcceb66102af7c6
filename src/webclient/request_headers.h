#pragma once
// The request-header block that http_request hands to the transport.

#include "text/text.h"
#include "webclient/http_request.h"

namespace webclient {

// Builds the block from the request's parameters, `extra_headers` and `cookies` each up
// to its first NUL byte, in this order:
//  1. the caller's `extra_headers`, followed by "\r\n" when not empty;
//  2. with `default_headers`, each default line whose searched text ("User-Agent: ",
//     "Accept: ", "Accept-Encoding: ", "Accept-Language: ", "Content-Type:" for a POST
//     only, "Cache-Control: ") the block does not yet hold anywhere, ASCII case ignored;
//  3. with `normalize_names`, normalize_header_names (no "\r\n" after the last line);
//  4. "Connection: keep-alive\r\n" removed when the Connection header is exactly
//     keep-alive;
//  5. "\r\nCookie: <cookies>\r\n" appended (or "\r\n<cookies>\r\n" when `cookies`
//     holds "Cookie:" itself) when there are cookies and the block holds no "Cookie:".
[[nodiscard]] text::Text request_header_block(const HttpRequestParams& params);

}  // namespace webclient
