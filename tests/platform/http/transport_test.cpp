#include "platform/http/transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/http_test_server.h"
#include "transport_run.h"

namespace {

using platform::HttpRead;
using platform::HttpTransport;
using test_support::Outcome;
using test_support::TestRequest;
using test_support::run;
using test_support::HttpTestServer;
using test_support::respond;
using test_support::SeenRequest;
using test_support::ServerConnection;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

void answer_ok(const SeenRequest&, ServerConnection& connection) {
  respond(connection, "HTTP/1.1 200 OK", {"X-Test: yes"}, "hello");
}

TEST(CrackHttpUrl, SplitsHttpAndHttpsUrls) {
  struct Case {
    std::string url;
    bool secure;
    std::string host;
    std::uint16_t port;
    std::string object_name;
  };
  const std::vector<Case> cases = {
      {"http://example.com", false, "example.com", 80, "/"},
      {"https://a.example:8443/x/../y?q=1 2#frag", true, "a.example", 8443, "/x/../y?q=1 2"},
      {"HTTPS://user:secret@h.example/p", true, "h.example", 443, "/p"},
      {"http://[::1]:99/a?b=1", false, "[::1]", 99, "/a?b=1"},
      {"http://h/\xD6\xD0\xCE\xC4?k=\xD6\xD0", false, "h", 80, "/\xD6\xD0\xCE\xC4?k=\xD6\xD0"},
  };
  for (const Case& c : cases) {
    const std::optional<platform::HttpUrl> url = platform::crack_http_url(c.url);
    ASSERT_TRUE(url) << c.url;
    EXPECT_EQ(url->secure, c.secure) << c.url;
    EXPECT_EQ(url->host, c.host) << c.url;
    EXPECT_EQ(url->port, c.port) << c.url;
    EXPECT_EQ(url->object_name, c.object_name) << c.url;
  }
  for (const char* bad : {"", "example.com/x", "ftp://example.com/", "http://", "http://h:70000/", "http://a b/"}) {
    EXPECT_FALSE(platform::crack_http_url(bad)) << bad;
  }
}

TEST(HttpTransport, ConnectTakesTheHostsThatUrlsName) {
  for (const char* host : {"example.com", "127.0.0.1", "[::1]", "\xD6\xD0\xCE\xC4.example"}) {
    HttpTransport transport;
    ASSERT_TRUE(transport.open_session(""));
    EXPECT_TRUE(transport.connect(host, 80)) << host;
  }
  HttpTransport transport;
  ASSERT_TRUE(transport.open_session(""));
  EXPECT_FALSE(transport.connect("a b", 80));
}

TEST(HttpTransport, GetSendsOnlyTheGivenHeadersAndReadsTheResponse) {
  HttpTestServer server(answer_ok);
  const Outcome outcome = run({.url = server.url("/a?b=1"), .headers = "X-One: 1\r\nX-Two: 2\r\n"});
  ASSERT_TRUE(outcome.received);
  EXPECT_EQ(outcome.last_read, HttpRead::end);
  EXPECT_EQ(outcome.body, "hello");
  ASSERT_TRUE(outcome.headers);
  EXPECT_EQ(*outcome.headers, "HTTP/1.1 200 OK\r\nX-Test: yes\r\nContent-Length: 5\r\n\r\n");

  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/a?b=1");
  // Nothing of the library's own: no Accept, no User-Agent, no Content-Type.
  EXPECT_THAT(seen[0].lines_without_transport_headers(), ElementsAre("X-One: 1", "X-Two: 2"));
  EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST(HttpTransport, VerbsAndBodies) {
  HttpTestServer server(answer_ok);
  struct Case {
    std::string verb;
    std::string body;
    std::optional<std::string> content_length;  // as the server saw it
  };
  const std::vector<Case> cases = {
      {"POST", "a=1&b=2", "7"}, {"POST", "", "0"},       {"PUT", "", "0"},        {"GET", "in a GET", "8"},
      {"DELETE", "gone", "4"},  {"OPTIONS", "", std::nullopt}, {"HEAD", "dropped", std::nullopt},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run({.url = server.url("/v"), .verb = c.verb, .body = c.body});
    EXPECT_TRUE(outcome.received) << c.verb;
    EXPECT_EQ(outcome.body, c.verb == "HEAD" ? "" : "hello") << c.verb;
  }
  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(seen[i].method, cases[i].verb);
    EXPECT_EQ(seen[i].body, cases[i].verb == "HEAD" ? "" : cases[i].body) << cases[i].verb;
    EXPECT_EQ(seen[i].header("Content-Length"), cases[i].content_length) << cases[i].verb;
    EXPECT_EQ(seen[i].header("Content-Type"), std::nullopt) << cases[i].verb;
    EXPECT_EQ(seen[i].header("Expect"), std::nullopt) << cases[i].verb;
  }
}

TEST(HttpTransport, HeaderBlockRules) {
  HttpTestServer server(answer_ok);
  // Bytes beyond ASCII go out as they stand; a name without a value is an empty header;
  // the caller's own Accept and Content-Type replace nothing of the library's.
  const Outcome outcome = run({.url = server.url("/\xD6\xD0 x"),
                               .verb = "POST",
                               .headers = "Referer: \xD6\xD0\xCE\xC4\r\n\r\nX-Empty:\r\nAccept: a/b\r\nContent-Type: c/d",
                               .body = "z"});
  ASSERT_TRUE(outcome.received);
  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].target, "/%E4%B8%AD%20x");  // the path as UTF-8, percent-encoded
  EXPECT_THAT(seen[0].lines_without_transport_headers(),
              ElementsAre("Referer: \xD6\xD0\xCE\xC4", "X-Empty:", "Accept: a/b", "Content-Type: c/d"));

  for (const char* bad : {"no colon here", ": empty name", " X-Folded: 1", "X-A: 1\nX-B: 2", "X-A: 1\r"}) {
    const std::optional<platform::HttpUrl> url = platform::crack_http_url(server.url());
    HttpTransport transport;
    ASSERT_TRUE(transport.open_session("") && transport.connect(url->host, url->port) &&
                transport.open_request("GET", "/", false));
    EXPECT_FALSE(transport.add_headers(std::string("X-Good: 1\r\n") + bad)) << bad;
  }
}

