#pragma once
// Runs one request through the HTTP transport step by step, for the transport's tests.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/http/transport.h"

namespace test_support {

// What one request through the transport gave.
struct Outcome {
  bool sent = false;
  bool received = false;
  std::optional<std::string> headers;
  std::string body{};
  std::size_t body_capacity = 0;  // of the vector that the reads filled
  platform::HttpRead last_read = platform::HttpRead::failed;
  int blocks = 0;
};

struct TestRequest {
  std::string url{};
  std::string verb = "GET";
  std::string proxy{};
  std::string headers{};
  std::string body{};
  std::chrono::milliseconds timeout = std::chrono::seconds(10);
  bool follow_redirects = true;
  bool automatic_cookies = false;
};

inline Outcome run(const TestRequest& request, const std::function<void(platform::HttpTransport&)>& extra = {}) {
  Outcome outcome;
  const std::optional<platform::HttpUrl> url = platform::crack_http_url(request.url);
  platform::HttpTransport transport;
  const bool ready = url && transport.open_session(request.proxy) && transport.set_timeout(request.timeout) &&
                     transport.connect(url->host, url->port) &&
                     transport.open_request(request.verb, url->object_name, url->secure) &&
                     transport.verify_certificates() && transport.set_automatic_cookies(request.automatic_cookies) &&
                     transport.set_follow_redirects(request.follow_redirects) && transport.add_headers(request.headers);
  EXPECT_TRUE(ready) << request.url;
  if (!ready) return outcome;
  if (extra) extra(transport);
  const std::span<const std::uint8_t> body(reinterpret_cast<const std::uint8_t*>(request.body.data()), request.body.size());
  outcome.sent = transport.send(body);
  if (!outcome.sent) return outcome;
  outcome.received = transport.receive_response();
  if (!outcome.received) return outcome;
  outcome.headers = transport.raw_headers();
  std::vector<std::uint8_t> bytes;
  while ((outcome.last_read = transport.read_data(bytes)) == platform::HttpRead::block) ++outcome.blocks;
  outcome.body.assign(bytes.begin(), bytes.end());
  outcome.body_capacity = bytes.capacity();
  return outcome;
}

}  // namespace test_support
