// The browser view against a loopback server, in a window with a label that load-end
// writes, as the main window's video-address label is written. Run under a display
// (xvfb-run). Measures:
// - from the engine's report that a hooked playlist request has completed (the first
//   thing to see the resource's "finished" signal) to the label's first paint with the
//   new address, 20 times, with the server's last byte as a second starting point;
// - browser_page_html on a 5 MB page;
// - the memory of this process and of the engine's processes with the page open.

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "platform/browser/view.h"
#include "platform/browser/view_gtk.h"
#include "platform/encoding/charset.h"
#include "platform/event_loop/ui_thread.h"
#include "support/loopback_http_server.h"
#include "support/ui_wait.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBigPage = 5u << 20;

// A home of its own in a temporary folder, so the engine's cookies and cache of a run
// go nowhere else; removed at the end.
struct PrivateHome {
  std::filesystem::path path;
  PrivateHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "livecap-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    ::setenv("HOME", path.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (path / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (path / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path / "config").c_str(), 1);
    if (!gtk_init_check(nullptr, nullptr)) {
      std::fputs("browser_bench needs a display: run it under xvfb-run\n", stderr);
      std::exit(1);
    }
    platform::mark_ui_thread();
  }
  ~PrivateHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

struct Bench {
  PrivateHome home;
  test_support::LoopbackHttpServer server;
  GtkWidget* window = nullptr;
  GtkWidget* label = nullptr;
  std::unique_ptr<platform::BrowserView> view;
  std::map<std::string, Clock::time_point> finished_at;  // by URL
  std::string label_url;
  std::optional<Clock::time_point> label_painted;

  Bench() {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 521, 661);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    label = gtk_label_new("");
    view = std::make_unique<platform::BrowserView>();
    GtkWidget* browser = platform::browser_widget(*view);
    gtk_widget_set_size_request(browser, 509, 216);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), browser, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);

    view->set_load_begin_handler([](std::string_view url, platform::BrowserJob job) {
      if (url.find(".m3u8") != std::string_view::npos) platform::browser_hook_request(job);
    });
    view->set_load_end_handler([this](std::string_view url, platform::BrowserJob, const std::uint8_t*, std::size_t) {
      label_url = std::string(url);
      label_painted.reset();
      gtk_label_set_text(GTK_LABEL(label), platform::gbk_to_utf8(url).c_str());
    });
    g_signal_connect_after(label, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer data) -> gboolean {
                             auto* self = static_cast<Bench*>(data);
                             if (!self->label_painted) self->label_painted = Clock::now();
                             return FALSE;
                           }),
                           this);
    // An emission hook runs before any handler of the signal, the view's included. The
    // class must exist for its signal to be looked up; it is kept for the whole run.
    g_type_class_ref(WEBKIT_TYPE_WEB_RESOURCE);
    g_signal_add_emission_hook(
        g_signal_lookup("finished", WEBKIT_TYPE_WEB_RESOURCE), 0,
        +[](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
          auto* resource = WEBKIT_WEB_RESOURCE(g_value_get_object(&values[0]));
          static_cast<Bench*>(data)->finished_at[webkit_web_resource_get_uri(resource)] = Clock::now();
          return TRUE;
        },
        this, nullptr);

    test_support::HttpResponse page;
    page.body = "<html><body>bench</body></html>";
    server.serve("/bench.html", page);
    test_support::HttpResponse playlist;
    playlist.content_type = "application/vnd.apple.mpegurl";
    playlist.body = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg0.ts\n";
    server.serve("/live/bench.m3u8", playlist);
    test_support::HttpResponse big;
    while (big.body.size() < kBigPage) big.body += "<p>\xE7\x9B\xB4\xE6\x92\xAD room http://cdn.example/live/a.m3u8</p>\n";
    big.body = "<html><body>" + big.body + "</body></html>";
    server.serve("/big.html", big);
  }

  void open(const std::string& path) {
    platform::browser_navigate(*view, server.url(path));
    auto* web_view = WEBKIT_WEB_VIEW(platform::browser_widget(*view));
    test_support::ui_wait_for([&] {
      const char* uri = webkit_web_view_get_uri(web_view);
      return uri && uri == server.url(path) && !webkit_web_view_is_loading(web_view);
    });
  }
};