TEST(HttpTransport, BodyWithNulBytesArrivesWhole) {
  const std::string body("a\0b\0\0c", 6);
  HttpTestServer server([&](const SeenRequest&, ServerConnection& c) { respond(c, "HTTP/1.1 200 OK", {}, body); });
  const Outcome outcome = run({.url = server.url()});
  EXPECT_EQ(outcome.last_read, HttpRead::end);
  EXPECT_EQ(outcome.body, body);
}

// A large body, part of it arriving with the headers, lands in room made once for the
// length that the response announced.
TEST(HttpTransport, LargeBodyFillsTheRoomThatItsLengthAnnounced) {
  std::string body((4u << 20) + 1234, 'x');
  body[body.size() / 2] = '\0';
  HttpTestServer server([&](const SeenRequest&, ServerConnection& c) { respond(c, "HTTP/1.1 200 OK", {}, body); });
  const std::optional<platform::HttpUrl> url = platform::crack_http_url(server.url());
  HttpTransport transport;
  ASSERT_TRUE(transport.open_session("") && transport.connect(url->host, url->port) &&
              transport.open_request("GET", "/", false) && transport.send({}) && transport.receive_response());
  std::vector<std::uint8_t> bytes;
  HttpRead read;
  while ((read = transport.read_data(bytes)) == HttpRead::block) {
  }
  EXPECT_EQ(read, HttpRead::end);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), body);
  EXPECT_EQ(bytes.capacity(), body.size());
}

TEST(HttpTransport, LongTransferIsNotCutByTheTimeOut) {
  // Ten pieces 150 ms apart take longer than the time-out, but no gap comes near it.
  HttpTestServer server([](const SeenRequest&, ServerConnection& c) {
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n");
    for (int i = 0; i < 10; ++i) {
      std::this_thread::sleep_for(150ms);
      c.write("x");
    }
  });
  const Outcome outcome = run({.url = server.url(), .timeout = 1s});
  EXPECT_EQ(outcome.last_read, HttpRead::end);
  EXPECT_EQ(outcome.body, "xxxxxxxxxx");
  EXPECT_GT(outcome.blocks, 1);
}

TEST(HttpTransport, FailuresBeforeTheResponse) {
  // A port that was just free refuses connections.
  std::string refused_url;
  {
    HttpTestServer gone(answer_ok);
    refused_url = gone.url();
  }
  const Outcome refused = run({.url = refused_url, .timeout = 5s});
  EXPECT_FALSE(refused.sent);

  const Outcome unresolved = run({.url = "http://no-such-host.invalid/", .timeout = 5s});
  EXPECT_FALSE(unresolved.sent);

  HttpTestServer silent([](const SeenRequest&, ServerConnection& c) { c.hang(); });
  const auto started = std::chrono::steady_clock::now();
  const Outcome no_answer = run({.url = silent.url(), .timeout = 1s});
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(no_answer.sent);
  EXPECT_FALSE(no_answer.received);
  EXPECT_GE(waited, 900ms);
  EXPECT_LT(waited, 8s);

  const Outcome no_answer_to_post = run({.url = silent.url(), .verb = "POST", .body = "sent", .timeout = 1s});
  EXPECT_TRUE(no_answer_to_post.sent);
  EXPECT_FALSE(no_answer_to_post.received);

  HttpTestServer hangs_up([](const SeenRequest&, ServerConnection& c) { c.close(); });
  const Outcome empty_reply = run({.url = hangs_up.url()});
  EXPECT_TRUE(empty_reply.sent);
  EXPECT_FALSE(empty_reply.received);
}

