// http_request against loopback servers: what goes out on the wire, the proxy and TLS
// paths, and the failure texts.

#include "webclient/http_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/event_loop/ui_thread.h"
#include "support/http_test_proxy.h"
#include "support/http_test_server.h"
#include "support/tls_test_identity.h"
#include "support/trusted_test_ca.h"
#include "text/gbk_literal.h"

namespace {

using test_support::HttpTestServer;
using test_support::proxy_handler;
using test_support::ProxyCredentials;
using test_support::respond;
using test_support::SeenRequest;
using test_support::ServerConnection;
using ::testing::ElementsAre;
using webclient::http_request;
using webclient::HttpRequestParams;
using namespace std::chrono_literals;

const std::string kUserAgent = "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)";
const std::string kAccept = "Accept: text/html, application/xhtml+xml, */*";
const std::string kAcceptEncoding = "Accept-Encoding: gbk, GB2312";
const std::string kAcceptLanguage = "Accept-Language: zh-cn";
const std::string kCacheControl = "Cache-Control: no-cache";

void answer_ok(const SeenRequest&, ServerConnection& connection) {
  respond(connection, "HTTP/1.1 200 OK", {}, "hello");
}

TEST(HttpRequest, DefaultRequestGoesOutAsTheClientAlwaysSentIt) {
  HttpTestServer server(answer_ok);
  HttpRequestParams params;
  EXPECT_EQ(http_request(server.url("/a?b=1"), params), "hello");
  EXPECT_EQ(params.status_text, "200 OK");
  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/a?b=1");
  EXPECT_THAT(seen[0].lines_without_transport_headers(),
              ElementsAre(kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl));
}

TEST(HttpRequest, VerbTableBodiesAndCookieLine) {
  HttpTestServer server(answer_ok);
  struct Case {
    int method;
    std::string verb;
    bool content_type;
  };
  const std::vector<Case> cases = {{0, "GET", false},     {1, "POST", true},     {2, "HEAD", false},
                                   {3, "PUT", false},     {4, "OPTIONS", false}, {5, "DELETE", false},
                                   {6, "TRACE", false},   {8, "GET", false},     {-1, "GET", false}};
  for (const Case& c : cases) {
    HttpRequestParams params{.method = c.method, .post_text = "k=v"};
    (void)http_request(server.url("/v"), params);
    EXPECT_EQ(params.status_text, "200 OK") << c.method;
  }
  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(seen[i].method, cases[i].verb) << cases[i].method;
    // A GET with a body sends it too; only HEAD never carries one.
    EXPECT_EQ(seen[i].body, cases[i].verb == "HEAD" ? "" : "k=v") << cases[i].method;
    EXPECT_EQ(seen[i].header("Content-Type").has_value(), cases[i].content_type) << cases[i].method;
  }

  // post_bytes wins over post_text and keeps its NUL bytes; post_text ends at its first.
  HttpRequestParams bytes{.method = 1, .post_text = "ignored", .cookies = "a=1; b=2",
                          .post_bytes = {'x', 0, 'y'}};
  (void)http_request(server.url("/bytes"), bytes);
  HttpRequestParams text{.method = 1, .post_text = std::string("cut\0here", 8)};
  (void)http_request(server.url("/text"), text);
  const std::vector<SeenRequest> posts = server.requests();
  ASSERT_EQ(posts.size(), cases.size() + 2);
  EXPECT_EQ(posts[cases.size()].body, std::string("x\0y", 3));
  EXPECT_EQ(posts[cases.size()].header("Cookie"), "a=1; b=2");
  EXPECT_EQ(posts[cases.size() + 1].body, "cut");
}

TEST(HttpRequest, CallerHeadersAreNormalisedAndSentInOrder) {
  HttpTestServer server(answer_ok);
  HttpRequestParams normalised{.cookies = "a=1",
                               .extra_headers = "user-agent: mine\r\nx-gbk-note: \xD6\xD0\r\nConnection: keep-alive",
                               .default_headers = false};
  (void)http_request(server.url(), normalised);
  // Without normalising, the cookie line follows an empty line, which is not sent.
  HttpRequestParams raw{.cookies = "a=1", .extra_headers = "x-raw: 1", .default_headers = false,
                        .normalize_names = false};
  (void)http_request(server.url(), raw);
  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_THAT(seen[0].lines_without_transport_headers(),
              ElementsAre("User-Agent: mine", "X-Gbk-Note: \xD6\xD0", "Connection: keep-alive", "Cookie: a=1"));
  EXPECT_THAT(seen[1].lines_without_transport_headers(), ElementsAre("x-raw: 1", "Cookie: a=1"));
}

// The caller's header text ends at its first NUL; the lines built after it still go out.
TEST(HttpRequest, NulEndsTheCallersHeaderTextOnly) {
  HttpTestServer server(answer_ok);
  HttpRequestParams params{.cookies = "a=1", .extra_headers = std::string("X-A: 1\0X-B: 2", 13)};
  (void)http_request(server.url(), params);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_THAT(server.requests()[0].lines_without_transport_headers(),
              ElementsAre("X-A: 1", kUserAgent, kAccept, kAcceptEncoding, kAcceptLanguage, kCacheControl,
                          "Cookie: a=1"));
}

