#include "webclient/http_request.h"

#include <array>
#include <chrono>
#include <span>

#include "platform/event_loop/ui_thread.h"
#include "platform/http/transport.h"
#include "text/gbk_literal.h"
#include "text/text_cut.h"
#include "webclient/http_response.h"
#include "webclient/regex_object.h"
#include "webclient/request_headers.h"

namespace webclient {
namespace {

constexpr std::array<std::string_view, 8> kVerbs = {"GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};

std::string_view verb_for(int method) {
  return method >= 0 && method < static_cast<int>(kVerbs.size()) ? kVerbs[static_cast<std::size_t>(method)] : "GET";
}

// Counted in 64 bits, so that no number of seconds can overflow.
std::chrono::milliseconds timeout_for(int seconds) {
  return seconds > 0 ? std::chrono::milliseconds(std::chrono::seconds(seconds)) : std::chrono::seconds(30);
}

// The proxy serves https requests for every scheme they meet, plain ones as the http
// entry only, as the client always named it.
std::string proxy_list_for(std::string_view proxy, bool secure) {
  if (proxy.empty()) return {};
  return secure ? std::string(proxy) : "http=" + std::string(proxy);
}

text::Text fail(HttpRequestParams& params, std::string_view utf8_failure) {
  params.status_text = text::gbk(utf8_failure);
  return {};
}

}  // namespace

text::Text http_request(std::string_view url, HttpRequestParams& params) {
  RegexObject regex;
  if (!platform::http_available()) return fail(params, "700 当前系统不支持WinHttp服务!");
  platform::process_events();

  const std::optional<platform::HttpUrl> parts = platform::crack_http_url(text::up_to_nul(url));
  if (!parts) return fail(params, "701 解析URL地址失败!");
  platform::process_events();

  platform::HttpTransport transport;
  if (!transport.open_session(proxy_list_for(text::up_to_nul(params.proxy), parts->secure))) {
    return fail(params, "702 创建WinHttp会话失败!");
  }
  platform::process_events();
  if (!transport.set_timeout(timeout_for(params.timeout_seconds))) return fail(params, "705 设置超时时间失败!");
  platform::process_events();
  if (!transport.connect(parts->host, parts->port)) return fail(params, "703 创建WinHttp连接失败!");
  platform::process_events();
  if (!transport.open_request(verb_for(params.method), parts->object_name, parts->secure)) {
    return fail(params, "704 创建WinHttp请求失败!");
  }
  platform::process_events();

  const std::string_view user = text::up_to_nul(params.user);
  const std::string_view password = text::up_to_nul(params.password);
  if (!user.empty() && !password.empty() &&
      !transport.set_credentials(platform::HttpCredentialTarget::server, user, password)) {
    return fail(params, "707 设置代理凭证失败!");
  }
  const std::string_view proxy_user = text::up_to_nul(params.proxy_user);
  const std::string_view proxy_password = text::up_to_nul(params.proxy_password);
  if (!proxy_user.empty() && !proxy_password.empty() &&
      !transport.set_credentials(platform::HttpCredentialTarget::proxy, proxy_user, proxy_password)) {
    return fail(params, "707 设置代理凭证失败!");
  }
  if (!transport.verify_certificates()) return fail(params, "忽略错误/证书错误  失败！");
  // With cookies to send, cookies that redirect responses set go on with the later hops.
  if (!transport.set_automatic_cookies(!params.cookies.empty())) return fail(params, "708 禁止自动设置Cookies失败!");
  if (params.disable_redirects && !transport.set_follow_redirects(false)) return fail(params, "709 重定向设置失败!");

  if (!transport.add_headers(request_header_block(params))) return fail(params, "710 设置协议头失败!");
  platform::process_events();

  const std::string_view post_text = text::up_to_nul(params.post_text);
  const std::span<const std::uint8_t> body =
      params.post_bytes.empty()
          ? std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(post_text.data()), post_text.size())
          : std::span<const std::uint8_t>(params.post_bytes);
  if (!transport.send(body)) return fail(params, "711 发送请求失败!");
  platform::process_events();
  if (!transport.receive_response()) return fail(params, "712 服务器未响应!");
  platform::process_events();

  return read_http_response(transport, params, regex);
}

text::Text http_request(std::string_view url, HttpRequestParams&& params) { return http_request(url, params); }

}  // namespace webclient
