// The response stage of http_request against a loopback server: status text, cookies,
// redirect target, body and character-set conversion.

#include "webclient/http_response.h"

#include <gtest/gtest.h>

#include "support/http_test_server.h"
#include "text/gbk_literal.h"
#include "webclient/http_request.h"

namespace {

using test_support::HttpTestServer;
using test_support::respond;
using test_support::SeenRequest;
using test_support::ServerConnection;
using webclient::http_request;
using webclient::HttpRequestParams;

// A server that answers every request with the same status line, headers and body.
HttpTestServer::Handler answering(std::string status_line, std::vector<std::string> headers, std::string body) {
  return [=](const SeenRequest&, ServerConnection& c) { respond(c, status_line, headers, body); };
}

text::ByteArray bytes_of(std::string_view text) { return text::ByteArray(text.begin(), text.end()); }

TEST(HttpResponse, StatusTextAndRawHeaders) {
  for (const std::string status : {"200 OK", "404 Not Found", "302 Found"}) {
    HttpTestServer server(answering("HTTP/1.1 " + status, {"X-A: 1"}, "body"));
    HttpRequestParams params{.disable_redirects = true};
    EXPECT_EQ(http_request(server.url(), params), "body");
    EXPECT_EQ(params.status_text, status);
    EXPECT_EQ(params.returned_headers, "HTTP/1.1 " + status + "\r\nX-A: 1\r\nContent-Length: 4\r\n\r\n");
    EXPECT_EQ(params.response_bytes, bytes_of("body"));
  }
}

TEST(HttpResponse, CollectsSetCookieLinesAndTheLocation) {
  HttpTestServer server(answering("HTTP/1.1 200 OK",
                                  {"Set-Cookie: a=1; path=/; HttpOnly", "Set-Cookie: b=2", "Set-Cookie:c=3",
                                   "set-cookie: d=4", "Set-Cookie: \xA1\xA1 e=5 ", "Location: /first",
                                   "location: /x"},
                                  ""));
  HttpRequestParams params{.returned_cookies = "from an earlier call", .location = "kept?"};
  (void)http_request(server.url(), params);
  EXPECT_EQ(params.returned_cookies, "a=1; b=2; e=5");
  EXPECT_EQ(params.location, "/x");

  HttpTestServer plain(answering("HTTP/1.1 200 OK", {}, "x"));
  HttpRequestParams untouched{.returned_cookies = "old", .location = "as it was"};
  (void)http_request(plain.url(), untouched);
  EXPECT_EQ(untouched.returned_cookies, "");
  EXPECT_EQ(untouched.location, "as it was");
}

TEST(HttpResponse, RedirectTargetWhenRedirectsAreNotFollowed) {
  HttpTestServer server([](const SeenRequest& request, ServerConnection& c) {
    if (request.target == "/start") {
      respond(c, "HTTP/1.1 302 Found", {"Location: /end"}, "moved");
    } else {
      respond(c, "HTTP/1.1 200 OK", {}, "arrived");
    }
  });
  HttpRequestParams stopped{.disable_redirects = true};
  EXPECT_EQ(http_request(server.url("/start"), stopped), "moved");
  EXPECT_EQ(stopped.location, "/end");
  EXPECT_EQ(stopped.status_text, "302 Found");

  HttpRequestParams followed;
  EXPECT_EQ(http_request(server.url("/start"), followed), "arrived");
  EXPECT_EQ(followed.status_text, "200 OK");
  EXPECT_EQ(followed.location, "");
}

TEST(HttpResponse, MergesReturnedCookiesIntoTheSentOnes) {
  HttpTestServer server(answering("HTTP/1.1 200 OK", {"Set-Cookie: b=3; path=/"}, ""));
  HttpRequestParams merged{.cookies = "a=1; b=2"};
  (void)http_request(server.url(), merged);
  EXPECT_EQ(merged.returned_cookies, "b=3; a=1");
  EXPECT_EQ(merged.cookies, "b=3; a=1");

  HttpRequestParams kept{.cookies = "a=1; b=2", .auto_merge_cookies = false};
  (void)http_request(server.url(), kept);
  EXPECT_EQ(kept.returned_cookies, "b=3");
  EXPECT_EQ(kept.cookies, "a=1; b=2");
}

TEST(HttpResponse, ReadFailureKeepsTheBlocksAndTheStatusText) {
  HttpTestServer server([](const SeenRequest&, ServerConnection& c) {
    c.write("HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: 1000\r\n\r\nfirst,");
    c.write("second");
    c.close();
  });
  HttpRequestParams params;
  EXPECT_EQ(http_request(server.url(), params), "first,second");
  EXPECT_EQ(params.response_bytes, bytes_of("first,second"));
  EXPECT_EQ(params.status_text, "200 OK");
  EXPECT_EQ(params.returned_cookies, "s=1");
}

// The room set aside for an announced 1 GiB would stay with every such response that
// a caller keeps.
TEST(HttpResponse, BodyHoldsNoRoomThatAFalseLengthAnnounced) {
  HttpTestServer server([](const SeenRequest&, ServerConnection& c) {
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 1073741824\r\n\r\nhello");
    c.close();
  });
  HttpRequestParams params;
  EXPECT_EQ(http_request(server.url(), params), "hello");
  EXPECT_EQ(params.response_bytes, bytes_of("hello"));
  EXPECT_LT(params.response_bytes.capacity(), 4096u);
}

TEST(HttpResponse, BodyWithNulBytesAndEmptyBody) {
  const std::string body("before\0after", 12);
  HttpTestServer server(answering("HTTP/1.1 200 OK", {}, body));
  HttpRequestParams params;
  EXPECT_EQ(http_request(server.url(), params), "before");
  EXPECT_EQ(params.response_bytes, bytes_of(body));

  HttpTestServer empty(answering("HTTP/1.1 204 No Content", {}, ""));
  HttpRequestParams nothing{.response_bytes = {1, 2, 3}};
  EXPECT_EQ(http_request(empty.url(), nothing), "");
  EXPECT_TRUE(nothing.response_bytes.empty());
  EXPECT_EQ(nothing.status_text, "204 No Content");
}

TEST(HttpResponse, ConvertsFromTheCharsetThatTheMetaTagDeclares) {
  const std::string utf8_chinese = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文 in UTF-8
  const std::string gbk_chinese = text::gbk("中文");
  struct Case {
    std::string name;
    std::string body;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"utf-8 with a quote", "<meta charset=\"utf-8\">" + utf8_chinese,
       "<meta charset=\"utf-8\">" + gbk_chinese},
      {"UTF-8 without a quote, in an http-equiv tag",
       "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + utf8_chinese,
       "<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">" + gbk_chinese},
      {"gb2312 is not converted", "<meta charset=gb2312>" + gbk_chinese, "<meta charset=gb2312>" + gbk_chinese},
      {"gbk is not converted", "<meta charset=gbk>" + gbk_chinese, "<meta charset=gbk>" + gbk_chinese},
      {"an unknown charset leaves the text", "<meta charset=no-such-set>" + utf8_chinese,
       "<meta charset=no-such-set>" + utf8_chinese},
      {"a tag after byte 1024 is not seen", std::string(1020, ' ') + "<meta charset=utf-8>" + utf8_chinese,
       std::string(1020, ' ') + "<meta charset=utf-8>" + utf8_chinese},
      {"a line break inside the tag hides it", "<meta\ncharset=utf-8>" + utf8_chinese,
       "<meta\ncharset=utf-8>" + utf8_chinese},
      {"big5", "<meta charset=big5>\xA4\xA4", "<meta charset=big5>" + text::gbk("中")},
      {"converted text ends at the NUL", "<meta charset=utf-8>" + utf8_chinese + std::string(1, '\0') + "tail",
       "<meta charset=utf-8>" + gbk_chinese},
  };
  for (const Case& c : cases) {
    HttpTestServer server(answering("HTTP/1.1 200 OK", {"Content-Type: text/html"}, c.body));
    HttpRequestParams params;
    EXPECT_EQ(http_request(server.url(), params), c.expected) << c.name;
    EXPECT_EQ(params.response_bytes, bytes_of(c.body)) << c.name;
  }
}

}  // namespace
