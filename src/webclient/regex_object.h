#pragma once
// A regular expression run once over a subject text, which then answers questions about
// the matches of that run by 1-based index: the text of a match or of a group inside it,
// how many matches and groups there are, and the subject with the matches replaced.
// The web client finds the character set a page declares with it.
//
// Patterns follow the rules of platform/regex/engine.h: "\w", "\d" and
// "\s" are ASCII only, ignoring case folds ASCII letters only, "." matches neither "\r"
// nor "\n", and a runaway pattern fails instead of hanging. Texts go to the engine as
// UTF-16 and come back as GBK.
//
// An object is used on one thread; copies share the compiled pattern and the matches,
// which never change once made.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace platform {
class Regex;
class RegexMatches;
}  // namespace platform

namespace webclient {

class RegexObject {
 public:
  // Compiles the pattern and runs it over the subject, replacing whatever an earlier call
  // left. Ignoring case is the opposite of `case_sensitive`; with `multi_line` "^" and "$"
  // also match at every line; with `global` every match is collected, else the first;
  // with `quote_word` each "#引号" in the pattern stands for a double quote.
  // True when the run produced its matches, also when nothing matched. False for a
  // pattern with a syntax error, a run that went past the backtracking limit or took
  // more than a second in all (every start position of every search it made), or a
  // pattern or subject of 512 MiB or more. Every question about matches then gets the
  // empty answer (pattern() still gives a pattern that did not compile).
  [[nodiscard]] bool create(std::string_view pattern, std::string_view subject, bool case_sensitive = false,
                            bool multi_line = true, bool global = true, bool quote_word = false);

  // Does nothing; callers written against the object's full set of operations may call it.
  void empty_method() const {}

  // The pattern of the last create (with the quote word already replaced), also when
  // that pattern did not compile; empty before the first create.
  [[nodiscard]] text::Text pattern() const;

  // The subject with the first match, or every match when global, replaced. In the
  // replacement "$1" to "$99" stand for a group, "$&" for the match, "$`" and "$'" for
  // the subject before and after it, "$$" for "$". Empty when the last create failed,
  // when the result would hold more characters than the longest subject that create
  // takes, or when working it out takes more than a second.
  [[nodiscard]] text::Text replace(std::string_view replacement = {}) const;

  [[nodiscard]] int match_count() const;

  // The text of match i (from 1). A caller that passes `position` receives the 0-based
  // byte offset of that text in the subject, or -2 when there is no such match.
  [[nodiscard]] text::Text match_text(int i, int* position = nullptr) const;

  // The text of group j (from 1) of match i (from 1); empty for a group that took no part
  // in the match. `position` receives the group's 0-based byte offset in the subject, or
  // -2 when there is no such match or group or the group took no part.
  [[nodiscard]] text::Text submatch_text(int i, int j, int* position = nullptr) const;

  // The number of groups of the first match; 0 when nothing matched.
  [[nodiscard]] int submatch_count() const;

  // Releases the pattern, the matches and the subject; the object answers as a new one.
  void destroy();

  // A new object sharing this one's compiled pattern and matches, with its own subject.
  [[nodiscard]] RegexObject copy() const;

 private:
  [[nodiscard]] text::Text text_of(int i, int group, int* position) const;
  [[nodiscard]] int byte_position(std::int32_t unit_index) const;

  bool has_pattern_ = false;
  std::u16string pattern_;
  std::shared_ptr<const platform::Regex> regex_;
  std::shared_ptr<const platform::RegexMatches> matches_;  // empty unless the run succeeded
  std::u16string subject_;                                 // as the engine saw it
  text::Text subject_gbk_;
  // Byte offset of each code unit of the subject, worked out when a position is first asked.
  mutable std::vector<std::int32_t> byte_offsets_;
};

}  // namespace webclient
