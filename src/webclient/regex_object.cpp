#include "webclient/regex_object.h"

#include "platform/encoding/charset.h"
#include "platform/encoding/offsets.h"
#include "platform/regex/engine.h"
#include "text/gbk_literal.h"
#include "text/text_search.h"

namespace webclient {
namespace {

// Keeps every code-unit index and every conversion buffer well inside 32 bits.
constexpr std::size_t kMaxTextBytes = std::size_t{1} << 29;

constexpr int kNoPosition = -2;

}  // namespace

bool RegexObject::create(std::string_view pattern, std::string_view subject, bool case_sensitive, bool multi_line,
                         bool global, bool quote_word) {
  const platform::RegexOptions options{.ignore_case = !case_sensitive, .multi_line = multi_line, .global = global};
  destroy();
  if (pattern.size() >= kMaxTextBytes || subject.size() >= kMaxTextBytes) return false;
  has_pattern_ = true;

  if (quote_word) {
    static const text::Text kQuoteWord = text::gbk("#引号");
    pattern_ = platform::gbk_to_utf16(text::replace_text(pattern, kQuoteWord, "\"", 1, std::nullopt, true));
  } else {
    pattern_ = platform::gbk_to_utf16(pattern);
  }
  subject_ = platform::gbk_to_utf16(subject);
  subject_gbk_ = subject;

  regex_ = platform::Regex::compile(pattern_, options);
  if (!regex_) return false;
  std::optional<platform::RegexMatches> matches = regex_->execute(subject_);
  if (!matches) return false;
  matches_ = std::make_shared<const platform::RegexMatches>(std::move(*matches));
  return true;
}

text::Text RegexObject::pattern() const { return has_pattern_ ? platform::utf16_to_gbk(pattern_) : text::Text{}; }

text::Text RegexObject::replace(std::string_view replacement) const {
  if (!matches_) return {};
  // A result may be as long as the longest subject that create takes, no longer.
  const std::optional<std::u16string> replaced =
      platform::substitute(subject_, *matches_, platform::gbk_to_utf16(replacement), kMaxTextBytes - 1);
  return replaced ? platform::utf16_to_gbk(*replaced) : text::Text{};
}

int RegexObject::match_count() const { return matches_ ? matches_->count() : 0; }

text::Text RegexObject::match_text(int i, int* position) const { return text_of(i, 0, position); }

text::Text RegexObject::submatch_text(int i, int j, int* position) const {
  if (j < 1) {
    if (position != nullptr) *position = kNoPosition;
    return {};
  }
  return text_of(i, j, position);
}

int RegexObject::submatch_count() const { return match_count() > 0 ? matches_->group_count() : 0; }

void RegexObject::destroy() { *this = RegexObject{}; }

RegexObject RegexObject::copy() const { return *this; }

// Group 0 is the whole match. Out-of-range indices give an unmatched span.
text::Text RegexObject::text_of(int i, int group, int* position) const {
  const platform::RegexSpan span = matches_ && i >= 1 ? matches_->group(i - 1, group) : platform::RegexSpan{};
  if (position != nullptr) *position = span.matched() ? byte_position(span.start) : kNoPosition;
  if (!span.matched()) return {};
  return platform::utf16_to_gbk(
      std::u16string_view(subject_).substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length)));
}

// The engine counts code units; a double-byte character is one unit but two bytes, so
// the byte offset comes from the conversion's own record of where each unit began.
int RegexObject::byte_position(std::int32_t unit_index) const {
  if (byte_offsets_.empty()) byte_offsets_ = platform::gbk_utf16_byte_offsets(subject_gbk_);
  const auto index = static_cast<std::size_t>(unit_index);
  return index < byte_offsets_.size() ? byte_offsets_[index] : kNoPosition;
}

}  // namespace webclient