TEST(HttpTransport, FailureAfterTheHeadersKeepsWhatWasRead) {
  struct Case {
    std::string name;
    std::string length;
    HttpTestServer::Handler rest;  // what the server does after the headers
    std::chrono::milliseconds timeout;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"cut off after two blocks", "100",
       [](const SeenRequest&, ServerConnection& c) {
         c.write("first block,");
         c.write("second block");
         c.close();
       },
       10s, "first block,second block"},
      {"stalls", "100",
       [](const SeenRequest&, ServerConnection& c) {
         c.write("part");
         c.hang();
       },
       1s, "part"},
      // A length that no memory could hold costs none of its own: the room set aside
      // ahead goes again once the bytes come short.
      {"announces more than memory holds", "9223372036854775807",
       [](const SeenRequest&, ServerConnection& c) {
         c.write("part");
         c.close();
       },
       10s, "part"},
  };
  for (const Case& c : cases) {
    const std::string headers = "HTTP/1.1 200 OK\r\nContent-Length: " + c.length + "\r\n\r\n";
    HttpTestServer server([&](const SeenRequest& request, ServerConnection& connection) {
      connection.write(headers);
      c.rest(request, connection);
    });
    const Outcome outcome = run({.url = server.url(), .timeout = c.timeout});
    ASSERT_TRUE(outcome.received) << c.name;
    EXPECT_EQ(outcome.last_read, HttpRead::failed) << c.name;
    EXPECT_EQ(outcome.body, c.body) << c.name;
    EXPECT_LE(outcome.body_capacity, 2 * outcome.body.size()) << c.name << ": the unfilled room was kept";
    EXPECT_EQ(outcome.headers, headers) << c.name;
  }
}

// Redirects: /start sets a cookie and sends the client on to /end.
HttpTestServer::Handler redirecting_handler() {
  return [](const SeenRequest& request, ServerConnection& c) {
    if (request.target == "/start") {
      respond(c, "HTTP/1.1 302 Found", {"Location: /end", "Set-Cookie: hop=1; path=/"}, "moved");
    } else {
      respond(c, "HTTP/1.1 200 OK", {"X-Final: yes"}, "arrived");
    }
  };
}

TEST(HttpTransport, FollowsRedirectsAndGivesTheFinalHeaders) {
  HttpTestServer server(redirecting_handler());
  const Outcome followed = run({.url = server.url("/start"), .automatic_cookies = true});
  EXPECT_EQ(followed.body, "arrived");
  ASSERT_TRUE(followed.headers);
  EXPECT_EQ(followed.headers->rfind("HTTP/1.1 200 OK\r\nX-Final: yes\r\n", 0), 0u) << *followed.headers;

  const Outcome stopped = run({.url = server.url("/start"), .follow_redirects = false});
  EXPECT_EQ(stopped.body, "moved");
  ASSERT_TRUE(stopped.headers);
  EXPECT_THAT(*stopped.headers, ::testing::StartsWith("HTTP/1.1 302 Found\r\nLocation: /end\r\n"));

  const Outcome without_cookies = run({.url = server.url("/start")});
  EXPECT_EQ(without_cookies.body, "arrived");

  const std::vector<SeenRequest> seen = server.requests();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[1].target, "/end");
  EXPECT_EQ(seen[1].header("Cookie"), "hop=1");  // kept for the next hop when cookies are automatic
  EXPECT_EQ(seen[4].target, "/end");
  EXPECT_EQ(seen[4].header("Cookie"), std::nullopt);
}

TEST(HttpTransport, InterimResponsesAreSkipped) {
  HttpTestServer server([](const SeenRequest&, ServerConnection& c) {
    c.write("HTTP/1.1 100 Continue\r\n\r\n");
    respond(c, "HTTP/1.1 201 Created", {}, "made");
  });
  const Outcome outcome = run({.url = server.url(), .verb = "POST", .body = "x"});
  EXPECT_EQ(outcome.body, "made");
  EXPECT_EQ(outcome.headers, "HTTP/1.1 201 Created\r\nContent-Length: 4\r\n\r\n");
}

TEST(HttpTransport, ServerCredentialsGoAsBasicAuthentication) {
  HttpTestServer server(answer_ok);
  const Outcome outcome = run({.url = server.url()}, [](HttpTransport& transport) {
    ASSERT_TRUE(transport.set_credentials(platform::HttpCredentialTarget::server, "user", "p\xD6\xD0"));
  });
  ASSERT_TRUE(outcome.received);
  // The GBK password goes out as UTF-8: "user:p中".
  EXPECT_EQ(server.requests().at(0).header("Authorization"), "Basic dXNlcjpw5Lit");
}

TEST(HttpTransport, EnvironmentProxyVariablesAreIgnored) {
  HttpTestServer server(answer_ok);
  for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
    ::setenv(variable, "http://127.0.0.1:9", 1);
  }
  const Outcome outcome = run({.url = server.url()});
  for (const char* variable : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(variable);
  EXPECT_EQ(outcome.body, "hello");
}

}  // namespace
