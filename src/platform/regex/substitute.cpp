// Substitution: "$1" to "$99" (a two-digit group only when the pattern has that many),
// "$&", "$`", "$'" and "$$" in the replacement. PCRE2's own substitution reads "$12" as
// group 12 or an error and knows no "$&", and its global mode retries an empty match
// where a run moves on one code unit, so it could replace other stretches than the run
// found; the replacement is therefore expanded here over the very matches of the run.
//
// The result is measured before it is built: "$`" and "$'" copy a stretch of the subject
// for every match, so a result can grow with the square of the subject, and one that
// would be too long fails before any of it is made.
#include <algorithm>

#include "platform/regex/deadline.h"
#include "platform/regex/engine.h"

namespace platform {
namespace {

bool is_digit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

std::u16string_view slice(std::u16string_view subject, RegexSpan span) {
  if (!span.matched()) return {};
  const auto start = std::min(static_cast<std::size_t>(span.start), subject.size());
  return subject.substr(start, static_cast<std::size_t>(span.length));
}

// Counts what the result would hold.
struct Measure {
  std::size_t units = 0;
  void add(std::u16string_view text) { units += text.size(); }
};

struct Build {
  std::u16string& out;
  void add(std::u16string_view text) { out += text; }
};

// Adds the replacement for match `index`, which covers [match_start, match_end) of the
// subject, expanding its "$" forms.
template <typename Output>
void expand(Output& out, std::u16string_view subject, const RegexMatches& matches, int index,
            std::size_t match_start, std::size_t match_end, std::u16string_view replacement) {
  const int groups = matches.group_count();
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char16_t unit = replacement[i];
    if (unit != u'$' || i + 1 == replacement.size()) {
      out.add(replacement.substr(i, 1));
      continue;
    }
    const char16_t next = replacement[i + 1];
    if (next == u'$') {
      out.add(u"$");
      ++i;
    } else if (next == u'&') {
      out.add(subject.substr(match_start, match_end - match_start));
      ++i;
    } else if (next == u'`') {
      out.add(subject.substr(0, match_start));
      ++i;
    } else if (next == u'\'') {
      out.add(subject.substr(match_end));
      ++i;
    } else if (is_digit(next)) {
      const int one = next - u'0';
      const bool two_digits = i + 2 < replacement.size() && is_digit(replacement[i + 2]);
      const int two = two_digits ? one * 10 + (replacement[i + 2] - u'0') : 0;
      if (two_digits && two >= 1 && two <= groups) {
        out.add(slice(subject, matches.group(index, two)));
        i += 2;
      } else if (one >= 1 && one <= groups) {
        out.add(slice(subject, matches.group(index, one)));
        ++i;
      } else {
        out.add(u"$");
      }
    } else {
      out.add(u"$");
    }
  }
}

// Adds the subject with every match replaced; false once the deadline has passed.
template <typename Output>
bool substitute_into(Output& out, std::u16string_view subject, const RegexMatches& matches,
                     std::u16string_view replacement, const regex_internal::RunDeadline& deadline) {
  std::size_t copied = 0;
  for (int index = 0; index < matches.count(); ++index) {
    if (deadline.passed()) return false;
    const RegexSpan whole = matches.group(index, 0);
    const auto start = static_cast<std::size_t>(whole.start);
    // Matches come in subject order and never overlap; one that does not fit this
    // subject is left alone rather than read out of bounds.
    if (!whole.matched() || start < copied || start + static_cast<std::size_t>(whole.length) > subject.size()) {
      continue;
    }
    const std::size_t end = start + static_cast<std::size_t>(whole.length);
    out.add(subject.substr(copied, start - copied));
    expand(out, subject, matches, index, start, end, replacement);
    copied = end;
  }
  out.add(subject.substr(copied));
  return true;
}

}  // namespace

std::optional<std::u16string> substitute(std::u16string_view subject, const RegexMatches& matches,
                                         std::u16string_view replacement, std::size_t max_units) {
  const regex_internal::RunDeadline deadline;
  Measure measure;
  if (!substitute_into(measure, subject, matches, replacement, deadline) || measure.units > max_units) {
    return std::nullopt;
  }
  std::u16string out;
  out.reserve(measure.units);
  Build build{out};
  if (!substitute_into(build, subject, matches, replacement, deadline)) return std::nullopt;
  return out;
}

}  // namespace platform