Bench& bench() {
  static Bench instance;
  return instance;
}

// Resident memory of a process: its proportional share (Pss) where the kernel gives it.
double megabytes(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size())) / 1024.0;
  }
  return 0;
}

std::map<pid_t, std::string> descendants_of(pid_t root) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string id = entry.path().filename();
    if (id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto open = content.find('(');
    const auto close = content.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(content.substr(close + 2));
    char state_letter = 0;
    pid_t ppid = 0;
    rest >> state_letter >> ppid;
    parent[std::stoi(id)] = ppid;
    name[std::stoi(id)] = content.substr(open + 1, close - open - 1);
  }
  std::map<pid_t, std::string> found;
  for (const auto& [pid, ppid] : parent) {
    for (pid_t up = ppid; up > 1; up = parent.count(up) ? parent[up] : 0) {
      if (up == root) {
        found[pid] = name[pid];
        break;
      }
    }
  }
  return found;
}

void BM_MemoryWithThePageOpen(benchmark::State& state) {
  Bench& b = bench();
  b.open("/bench.html");
  for (auto _ : state) {
    double web = 0, network = 0, other = 0;
    for (const auto& [pid, name] : descendants_of(getpid())) {
      const double pss = megabytes(pid, "Pss:");
      // Process names are cut at 15 characters: "WebKitWebProces", "WebKitNetworkPr".
      if (name.rfind("WebKitWeb", 0) == 0) {
        web += pss;
      } else if (name.rfind("WebKitNetwork", 0) == 0) {
        network += pss;
      } else {
        other += pss;
      }
    }
    state.counters["tool_rss_MB"] = megabytes(getpid(), "Rss:");
    state.counters["tool_pss_MB"] = megabytes(getpid(), "Pss:");
    state.counters["web_process_pss_MB"] = web;
    state.counters["network_process_pss_MB"] = network;
    state.counters["sandbox_helpers_pss_MB"] = other;
  }
}
// First, before the other benchmarks have grown the page process's heap.
BENCHMARK(BM_MemoryWithThePageOpen)->Iterations(1);

void BM_PlaylistCompletedToLabelPainted(benchmark::State& state) {
  Bench& b = bench();
  static int round = 0;
  b.open("/bench.html");
  for (auto _ : state) {
    const std::string url = b.server.url("/live/bench.m3u8?round=" + std::to_string(++round));
    const std::string script = "fetch('" + url + "');";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(platform::browser_widget(*b.view)), script.c_str(), -1, nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
    if (!test_support::ui_wait_for([&] { return b.label_url == url && b.label_painted; })) {
      state.SkipWithError("the label did not show the playlist");
      return;
    }
    const auto from_engine = *b.label_painted - b.finished_at.at(url);
    const auto from_server = *b.label_painted - *b.server.last_served("/live/bench.m3u8");
    state.SetIterationTime(std::chrono::duration<double>(from_engine).count());
    state.counters["from_server_ms"] = std::chrono::duration<double, std::milli>(from_server).count();
  }
}
BENCHMARK(BM_PlaylistCompletedToLabelPainted)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->DisplayAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

void BM_PageHtmlOf5MbPage(benchmark::State& state) {
  Bench& b = bench();
  b.open("/big.html");
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string html = platform::browser_page_html(*b.view);
    if (html.size() < kBigPage) {
      state.SkipWithError("page HTML came back short");
      return;
    }
    bytes += html.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PageHtmlOf5MbPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);


}  // namespace

BENCHMARK_MAIN();
