// Appending to the monitor box: 4 KB chunks of tool output until the box holds 32 MB, on
// a real GTK text view under Xvfb, handling the UI's pending events after each append as
// the running program does. The time per append must stay flat: the last thousand
// appends may take at most twice as long as the first thousand.
//
// Run under a display: xvfb-run -a build/bench/monitor_append_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/runtime.h"

namespace {

constexpr std::size_t kChunkBytes = 4096;
constexpr std::size_t kTotalBytes = 32u << 20;
constexpr std::size_t kWindow = 1000;

// Progress lines as a recorder prints them, CR LF ended, cut to exactly 4 KB.
std::string output_chunk() {
  std::string chunk;
  for (int frame = 0; chunk.size() < kChunkBytes; ++frame) {
    chunk += "frame=" + std::to_string(frame) + " fps=25 q=28.0 size=   10240kB time=00:01:23.45 bitrate=1000.0kbits/s speed=1x\r\n";
  }
  chunk.resize(kChunkBytes);
  return chunk;
}

platform::WindowTemplate monitor_window() {
  platform::WindowTemplate window;
  window.name = "monitor_bench";
  window.place = {50, 50, 521, 400};
  window.controls = {{.kind = platform::ControlKind::edit_multiline, .name = "monitor", .place = {0, 0, 512, 283},
                      .foreground = platform::Colour{255, 255, 255}, .background = platform::Colour{0, 0, 0}}};
  return window;
}

void BM_AppendUntil32MB(benchmark::State& state) {
  const std::string chunk = output_chunk();
  for (auto _ : state) {
    const platform::WindowHandle window = platform::load_window(monitor_window());
    platform::process_events();
    std::vector<double> seconds;
    seconds.reserve(kTotalBytes / kChunkBytes);
    for (std::size_t held = 0; held < kTotalBytes; held += kChunkBytes) {
      const auto start = std::chrono::steady_clock::now();
      platform::edit_append_text(window, "monitor", chunk);
      platform::process_events();
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double first = std::accumulate(seconds.begin(), seconds.begin() + kWindow, 0.0) / kWindow;
    const double last = std::accumulate(seconds.end() - kWindow, seconds.end(), 0.0) / kWindow;
    state.SetIterationTime(std::accumulate(seconds.begin(), seconds.end(), 0.0));
    state.counters["appends"] = static_cast<double>(seconds.size());
    state.counters["first_1000_us"] = first * 1e6;
    state.counters["last_1000_us"] = last * 1e6;
    state.counters["last_over_first"] = last / first;
    platform::destroy_window(window);
    platform::iterate_ui_until([] { return !platform::get_window_handle("monitor_bench"); });
  }
}
BENCHMARK(BM_AppendUntil32MB)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!platform::set_up_runtime()) {
    std::fputs("monitor_append_bench: no display (run it under xvfb-run)\n", stderr);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
