#include "platform/regex/engine.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/regex/deadline.h"

namespace platform {
namespace {

// PCRE2 counts these per start position of a search. Ten million steps is PCRE2's own
// default and fails a runaway pattern in about a tenth of a second, while a lazy ".+?"
// can still walk a line of millions of characters. Depth and heap bound the memory that
// deeply nested backtracking may take.
constexpr std::uint32_t kMatchLimit = 10'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr PCRE2_SIZE kHeapLimitKib = 256 * 1024;

// The rules of engine.h: "\uhhhh" and "\xhh" as JavaScript reads them, an unset group's
// back-reference matching the empty text, "$" at the very end only (without multi-line),
// and no pattern able to switch on UTF or Unicode properties, which would widen "\w",
// "\d", "\s" and case folding beyond ASCII.
constexpr std::uint32_t kFlavour = PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_DOLLAR_ENDONLY |
                                   PCRE2_NEVER_UTF | PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C;

constexpr std::size_t kMaxUnits = std::numeric_limits<std::int32_t>::max() - 1;

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

PCRE2_SPTR code_units(std::u16string_view text) { return reinterpret_cast<PCRE2_SPTR>(text.data()); }

// PCRE2 counts its steps afresh at every start position, so a pattern that is cheap at
// each one but tries all of them ("[ab]*[cd]" over a long run of "a") takes time that
// grows with the square of the subject. A callout at the front of the pattern runs
// once per start position tried (the first alternative is always tried first) and ends
// the search when the run's time is up.
constexpr std::u16string_view kCheckpoint = u"(?C)";

// PCRE2 takes settings such as "(*CR)" or "(*LIMIT_MATCH=5)" only at the very start of
// a pattern: the checkpoint goes behind them.
std::size_t after_leading_settings(std::u16string_view pattern) {
  std::size_t at = 0;
  while (pattern.substr(at).starts_with(u"(*")) {
    const std::size_t close = pattern.find(u')', at + 2);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view name = pattern.substr(at + 2, close - at - 2);
    const bool setting = std::all_of(name.begin(), name.end(), [](char16_t unit) {
      return (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9') || unit == u'_' || unit == u'=';
    });
    if (!setting) break;
    at = close + 1;
  }
  return at;
}

std::u16string with_checkpoint(std::u16string_view pattern) {
  const std::size_t at = after_leading_settings(pattern);
  std::u16string guarded(pattern.substr(0, at));
  guarded += kCheckpoint;
  guarded += pattern.substr(at);
  return guarded;
}

// Every callout, the checkpoint and any that the pattern holds itself, only looks at
// the clock; a pattern's own callouts do nothing else, as without a callout function.
// PCRE2 calls it from C: it cannot throw.
int stop_when_out_of_time(pcre2_callout_block*, void* deadline) noexcept {
  return static_cast<const regex_internal::RunDeadline*>(deadline)->passed() ? PCRE2_ERROR_CALLOUT : 0;
}

}  // namespace

struct Regex::Code {
  std::unique_ptr<pcre2_code, CodeFree> handle;
};

RegexMatches::RegexMatches(int group_count, std::vector<RegexSpan> spans)
    : group_count_(group_count), spans_(std::move(spans)) {}

int RegexMatches::count() const { return static_cast<int>(spans_.size() / (static_cast<std::size_t>(group_count_) + 1)); }

RegexSpan RegexMatches::group(int index, int group) const {
  if (index < 0 || index >= count() || group < 0 || group > group_count_) return {};
  return spans_[static_cast<std::size_t>(index) * (static_cast<std::size_t>(group_count_) + 1) +
                static_cast<std::size_t>(group)];
}

Regex::Regex(Key, std::unique_ptr<Code> code, RegexOptions options, int group_count)
    : code_(std::move(code)), options_(options), group_count_(group_count) {}

Regex::~Regex() = default;

std::shared_ptr<const Regex> Regex::compile(std::u16string_view pattern, RegexOptions options) {
  if (pattern.size() > kMaxUnits) return nullptr;
  const std::unique_ptr<pcre2_compile_context, CompileContextFree> context(pcre2_compile_context_create(nullptr));
  if (!context) return nullptr;
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);

  std::uint32_t flags = kFlavour;
  if (options.ignore_case) flags |= PCRE2_CASELESS;
  if (options.multi_line) flags |= PCRE2_MULTILINE;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  const std::u16string guarded = with_checkpoint(pattern);
  std::unique_ptr<pcre2_code, CodeFree> handle(
      pcre2_compile(code_units(guarded), guarded.size(), flags, &error, &error_offset, context.get()));
  if (!handle) return nullptr;

  std::uint32_t captures = 0;
  pcre2_pattern_info(handle.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
  return std::make_shared<const Regex>(Key{}, std::make_unique<Code>(Code{std::move(handle)}), options,
                                       static_cast<int>(captures));
}

std::optional<RegexMatches> Regex::execute(std::u16string_view subject) const {
  if (subject.size() > kMaxUnits) return std::nullopt;
  const std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(code_->handle.get(), nullptr));
  const std::unique_ptr<pcre2_match_context, MatchContextFree> context(pcre2_match_context_create(nullptr));
  if (!data || !context) return std::nullopt;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  pcre2_set_heap_limit(context.get(), kHeapLimitKib);
  // One budget for the whole run: every start position of the first search and of
  // each search of a global walk.
  regex_internal::RunDeadline deadline;
  pcre2_set_callout(context.get(), &stop_when_out_of_time, &deadline);

  const std::size_t stride = static_cast<std::size_t>(group_count_) + 1;
  std::vector<RegexSpan> spans;
  PCRE2_SIZE offset = 0;
  while (offset <= subject.size()) {
    // The checkpoint runs at every start position tried; a walk of many cheap matches
    // looks at the clock here as well.
    if (deadline.passed()) return std::nullopt;
    const int found = pcre2_match(code_->handle.get(), code_units(subject), subject.size(), offset, 0, data.get(),
                                  context.get());
    if (found == PCRE2_ERROR_NOMATCH) break;
    if (found < 0) return std::nullopt;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    for (std::size_t group = 0; group < stride; ++group) {
      const PCRE2_SIZE begin = ovector[2 * group];
      const PCRE2_SIZE end = ovector[2 * group + 1];
      if (begin == PCRE2_UNSET || end == PCRE2_UNSET) {
        spans.emplace_back();
      } else {
        spans.push_back({static_cast<std::int32_t>(begin), static_cast<std::int32_t>(end > begin ? end - begin : 0)});
      }
    }
    if (!options_.global) break;
    // Go on behind the match, and one code unit further after an empty match, so that
    // every position is tried once.
    offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
  }
  return RegexMatches(group_count_, std::move(spans));
}

}  // namespace platform
