#pragma once
// Regular expressions over UTF-16 code units, with the matching rules below: indices and
// lengths count code units.
//
// Matching rules, fixed for every pattern:
// - "\w" is [A-Za-z0-9_], "\d" is [0-9], "\s" is [ \t\n\v\f\r], "\b" uses the same "\w";
//   nothing outside ASCII is a word character, a digit or a space.
// - Ignoring case folds the ASCII letters only; other letters (Greek, Cyrillic, full-width
//   Latin) match as written.
// - "\r" and "\n" are the line terminators: "." matches neither; with multi-line, "^"
//   and "$" match at the start and end of every line, a line ending at "\r", "\n" or
//   "\r\n". Without multi-line, "$" matches only at the very end of the subject.
// - Lazy quantifiers, groups, alternation and back-references work as usual; a
//   back-reference to a group that has not matched matches the empty text, and "\uhhhh"
//   and "\xhh" give characters by their code.
// - A global run collects every match from left to right; after an empty match the next
//   search starts one code unit further on.
// - A run that needs more than a fixed amount of backtracking at one start position
//   (nested quantifiers over a long subject) fails instead of running on: it ends within
//   a fraction of a second. A whole run, every start position of every search that it
//   makes, fails the same way once it has taken kRegexRunBudget.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The time that one run, or one substitution over its matches, may take.
inline constexpr std::chrono::milliseconds kRegexRunBudget{1000};

struct RegexOptions {
  bool ignore_case = false;
  bool multi_line = false;
  bool global = false;
};

// A stretch of the subject in code units. A group that took no part in its match has
// no span: start is -1.
struct RegexSpan {
  std::int32_t start = -1;
  std::int32_t length = 0;
  [[nodiscard]] bool matched() const { return start >= 0; }
};

// What one run found: every match with its groups, in subject order.
class RegexMatches {
 public:
  RegexMatches(int group_count, std::vector<RegexSpan> spans);

  [[nodiscard]] int count() const;
  [[nodiscard]] int group_count() const { return group_count_; }
  // Match `index` (from 0); group 0 is the whole match, groups 1 to group_count() its
  // groups. Out of range gives an unmatched span.
  [[nodiscard]] RegexSpan group(int index, int group) const;

 private:
  int group_count_;
  std::vector<RegexSpan> spans_;  // group_count_ + 1 spans per match
};

// A compiled pattern; immutable, so one compiled pattern may serve several owners.
class Regex {
  struct Code;
  struct Key {
    explicit Key() = default;
  };

 public:
  // Empty when the pattern has a syntax error.
  [[nodiscard]] static std::shared_ptr<const Regex> compile(std::u16string_view pattern, RegexOptions options);

  Regex(Key, std::unique_ptr<Code> code, RegexOptions options, int group_count);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  [[nodiscard]] int group_count() const { return group_count_; }

  // Runs the pattern over the subject: every match when global, else the first. Empty
  // when the run fails (the backtracking limit, the run's budget, or memory), never a
  // partial result.
  [[nodiscard]] std::optional<RegexMatches> execute(std::u16string_view subject) const;

 private:
  std::unique_ptr<Code> code_;
  RegexOptions options_;
  int group_count_;
};

// The subject with each of `matches` replaced by the replacement, in which "$1" to "$99"
// stand for a group ("$12" is group 1 and a "2" when there is no group 12, and a group
// that took no part gives nothing), "$&" for the whole match, "$`" for the subject before
// it, "$'" for the subject after it and "$$" for one "$". Any other "$" stays as it is.
// Empty when the result would be longer than `max_units` code units, or when working it
// out takes longer than kRegexRunBudget; nothing of such a result is made.
[[nodiscard]] std::optional<std::u16string> substitute(std::u16string_view subject, const RegexMatches& matches,
                                                       std::u16string_view replacement, std::size_t max_units);

}  // namespace platform