TEST(HttpRequest, ServerCredentialsOnlyWhenBothAreGiven) {
  HttpTestServer server(answer_ok);
  HttpRequestParams both{.user = "u", .password = "p"};
  (void)http_request(server.url(), both);
  HttpRequestParams user_only{.user = "u"};
  (void)http_request(server.url(), user_only);
  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("Authorization"), "Basic dTpw");
  EXPECT_EQ(seen[1].header("Authorization"), std::nullopt);
}

TEST(HttpRequest, CredentialsAndCookiesStayWithTheirHostOnRedirect) {
  HttpTestServer other(answer_ok);
  HttpTestServer server([&other](const SeenRequest&, ServerConnection& c) {
    respond(c, "HTTP/1.1 302 Found", {"Location: http://localhost:" + std::to_string(other.port()) + "/landed"}, "");
  });
  HttpRequestParams params{.cookies = "session=secret", .user = "u", .password = "p"};
  EXPECT_EQ(http_request(server.url(), params), "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Cookie"), "session=secret");
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(other.requests()[0].target, "/landed");
  EXPECT_EQ(other.requests()[0].header("Cookie"), std::nullopt);
  EXPECT_EQ(other.requests()[0].header("Authorization"), std::nullopt);
}

TEST(HttpRequest, PlainRequestThroughTheProxy) {
  HttpTestServer server(answer_ok);
  HttpTestServer proxy(proxy_handler(ProxyCredentials{"pu", "pp"}));
  HttpRequestParams params{.proxy = "127.0.0.1:" + std::to_string(proxy.port()), .proxy_user = "pu",
                           .proxy_password = "pp"};
  EXPECT_EQ(http_request(server.url("/via"), params), "hello");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, server.url("/via"));

  HttpRequestParams without_credentials{.proxy = params.proxy};
  EXPECT_EQ(http_request(server.url("/via"), without_credentials), "proxy credentials wanted");
  EXPECT_EQ(without_credentials.status_text, "407 Proxy Authentication Required");
}

TEST(HttpRequest, FailureTextsBeforeTheResponse) {
  struct Case {
    std::string name;
    std::string url;
    HttpRequestParams params;
    std::string failure;
  };
  std::string refused_url;
  {
    HttpTestServer gone(answer_ok);
    refused_url = gone.url();
  }
  HttpTestServer silent([](const SeenRequest&, ServerConnection& c) { c.hang(); });
  HttpTestServer server(answer_ok);
  std::vector<Case> cases;
  cases.push_back({"empty URL", "", {}, "701 解析URL地址失败!"});
  cases.push_back({"other scheme", "ftp://127.0.0.1/x", {}, "701 解析URL地址失败!"});
  cases.push_back({"refused", refused_url, {.timeout_seconds = 5}, "711 发送请求失败!"});
  cases.push_back({"unresolvable", "http://no-such-host.invalid/", {.timeout_seconds = 5}, "711 发送请求失败!"});
  cases.push_back({"no answer", silent.url(), {.timeout_seconds = 1}, "712 服务器未响应!"});
  cases.push_back({"header line without a colon", server.url(),
                   {.extra_headers = "no colon", .default_headers = false, .normalize_names = false},
                   "710 设置协议头失败!"});
  for (Case& c : cases) {
    c.params.returned_headers = "untouched";
    c.params.location = "untouched";
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(http_request(c.url, c.params), "") << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s) << c.name;
    EXPECT_EQ(c.params.status_text, text::gbk(c.failure)) << c.name;
    EXPECT_EQ(c.params.returned_headers, "untouched") << c.name;
    EXPECT_EQ(c.params.location, "untouched") << c.name;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpRequest, UiThreadKeepsHandlingEventsDuringTheCall) {
  HttpTestServer server(answer_ok);
  platform::mark_ui_thread();
  bool handled = false;
  platform::post_to_ui_thread([&handled] { handled = true; });
  EXPECT_EQ(http_request(server.url()), "hello");
  EXPECT_TRUE(handled);
}

using SecureHttpRequest = test_support::TrustedTestCa;

TEST_F(SecureHttpRequest, HttpsDirectAndThroughTheProxy) {
  HttpTestServer server(answer_ok, test_support::TlsIdentity::load(certificates_->good_cert, certificates_->good_key));
  HttpTestServer proxy(proxy_handler());
  EXPECT_EQ(http_request(server.url("/direct")), "hello");
  HttpRequestParams params{.proxy = "127.0.0.1:" + std::to_string(proxy.port())};
  EXPECT_EQ(http_request(server.url("/tunnel"), params), "hello");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].target, "/tunnel");
}

TEST_F(SecureHttpRequest, CertificateForAnotherHostFailsTheSend) {
  HttpTestServer server(answer_ok, test_support::TlsIdentity::load(certificates_->wrong_host_cert,
                                                                   certificates_->wrong_host_key));
  HttpRequestParams params;
  EXPECT_EQ(http_request(server.url(), params), "");
  EXPECT_EQ(params.status_text, text::gbk("711 发送请求失败!"));
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
