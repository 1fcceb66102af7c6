// The web client's text utilities at the sizes it meets: the charset regular expression
// over the first 1024 bytes of a page (create, then the first group of the first match),
// and the merge of two 50-cookie lists. Prints each against its target, and how long a
// runaway pattern takes to give up: nested quantifiers that backtrack at one start
// position, and "[ab]*[cd]" over 256 KiB and 1 MiB of "a", which is cheap at each start
// position but tries every one of them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ratio_reporter.h"
#include "text/gbk_literal.h"
#include "webclient/cookie_merge.h"
#include "webclient/regex_object.h"

namespace {

constexpr const char* kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";
constexpr std::size_t kHead = 1024;

// A page head of exactly 1024 bytes whose charset declaration (when there is one) comes
// late, after several other meta tags, so the lazy scan has most of the text to walk.
std::string page_head(bool with_charset) {
  std::string page = "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n";
  page += text::gbk("<title>直播间 - 正在直播的精彩节目</title>\r\n");
  for (int i = 0; page.size() < 760; ++i) {
    page += "<meta name=\"keywords-" + std::to_string(i) + "\" content=\"live, stream, video, room " +
            std::to_string(i) + "\">\r\n";
  }
  page += with_charset ? "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
                       : "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\">\r\n";
  page += "<link rel=\"stylesheet\" href=\"/static/css/room.css\">\r\n";
  while (page.size() < kHead) page += "<script src=\"/static/js/player.js\"></script>\r\n";
  page.resize(kHead);
  return page;
}

void charset_lookup(benchmark::State& state, bool with_charset) {
  const std::string page = page_head(with_charset);
  webclient::RegexObject check;
  if (!check.create(kCharsetPattern, page) || check.submatch_text(1, 1) != (with_charset ? "utf-8" : "")) {
    state.SkipWithError("the page head does not read as intended");
    return;
  }
  for (auto _ : state) {
    webclient::RegexObject regex;
    if (regex.create(kCharsetPattern, page)) benchmark::DoNotOptimize(regex.submatch_text(1, 1));
  }
}
void BM_CharsetDeclared(benchmark::State& state) { charset_lookup(state, true); }
void BM_CharsetAbsent(benchmark::State& state) { charset_lookup(state, false); }

std::string cookie_list(int count, int first, const char* value) {
  std::string list;
  for (int i = first; i < first + count; ++i) {
    if (!list.empty()) list += "; ";
    list += "session_cookie_" + std::to_string(i) + "=" + (i % 10 == 0 ? "deleted" : value);
  }
  return list;
}

// Half of the new cookies replace sent ones, one in ten of each list is deleted.
void BM_MergeCookies(benchmark::State& state) {
  const std::string sent = cookie_list(50, 0, "a1b2c3d4e5f6a7b8c9d0");
  const std::string received = cookie_list(50, 25, "0f9e8d7c6b5a4f3e2d1c");
  for (auto _ : state) {
    std::string old_list = sent;
    benchmark::DoNotOptimize(webclient::merge_cookies(old_list, received));
  }
}

void BM_RunawayPatternGivesUp(benchmark::State& state) {
  const std::string subject = std::string(40, 'a') + "!";
  for (auto _ : state) {
    webclient::RegexObject regex;
    benchmark::DoNotOptimize(regex.create("(a+)+$", subject));
  }
}

// Every start position walks the rest of the subject, so the whole run grows with the
// square of the subject; the run's budget ends it.
void BM_RunawayOverEveryStart(benchmark::State& state) {
  const std::string subject(static_cast<std::size_t>(state.range(0)) * 1024, 'a');
  for (auto _ : state) {
    webclient::RegexObject regex;
    benchmark::DoNotOptimize(regex.create("[ab]*[cd]", subject));
  }
}

BENCHMARK(BM_CharsetDeclared)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CharsetAbsent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeCookies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunawayPatternGivesUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunawayOverEveryStart)->Arg(256)->Arg(1024)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("charset create + submatch_text(1, 1), declared = %.1f us (target: under 50 us)\n",
              reporter.time_of("BM_CharsetDeclared"));
  std::printf("charset create + submatch_text(1, 1), absent   = %.1f us (target: under 50 us)\n",
              reporter.time_of("BM_CharsetAbsent"));
  std::printf("merge_cookies of two 50-item lists             = %.1f us (target: under 100 us)\n",
              reporter.time_of("BM_MergeCookies"));
  std::printf("runaway pattern fails after                    = %.0f ms\n",
              reporter.time_of("BM_RunawayPatternGivesUp"));
  std::printf("[ab]*[cd] over 256 KiB of \"a\" ends after        = %.0f ms (target: not much past 1000 ms)\n",
              reporter.time_of("BM_RunawayOverEveryStart/256/iterations:2/real_time"));
  std::printf("[ab]*[cd] over 1 MiB of \"a\" ends after          = %.0f ms (target: not much past 1000 ms)\n",
              reporter.time_of("BM_RunawayOverEveryStart/1024/iterations:2/real_time"));
  benchmark::Shutdown();
  return 0;
}
