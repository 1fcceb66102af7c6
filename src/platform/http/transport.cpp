#include "platform/http/transport.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/encoding/charset.h"
#include "platform/http/curl_handles.h"
#include "platform/http/exchange.h"
#include "platform/http/text.h"

namespace platform {
namespace {

// A server that keeps redirecting ends the request after this many hops.
constexpr long kMostRedirects = 10;

// libcurl's receive buffer: a large body comes in a few hundred blocks per 100 MiB
// rather than thousands, each handed over in one piece.
constexpr long kReceiveBuffer = 512 * 1024;

template <typename Value>
bool set(CURL* easy, CURLoption option, Value value) {
  return curl_easy_setopt(easy, option, value) == CURLE_OK;
}

bool set_text(CURL* easy, CURLoption option, const std::string& value) {
  return curl_easy_setopt(easy, option, value.c_str()) == CURLE_OK;
}

}  // namespace

bool http_available() {
  static std::once_flag once;
  static bool available = false;
  std::call_once(once, [] { available = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return available;
}

struct HttpTransport::Impl {
  std::string proxy_list;
  std::chrono::milliseconds timeout{30000};
  std::string host;  // UTF-8
  std::uint16_t port = 0;
  bool connected = false;
  std::string verb;
  bool follow_redirects = true;
  std::vector<std::string> header_lines;
  // Declared before the handle that points at them, so that they outlive it.
  curl::Slist header_list;
  std::vector<std::uint8_t> body;
  curl::Easy easy;
  // Declared last: it detaches the handle before the handle is cleaned up.
  std::unique_ptr<http::Exchange> exchange;

  [[nodiscard]] CURL* handle() const { return easy.get(); }
};

HttpTransport::HttpTransport() : impl_(std::make_unique<Impl>()) {}
HttpTransport::~HttpTransport() = default;

bool HttpTransport::open_session(std::string_view proxy_list) {
  if (!http_available() || impl_->easy) return false;
  impl_->easy.reset(curl_easy_init());
  CURL* easy = impl_->handle();
  if (easy == nullptr) return false;
  impl_->proxy_list = gbk_to_utf8(proxy_list);
  // An empty proxy and an empty no-proxy list keep the environment's proxy variables
  // from steering the request; open_request names the proxy when the list has one.
  return set(easy, CURLOPT_NOSIGNAL, 1L) && set(easy, CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1}) &&
         set(easy, CURLOPT_PROTOCOLS_STR, "http,https") && set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") &&
         set(easy, CURLOPT_FOLLOWLOCATION, 1L) && set(easy, CURLOPT_MAXREDIRS, kMostRedirects) &&
         set(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && set(easy, CURLOPT_PROXY, "") &&
         set(easy, CURLOPT_NOPROXY, "") && set(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
}

bool HttpTransport::set_timeout(std::chrono::milliseconds timeout) {
  if (!impl_->easy || timeout.count() < 1) return false;
  impl_->timeout = timeout;
  // libcurl keeps the connect time-out in 32 bits; a longer one would wrap around to
  // a short one, so it is capped at about 24 days. The inactivity limit stays exact.
  const long connect_ms = static_cast<long>(std::min<std::int64_t>(timeout.count(), INT32_MAX));
  return set(impl_->handle(), CURLOPT_CONNECTTIMEOUT_MS, connect_ms);
}

bool HttpTransport::connect(std::string_view host, std::uint16_t port) {
  if (!impl_->easy) return false;
  const std::string utf8 = gbk_to_utf8(host);
  const curl::Url check(curl_url());
  if (!check || curl_url_set(check.get(), CURLUPART_HOST, utf8.c_str(), 0) != CURLUE_OK) return false;
  impl_->host = utf8;
  impl_->port = port;
  impl_->connected = true;
  return true;
}

bool HttpTransport::open_request(std::string_view verb, std::string_view object_name, bool secure) {
  if (!impl_->connected || verb.empty()) return false;
  CURL* easy = impl_->handle();
  const char* scheme = secure ? "https" : "http";
  const std::string url = std::string(scheme) + "://" + impl_->host + ':' + std::to_string(impl_->port) +
                          http::encode_request_target(gbk_to_utf8(object_name));
  std::string proxy = http::choose_proxy(impl_->proxy_list, scheme);
  if (!proxy.empty() && proxy.find("://") == std::string::npos) proxy.insert(0, "http://");
  impl_->verb = std::string(verb);
  bool method_set;
  if (impl_->verb == "GET") {
    method_set = set(easy, CURLOPT_HTTPGET, 1L);
  } else if (impl_->verb == "HEAD") {
    method_set = set(easy, CURLOPT_NOBODY, 1L);
  } else if (impl_->verb == "POST") {
    method_set = set(easy, CURLOPT_POST, 1L);
  } else {
    method_set = set_text(easy, CURLOPT_CUSTOMREQUEST, impl_->verb);
  }
  return method_set && set_text(easy, CURLOPT_URL, url) && set(easy, CURLOPT_PATH_AS_IS, 1L) &&
         set_text(easy, CURLOPT_PROXY, proxy);
}

bool HttpTransport::set_credentials(HttpCredentialTarget target, std::string_view user, std::string_view password) {
  if (!impl_->easy) return false;
  CURL* easy = impl_->handle();
  const bool server = target == HttpCredentialTarget::server;
  return set(easy, server ? CURLOPT_HTTPAUTH : CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
         set_text(easy, server ? CURLOPT_USERNAME : CURLOPT_PROXYUSERNAME, gbk_to_utf8(user)) &&
         set_text(easy, server ? CURLOPT_PASSWORD : CURLOPT_PROXYPASSWORD, gbk_to_utf8(password));
}

bool HttpTransport::verify_certificates() {
  if (!impl_->easy) return false;
  CURL* easy = impl_->handle();
  bool ok = set(easy, CURLOPT_SSL_VERIFYPEER, 1L) && set(easy, CURLOPT_SSL_VERIFYHOST, 2L) &&
            set(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L) && set(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  // libcurl reads its CA store from the place it was built with; the OpenSSL variables
  // replace that store as they do for every other OpenSSL program.
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
    ok = ok && set(easy, CURLOPT_CAINFO, file) && set(easy, CURLOPT_PROXY_CAINFO, file);
  }
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0') {
    ok = ok && set(easy, CURLOPT_CAPATH, dir) && set(easy, CURLOPT_PROXY_CAPATH, dir);
  }
  return ok;
}

bool HttpTransport::set_automatic_cookies(bool automatic) {
  if (!impl_->easy) return false;
  // An empty cookie file starts libcurl's cookie store in memory, for this transfer only.
  return !automatic || set(impl_->handle(), CURLOPT_COOKIEFILE, "");
}

bool HttpTransport::set_follow_redirects(bool follow) {
  if (!impl_->easy) return false;
  impl_->follow_redirects = follow;
  return set(impl_->handle(), CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
}

bool HttpTransport::add_headers(std::string_view block) {
  if (!impl_->easy) return false;
  std::optional<std::vector<std::string>> lines = http::header_lines(block);
  if (!lines) return false;
  impl_->header_lines.insert(impl_->header_lines.end(), lines->begin(), lines->end());
  return true;
}

bool HttpTransport::send(std::span<const std::uint8_t> body) {
  if (impl_->verb.empty() || impl_->exchange) return false;
  CURL* easy = impl_->handle();
  const bool post = impl_->verb == "POST";
  const bool sends_body = impl_->verb != "HEAD" && (!body.empty() || post || impl_->verb == "PUT");
  bool ok = true;
  if (sends_body) {
    impl_->body.assign(body.begin(), body.end());
    // Never a null pointer: libcurl would read the body from standard input instead.
    static const char kNoBody[] = "";
    const void* data = impl_->body.empty() ? static_cast<const void*>(kNoBody) : impl_->body.data();
    ok = set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(impl_->body.size())) &&
         set(easy, CURLOPT_POSTFIELDS, data);
    // A body turns libcurl's request into a POST; any other verb is named again, and
    // keeps its body when redirected (a POST becomes a GET on 301, 302 and 303).
    if (!post) {
      ok = ok && set_text(easy, CURLOPT_CUSTOMREQUEST, impl_->verb) &&
           set(easy, CURLOPT_POSTREDIR, long{CURL_REDIR_POST_ALL});
    }
  }

  // libcurl would add Accept, Content-Type and Expect of its own; a header that ends in
  // ";" removes them unless the block names them itself.
  std::vector<std::string> lines = impl_->header_lines;
  for (const char* own : {"Accept", "Content-Type", "Expect"}) {
    if (!http::has_header(lines, own)) lines.push_back(std::string(own) + ':');
  }
  curl_slist* list = nullptr;
  for (const std::string& line : lines) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) {
      ok = false;
      break;
    }
    list = longer;
  }
  impl_->header_list.reset(list);
  if (!ok || !set(easy, CURLOPT_HTTPHEADER, list)) return false;

  impl_->exchange = std::make_unique<http::Exchange>(easy, impl_->timeout, impl_->follow_redirects,
                                                     sends_body ? impl_->body.size() : 0);
  return impl_->exchange->send();
}

bool HttpTransport::receive_response() { return impl_->exchange && impl_->exchange->receive(); }

HttpRead HttpTransport::read_data(std::vector<std::uint8_t>& body) {
  return impl_->exchange ? impl_->exchange->read(body) : HttpRead::failed;
}

std::optional<std::string> HttpTransport::raw_headers() const {
  return impl_->exchange ? impl_->exchange->headers() : std::nullopt;
}

}  // namespace platform
