#pragma once
// Text rules of the HTTP transport that need no library: the request target, the choice
// of proxy and the header lines handed to libcurl. Private to the transport.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::http {

// The path and query with every byte that a request line cannot carry as it stands
// (beyond ASCII, space, control bytes) percent-encoded; "%" and the rest stay, so an
// already encoded target is not encoded twice.
[[nodiscard]] std::string encode_request_target(std::string_view utf8_target);

// The entry of a proxy list that serves `scheme`: "scheme=host:port" for
// that scheme, else the first entry without a scheme; empty for a direct connection.
[[nodiscard]] std::string choose_proxy(std::string_view proxy_list, std::string_view scheme);

// The header block cut into lines for libcurl: empty lines skipped, "Name:" without a
// value turned into libcurl's "Name;" so that it goes out as an empty header. Nothing
// when a line must not be sent (see HttpTransport::add_headers).
[[nodiscard]] std::optional<std::vector<std::string>> header_lines(std::string_view block);

// Whether one of the lines is a header of that name (ASCII case ignored).
[[nodiscard]] bool has_header(const std::vector<std::string>& lines, std::string_view name);

}  // namespace platform::http
