// The transport against a TLS server with throwaway certificates, and through a proxy.

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/http/transport.h"
#include "support/http_test_proxy.h"
#include "support/http_test_server.h"
#include "support/tls_test_identity.h"
#include "support/trusted_test_ca.h"
#include "transport_run.h"

namespace {

using test_support::basic_credentials;
using test_support::HttpTestServer;
using test_support::Outcome;
using test_support::proxy_handler;
using test_support::ProxyCredentials;
using test_support::respond;
using test_support::run;
using test_support::SeenRequest;
using test_support::ServerConnection;
using test_support::TlsIdentity;

void answer_ok(const SeenRequest&, ServerConnection& connection) {
  respond(connection, "HTTP/1.1 200 OK", {}, "hello");
}

class SecureTransport : public test_support::TrustedTestCa {
 protected:
  static std::shared_ptr<const TlsIdentity> identity(const std::string& cert, const std::string& key) {
    auto loaded = TlsIdentity::load(cert, key);
    EXPECT_TRUE(loaded) << cert;
    return loaded;
  }
  static std::shared_ptr<const TlsIdentity> good() {
    return identity(certificates_->good_cert, certificates_->good_key);
  }
};

TEST_F(SecureTransport, TrustedCertificateCarriesTheRequest) {
  HttpTestServer server(answer_ok, good());
  const Outcome outcome = run({.url = server.url("/secret?x=1")});
  EXPECT_EQ(outcome.body, "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/secret?x=1");
}

TEST_F(SecureTransport, CertificatesThatDoNotVerifyFailTheSend) {
  HttpTestServer wrong_host(answer_ok, identity(certificates_->wrong_host_cert, certificates_->wrong_host_key));
  HttpTestServer unknown_ca(answer_ok, identity(certificates_->unknown_ca_cert, certificates_->unknown_ca_key));
  EXPECT_FALSE(run({.url = wrong_host.url()}).sent);
  EXPECT_FALSE(run({.url = unknown_ca.url()}).sent);
  EXPECT_TRUE(wrong_host.requests().empty());
  EXPECT_TRUE(unknown_ca.requests().empty());

  // Without the test CA the system's store decides, and it does not know the test CA.
  HttpTestServer good_server(answer_ok, good());
  ::unsetenv("SSL_CERT_FILE");
  EXPECT_FALSE(run({.url = good_server.url()}).sent);
}

TEST_F(SecureTransport, HttpsGoesThroughTheProxyTunnel) {
  HttpTestServer server(answer_ok, good());
  HttpTestServer proxy(proxy_handler());
  const Outcome outcome = run({.url = server.url("/t"), .proxy = "127.0.0.1:" + std::to_string(proxy.port())});
  EXPECT_EQ(outcome.body, "hello");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].method, "CONNECT");
  EXPECT_EQ(proxy.requests()[0].target, "127.0.0.1:" + std::to_string(server.port()));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/t");
}

TEST_F(SecureTransport, ProxyCredentialsOpenTheTunnel) {
  HttpTestServer server(answer_ok, good());
  HttpTestServer proxy(proxy_handler(ProxyCredentials{"pu", "pp"}));
  const std::string proxy_name = "127.0.0.1:" + std::to_string(proxy.port());

  EXPECT_FALSE(run({.url = server.url(), .proxy = proxy_name}).sent);

  const Outcome outcome = run({.url = server.url(), .proxy = proxy_name}, [](platform::HttpTransport& transport) {
    ASSERT_TRUE(transport.set_credentials(platform::HttpCredentialTarget::proxy, "pu", "pp"));
  });
  EXPECT_EQ(outcome.body, "hello");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Proxy-Authorization"), std::nullopt);
}

TEST(ProxyTransport, PlainRequestIsForwardedWithItsCredentials) {
  HttpTestServer server(answer_ok);
  // The GBK password of the request goes out as UTF-8.
  HttpTestServer proxy(proxy_handler(ProxyCredentials{"pu", "p\xE4\xB8\xAD"}));
  const std::string proxy_name = "127.0.0.1:" + std::to_string(proxy.port());

  const Outcome refused = run({.url = server.url("/p"), .proxy = proxy_name});
  ASSERT_TRUE(refused.headers);
  EXPECT_EQ(refused.headers->rfind("HTTP/1.1 407 ", 0), 0u);
  EXPECT_TRUE(server.requests().empty());

  const Outcome passed = run({.url = server.url("/p?q=1"), .proxy = "http=" + proxy_name},
                             [](platform::HttpTransport& transport) {
                               ASSERT_TRUE(transport.set_credentials(platform::HttpCredentialTarget::proxy, "pu",
                                                                     "p\xD6\xD0"));
                             });
  EXPECT_EQ(passed.body, "hello");
  const std::vector<SeenRequest> seen = proxy.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].target, server.url("/p?q=1"));
  EXPECT_EQ(seen[1].header("Proxy-Authorization"), "Basic " + basic_credentials("pu", "p\xE4\xB8\xAD"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/p?q=1");
}

TEST(ProxyTransport, ProxyListServesOnlyItsScheme) {
  HttpTestServer server(answer_ok);
  HttpTestServer proxy(proxy_handler());
  const std::string proxy_port = std::to_string(proxy.port());

  EXPECT_EQ(run({.url = server.url("/direct"), .proxy = "https=127.0.0.1:" + proxy_port}).body, "hello");
  EXPECT_TRUE(proxy.requests().empty());

  EXPECT_EQ(run({.url = server.url("/proxied"), .proxy = "https=127.0.0.1:1;http=127.0.0.1:" + proxy_port}).body,
            "hello");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, server.url("/proxied"));
}

}  // namespace
