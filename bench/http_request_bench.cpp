// The web client against a loopback server: a small page with the default headers, a
// 100 MiB body through the bare transport, and a UTF-8 page converted to GBK. Then a
// 100 MiB body through http_request against the same body fetched by the curl program
// (`curl -s -o /dev/null`, started afresh for each run, start-up included), the two
// taking turns so that whatever else the machine does falls on both alike; the ratio is
// that of their medians. Last, the peak memory of one request above the level where it
// started, as a multiple of the body: a 32 MiB UTF-8 page that is converted to GBK, and a
// 32 MiB page that needs no conversion.
//
// Targets: http_request within 2.5 times the curl program's time; peak memory at most
// 3 times the body for the converted page and 2.2 times for the other.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/transport.h"
#include "ratio_reporter.h"
#include "support/http_test_server.h"
#include "webclient/http_request.h"

extern char** environ;

namespace {

using test_support::HttpTestServer;

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr std::int64_t kLargeBody = 100 * kMiB;
constexpr std::int64_t kMeasuredPage = 32 * kMiB;

std::string page_of(std::int64_t size, bool utf8_meta) {
  std::string page = utf8_meta ? "<html><head><meta charset=\"utf-8\"></head><body>"
                               : "<html><head><meta charset=\"gbk\"></head><body>";
  const std::string line = utf8_meta ? "\xE7\x9B\xB4\xE6\x92\xAD live stream \xE5\xBD\x95\xE5\x83\x8F\n"
                                     : "\xD6\xB1\xB2\xA5 live stream \xC2\xBC\xCF\xF1\n";
  page.reserve(static_cast<std::size_t>(size) + line.size());
  while (static_cast<std::int64_t>(page.size()) < size) page += line;
  page.resize(static_cast<std::size_t>(size));
  return page;
}

// Writes the body from the server's one copy, so that serving adds no memory of its own
// to what the client's request is measured at.
HttpTestServer serving(std::int64_t size, bool utf8_meta) {
  auto body = std::make_shared<const std::string>(page_of(size, utf8_meta));
  return HttpTestServer([body](const test_support::SeenRequest&, test_support::ServerConnection& c) {
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body->size()) + "\r\n\r\n";
    if (!c.write(head) || !c.write(*body)) c.close();
  });
}

bool fetched_whole(const HttpTestServer& server, std::int64_t size) {
  webclient::HttpRequestParams params;
  const text::Text page = webclient::http_request(server.url(), params);
  benchmark::DoNotOptimize(page.data());
  return params.status_text == "200 OK" && static_cast<std::int64_t>(params.response_bytes.size()) == size;
}

void fetch(benchmark::State& state, std::int64_t size, bool utf8_meta) {
  HttpTestServer server = serving(size, utf8_meta);
  for (auto _ : state) {
    if (!fetched_whole(server, size)) {
      state.SkipWithError("the request failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
}

void BM_SmallPage(benchmark::State& state) { fetch(state, 2048, false); }
void BM_LargeUtf8BodyConverted(benchmark::State& state) { fetch(state, state.range(0) * kMiB, true); }

// The same body through the transport alone: connect, send, receive, read every block.
void BM_LargeBodyTransportOnly(benchmark::State& state) {
  const std::int64_t size = state.range(0) * kMiB;
  HttpTestServer server = serving(size, false);
  const std::optional<platform::HttpUrl> url = platform::crack_http_url(server.url());
  for (auto _ : state) {
    platform::HttpTransport transport;
    std::vector<std::uint8_t> body;
    const bool ok = url && transport.open_session("") && transport.set_timeout(std::chrono::seconds(30)) &&
                    transport.connect(url->host, url->port) && transport.open_request("GET", "/", false) &&
                    transport.send({}) && transport.receive_response();
    while (ok && transport.read_data(body) == platform::HttpRead::block) {
    }
    if (static_cast<std::int64_t>(body.size()) != size) {
      state.SkipWithError("the transfer failed");
      return;
    }
  }
  state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(BM_SmallPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeBodyTransportOnly)->Arg(kLargeBody / kMiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeUtf8BodyConverted)->Arg(16)->Unit(benchmark::kMillisecond);

// The curl program as a user runs it: no configuration file, no proxy, body thrown away.
bool curl_program_fetched(const std::string& url) {
  std::string words[] = {"curl", "-q", "-s", "--noproxy", "*", "-o", "/dev/null", "--fail", url};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(),
                  words[5].data(), words[6].data(), words[7].data(), words[8].data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds that `run` takes, or a negative number when it fails.
template <typename Run>
double milliseconds_of(Run run) {
  const auto start = std::chrono::steady_clock::now();
  if (!run()) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// http_request and the curl program in turns on the same 100 MiB body: the medians of
// each, or nothing when either fails.
std::optional<std::pair<double, double>> large_body_against_curl(int turns) {
  const HttpTestServer server = serving(kLargeBody, false);
  std::vector<double> client;
  std::vector<double> curl;
  for (int turn = 0; turn < turns; ++turn) {
    {
      // The call alone is timed: the caller releases what it returned afterwards.
      webclient::HttpRequestParams params;
      text::Text page;
      client.push_back(milliseconds_of([&] {
        page = webclient::http_request(server.url(), params);
        return params.status_text == "200 OK" && static_cast<std::int64_t>(page.size()) == kLargeBody;
      }));
    }
    curl.push_back(milliseconds_of([&] { return curl_program_fetched(server.url()); }));
    if (client.back() < 0 || curl.back() < 0) return std::nullopt;
  }
  return std::make_pair(median(client), median(curl));
}

// A field of /proc/self/status in KiB, or -1.
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long value = -1;
  while (status >> name) {
    if (name == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

// The highest resident memory of one request above the level before it, as a multiple
// of the body. Free heap memory goes back to the system first, so that the request
// cannot reuse pages that the start level already counts.
double peak_memory_multiple(bool utf8_meta) {
  const HttpTestServer server = serving(kMeasuredPage, utf8_meta);
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again here
  const long start_kib = status_kib("VmRSS:");
  if (!fetched_whole(server, kMeasuredPage)) return -1;
  const long peak_kib = status_kib("VmHWM:");
  if (start_kib < 0 || peak_kib < 0) return -1;
  return static_cast<double>(peak_kib - start_kib) * 1024.0 / static_cast<double>(kMeasuredPage);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("small page with default headers, per request      = %.0f us\n", reporter.time_of("BM_SmallPage"));
  if (const auto times = large_body_against_curl(11)) {
    std::printf("100 MiB body: http_request %.0f ms, transport alone %.0f ms, curl program %.0f ms\n", times->first,
                reporter.time_of("BM_LargeBodyTransportOnly/100"), times->second);
    std::printf("100 MiB body: http_request / curl program         = %.2f (target: at most 2.5)\n",
                times->first / times->second);
  } else {
    std::printf("100 MiB body: the request or the curl program failed (is curl installed?)\n");
  }
  std::printf("32 MiB UTF-8 page converted to GBK: peak memory   = %.2f x the body (target: at most 3)\n",
              peak_memory_multiple(true));
  std::printf("32 MiB page needing no conversion: peak memory    = %.2f x the body (target: at most 2.2)\n",
              peak_memory_multiple(false));
  benchmark::Shutdown();
  return 0;
}
