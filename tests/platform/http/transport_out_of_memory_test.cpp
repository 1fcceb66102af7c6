// The transport when memory runs out inside libcurl's callbacks, in a real transfer
// against a loopback server. This program replaces the global operator new, so that the
// test's own thread can be made to fail its allocations for one step of a transfer;
// every other thread, and every other moment, allocates as usual.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/http/transport.h"
#include "support/http_test_server.h"

namespace {

thread_local bool refusing_allocations = false;

// While it lives, operator new fails on this thread.
class RefusedAllocations {
 public:
  RefusedAllocations() { refusing_allocations = true; }
  ~RefusedAllocations() { refusing_allocations = false; }
  RefusedAllocations(const RefusedAllocations&) = delete;
  RefusedAllocations& operator=(const RefusedAllocations&) = delete;
};

}  // namespace

void* operator new(std::size_t size) {
  if (!refusing_allocations) {
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  }
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using platform::HttpRead;
using platform::HttpTransport;
using test_support::HttpTestServer;
using test_support::SeenRequest;
using test_support::ServerConnection;

// What `step` gives, run while allocations on this thread fail.
template <typename Step>
auto with_allocations_refused(Step step) {
  const RefusedAllocations refused;
  return step();
}

// Holds the server's answer back until the transfer's step under test runs: libcurl
// would otherwise take it in during an earlier step.
class Gate {
 public:
  void open() { opened_.set_value(); }
  void wait() const { open_.wait_for(std::chrono::seconds(10)); }

 private:
  std::promise<void> opened_;
  std::shared_future<void> open_ = opened_.get_future().share();
};

[[nodiscard]] bool sent(const HttpTestServer& server, HttpTransport& transport) {
  const std::optional<platform::HttpUrl> url = platform::crack_http_url(server.url());
  return url && transport.open_session("") && transport.set_timeout(std::chrono::seconds(10)) &&
         transport.connect(url->host, url->port) && transport.open_request("GET", "/", false) && transport.send({});
}

TEST(HttpTransportOutOfMemory, AHeaderLineThatCannotBeKeptFailsTheTransfer) {
  Gate gate;
  HttpTestServer server([&](const SeenRequest&, ServerConnection& connection) {
    gate.wait();
    test_support::respond(connection, "HTTP/1.1 200 OK", {}, "hello");
  });
  HttpTransport refused;
  ASSERT_TRUE(sent(server, refused));
  gate.open();
  EXPECT_FALSE(with_allocations_refused([&] { return refused.receive_response(); }));

  // libcurl was left in order: the next transfer goes through.
  HttpTransport next;
  std::vector<std::uint8_t> body;
  ASSERT_TRUE(sent(server, next) && next.receive_response());
  while (next.read_data(body) == HttpRead::block) {
  }
  EXPECT_EQ(std::string(body.begin(), body.end()), "hello");
}

TEST(HttpTransportOutOfMemory, ABodyBlockThatCannotBeKeptFailsTheRead) {
  Gate gate;
  HttpTestServer server([&](const SeenRequest&, ServerConnection& connection) {
    connection.write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n");
    gate.wait();
    connection.write("hello");
  });
  HttpTransport transport;
  ASSERT_TRUE(sent(server, transport) && transport.receive_response());
  gate.open();
  std::vector<std::uint8_t> body;  // without room: the first block needs an allocation
  EXPECT_EQ(with_allocations_refused([&] { return transport.read_data(body); }), HttpRead::failed);
  EXPECT_TRUE(body.empty());
}

}  // namespace
