#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests and benchmarks
// that drive a real browser or HTTP client. It runs on its own threads, so it answers
// while the test's thread iterates its main loop or blocks in a client call.
//
// Responses are set per path (the request target without its query). A response may
// be held behind a named gate until the test releases it, which orders completions
// without timing: "b completes before a" is release("b"), wait, release("a").
// Every response closes its connection and forbids caching, so each request the
// client makes reaches the server.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // further header lines
  std::string gate;  // when set, the response waits until release(gate) or the server stops
  bool drop = false;  // close the connection without answering, a failed request for the client
  // When set, only this many bytes of the body go out, and the connection is then held
  // open until the server stops: a transfer that has stalled.
  std::optional<std::size_t> stall_after;
};

struct HttpRequest {
  std::string method;
  std::string target;  // path and query, as sent
  std::string path;    // target without the query
  std::map<std::string, std::string> headers;  // names in lower case
};

class LoopbackHttpServer {
 public:
  LoopbackHttpServer();
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `target`.
  [[nodiscard]] std::string url(std::string_view target) const;

  void serve(const std::string& path, HttpResponse response);
  void release(const std::string& gate);

  // Requests received so far (their head complete), in order of arrival.
  [[nodiscard]] std::vector<HttpRequest> requests() const;
  [[nodiscard]] int request_count(std::string_view path) const;
  // When the last response for `path` had been written in full, if one has.
  [[nodiscard]] std::optional<std::chrono::steady_clock::time_point> last_served(std::string_view path) const;

 private:
  void accept_loop();
  void handle(int fd);
  [[nodiscard]] bool wait_for_gate(const std::string& gate);

  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable gate_opened_;
  std::map<std::string, HttpResponse> responses_;
  std::map<std::string, bool> released_;
  std::vector<HttpRequest> requests_;
  std::map<std::string, std::chrono::steady_clock::time_point> served_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace test_support
