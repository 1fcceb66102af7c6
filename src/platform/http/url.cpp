// Splitting URLs for the HTTP transport, with libcurl's URL parser.

#include <charconv>

#include "platform/encoding/charset.h"
#include "platform/http/curl_handles.h"
#include "platform/http/transport.h"

namespace platform {
namespace {

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, CURLU_DEFAULT_PORT) != CURLUE_OK) return std::nullopt;
  const curl::String owned(raw);
  return std::string(owned.get());
}

}  // namespace

std::optional<HttpUrl> crack_http_url(std::string_view url) {
  if (url.empty()) return std::nullopt;
  const curl::Url parsed(curl_url());
  if (!parsed) return std::nullopt;
  // Spaces are taken as they stand and dot segments are kept: the path goes to the
  // server as the caller wrote it.
  const std::string utf8 = gbk_to_utf8(url);
  if (curl_url_set(parsed.get(), CURLUPART_URL, utf8.c_str(), CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::optional<std::string> scheme = url_part(parsed.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = url_part(parsed.get(), CURLUPART_HOST);
  const std::optional<std::string> port = url_part(parsed.get(), CURLUPART_PORT);
  const std::optional<std::string> path = url_part(parsed.get(), CURLUPART_PATH);
  if (!scheme || (*scheme != "http" && *scheme != "https") || !host || !port || !path) return std::nullopt;

  HttpUrl result;
  result.secure = *scheme == "https";
  result.host = utf8_to_gbk(*host);
  const char* port_end = port->data() + port->size();
  if (std::from_chars(port->data(), port_end, result.port).ptr != port_end) return std::nullopt;
  std::string object_name = path->empty() ? std::string("/") : *path;
  if (const std::optional<std::string> query = url_part(parsed.get(), CURLUPART_QUERY)) object_name += '?' + *query;
  result.object_name = utf8_to_gbk(object_name);
  return result;
}

}  // namespace platform
