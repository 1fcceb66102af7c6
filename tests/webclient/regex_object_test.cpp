#include "webclient/regex_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "text/gbk_literal.h"

namespace {

using text::gbk;
using webclient::RegexObject;

constexpr const char* kCharsetPattern = "<meta.+?charset=[^\\w]?([-\\w]+)";

// What the web client does with a page: the first group of the first match, or nothing.
std::string declared_charset(const std::string& page) {
  RegexObject regex;
  if (!regex.create(kCharsetPattern, page)) return "<create failed>";
  return regex.submatch_text(1, 1);
}

TEST(RegexObject, CharsetPatternOverPages) {
  struct Case {
    std::string page;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"<html><head><meta charset='utf-8'></head>", "utf-8"},
      {"<HTML><HEAD><META CHARSET='UTF-8'></HEAD>", "UTF-8"},
      {"<meta charset=\"big5\">", "big5"},
      {"<meta charset=gbk>", "gbk"},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />", "gb2312"},
      {"<meta name=\"x\"><meta charset=\"euc-jp\">", "euc-jp"},
      {"<meta\r\ncharset='utf-8'>", ""},
      {"<meta\ncharset='utf-8'>", ""},
      {"<meta\rcharset='utf-8'>", ""},
      {"<meta name=a>\r\n<meta charset=iso-8859-1>", "iso-8859-1"},
      {"<title>none</title>", ""},
      // Only ASCII letters, digits and "_" are word characters, so neither Chinese nor
      // full-width letters make a charset name.
      {gbk("<meta charset=中文>"), ""},
      {gbk("<meta charset=ｕｔｆ８>"), ""},
      {gbk("<title>直播</title><meta charset=\"utf-8\">"), "utf-8"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(declared_charset(c.page), c.expected) << c.page;
}

TEST(RegexObject, LineBreakBetweenMetaAndCharsetRunsButFindsNothing) {
  RegexObject regex;
  ASSERT_TRUE(regex.create(kCharsetPattern, "<meta\r\ncharset='utf-8'>"));
  EXPECT_EQ(regex.match_count(), 0);
  EXPECT_EQ(regex.submatch_count(), 0);
  EXPECT_EQ(regex.submatch_text(1, 1), "");
  EXPECT_EQ(regex.pattern(), kCharsetPattern);
}

TEST(RegexObject, SyntaxErrorFailsAndEveryQuestionIsEmpty) {
  for (const char* bad : {"(a", "a)", "[a", "a{2,1}", "*a", "a**", "(?<", "\\"}) {
    RegexObject regex;
    EXPECT_FALSE(regex.create(bad, "a(a)[a")) << bad;
    EXPECT_EQ(regex.match_count(), 0) << bad;
    EXPECT_EQ(regex.submatch_count(), 0) << bad;
    EXPECT_EQ(regex.match_text(1), "") << bad;
    EXPECT_EQ(regex.submatch_text(1, 1), "") << bad;
    EXPECT_EQ(regex.replace("x"), "") << bad;
    EXPECT_EQ(regex.pattern(), bad) << "the pattern was set even though it did not compile";
  }
}

TEST(RegexObject, Options) {
  struct Case {
    const char* what;
    std::string pattern;
    std::string subject;
    bool case_sensitive;
    bool multi_line;
    bool global;
    int matches;
  };
  const std::vector<Case> cases = {
      {"ignore case by default", "a", "A", false, true, true, 1},
      {"case-sensitive", "a", "A", true, true, true, 0},
      {"ignore case folds ASCII only", gbk("д"), gbk("Д"), false, true, true, 0},
      {"global collects every match", "a", "aXa a", false, true, true, 3},
      {"not global stops at the first", "a", "aXa a", false, true, false, 1},
      {"^ per line with multi-line", "^b", "a\nb", false, true, true, 1},
      {"^ after a carriage return too", "^b", "a\rb", false, true, true, 1},
      {"^ at the start only without", "^b", "a\nb", false, false, true, 0},
      {"$ per line with multi-line", "a$", "a\r\nb", false, true, true, 1},
      {"$ at the very end only without", "a$", "a\n", false, false, true, 0},
      {"dot skips a line feed", "a.b", "a\nb", false, true, true, 0},
      {"dot skips a carriage return", "a.b", "a\rb", false, true, true, 0},
      {"dot takes a double-byte character", "a.b", gbk("a中b"), false, true, true, 1},
      {"\\w is ASCII", "\\w", gbk("中ａ_"), false, true, true, 1},
      {"\\d is ASCII", "\\d", gbk("１2"), false, true, true, 1},
      {"\\s is ASCII", "\\s", gbk("\u3000\t"), false, true, true, 1},
      {"\\b between ASCII word characters", "\\bb", gbk("中b ab"), false, true, true, 1},
      {"\\u takes four hex digits", "\\u4E2D", gbk("中"), false, true, true, 1},
      {"unset back-reference matches empty", "(a)?\\1b", "b", false, true, true, 1},
      {"empty pattern matches between every character", "", gbk("a中"), false, true, true, 3},
      {"empty subject", "a", "", false, true, true, 0},
      {"empty pattern over empty subject", "", "", false, true, true, 1},
      {"empty matches advance one unit", "x*", "abc", false, true, true, 4},
  };
  for (const auto& c : cases) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, c.subject, c.case_sensitive, c.multi_line, c.global)) << c.what;
    EXPECT_EQ(regex.match_count(), c.matches) << c.what;
  }
}

TEST(RegexObject, LazyQuantifierTakesTheShortestMatch) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("<.+?>", "<a><b>"));
  EXPECT_EQ(regex.match_count(), 2);
  EXPECT_EQ(regex.match_text(1), "<a>");
  EXPECT_EQ(regex.match_text(2), "<b>");
  ASSERT_TRUE(regex.create("<.+>", "<a><b>"));
  EXPECT_EQ(regex.match_text(1), "<a><b>");
}

TEST(RegexObject, QuoteWord) {
  const std::string pattern = gbk("a#引号b");
  RegexObject regex;
  ASSERT_TRUE(regex.create(pattern, "a\"b", false, true, true, true));
  EXPECT_EQ(regex.match_count(), 1);
  EXPECT_EQ(regex.pattern(), "a\"b");
  ASSERT_TRUE(regex.create(pattern, gbk("a#引号b"), false, true, true, true));
  EXPECT_EQ(regex.match_count(), 0);

  ASSERT_TRUE(regex.create(pattern, "a\"b"));
  EXPECT_EQ(regex.match_count(), 0);
  ASSERT_TRUE(regex.create(pattern, gbk("x a#引号b")));
  EXPECT_EQ(regex.match_count(), 1);
  EXPECT_EQ(regex.match_text(1), pattern);
  EXPECT_EQ(regex.pattern(), pattern);
}

TEST(RegexObject, IndicesOutOfRangeGiveEmptyTexts) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("(a)(b)?", "a xa"));
  ASSERT_EQ(regex.match_count(), 2);
  EXPECT_EQ(regex.submatch_count(), 2);
  EXPECT_EQ(regex.match_text(1), "a");
  EXPECT_EQ(regex.submatch_text(1, 1), "a");
  for (int i : {0, 3, -1, INT_MIN, INT_MAX}) EXPECT_EQ(regex.match_text(i), "") << i;
  for (auto [i, j] : std::vector<std::pair<int, int>>{{1, 0}, {1, 3}, {0, 1}, {3, 1}, {1, INT_MIN}, {INT_MIN, 1}}) {
    int position = 99;
    EXPECT_EQ(regex.submatch_text(i, j, &position), "") << i << "," << j;
    EXPECT_EQ(position, -2) << i << "," << j;
  }
  int position = 99;
  EXPECT_EQ(regex.submatch_text(1, 2, &position), "") << "a group that took no part";
  EXPECT_EQ(position, -2);
}

TEST(RegexObject, QuestionsBeforeCreate) {
  const RegexObject regex;
  int position = 99;
  EXPECT_EQ(regex.pattern(), "");
  EXPECT_EQ(regex.replace("x"), "");
  EXPECT_EQ(regex.match_count(), 0);
  EXPECT_EQ(regex.submatch_count(), 0);
  EXPECT_EQ(regex.match_text(1, &position), "");
  EXPECT_EQ(position, -2);
  EXPECT_EQ(regex.submatch_text(1, 1), "");
}

// Positions are byte offsets into the GBK subject, although the engine counts a
// double-byte character as one unit.
TEST(RegexObject, PositionsAreByteOffsets) {
  struct Case {
    const char* what;
    std::string pattern;
    std::string subject;
    int match;
    int group;  // 0 for the whole match
    std::string text;
    int position;
  };
  const std::vector<Case> cases = {
      {"plain", "ab", "xxab", 1, 0, "ab", 2},
      {"after a double-byte character", "ab", "\xD6\xD0" "ab", 1, 0, "ab", 2},
      {"second match of a repeated text", "a", "aa", 2, 0, "a", 1},
      {"second match after double-byte characters", "ab", gbk("中中中abab"), 2, 0, "ab", 8},
      {"ignore case", "AB", "xAbab", 2, 0, "ab", 3},
      {"match of double-byte characters", gbk("文"), gbk("中文"), 1, 0, gbk("文"), 2},
      {"group where its text also comes earlier", "a(a)", "aa", 1, 1, "a", 1},
      {"group after a double-byte character", gbk("中(b)"), gbk("中中b"), 1, 1, "b", 4},
      {"empty match at the end", "$", "ab", 1, 0, "", 2},
      {"empty match at the start", "^", "ab", 1, 0, "", 0},
      {"after an invalid byte", "ab", "\xFF" "ab", 1, 0, "ab", 1},
      {"after a broken pair", "ab", "\x81\x30" "ab", 1, 0, "ab", 2},
  };
  for (const auto& c : cases) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, c.subject)) << c.what;
    int position = 99;
    const std::string got = c.group == 0 ? regex.match_text(c.match, &position)
                                         : regex.submatch_text(c.match, c.group, &position);
    EXPECT_EQ(got, c.text) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
  }
}

TEST(RegexObject, SecondCreateAnswersFromItsOwnRunOnly) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("(a)(b)", "ab ab ab"));
  ASSERT_EQ(regex.match_count(), 3);
  ASSERT_TRUE(regex.create("x", "yx"));
  EXPECT_EQ(regex.match_count(), 1);
  EXPECT_EQ(regex.submatch_count(), 0);
  int position = 99;
  EXPECT_EQ(regex.match_text(1, &position), "x");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(regex.match_text(2), "");
  EXPECT_EQ(regex.replace("z"), "yz");
  EXPECT_EQ(regex.pattern(), "x");

  EXPECT_FALSE(regex.create("(", "yx"));
  EXPECT_EQ(regex.match_count(), 0);
  EXPECT_EQ(regex.match_text(1), "");
}

TEST(RegexObject, Replace) {
  struct Case {
    std::string pattern;
    std::string subject;
    std::string replacement;
    bool global;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"(\\w+)@(\\w+)", "joe@site and ann@web", "$2 at $1", true, "site at joe and web at ann"},
      {"b", "abcb", "[$&]", true, "a[b]c[b]"},
      {"b", "abc", "$$", true, "a$c"},
      {"b", "abc", "$$1", true, "a$1c"},
      {"b", "abc", "<$`|$'>", true, "a<a|c>c"},
      {"(b)", "abc", "$0", true, "a$0c"},
      {"(b)", "abc", "$2", true, "a$2c"},
      {"(b)", "abc", "$12", true, "ab2c"},
      {"(b)", "abc", "$01", true, "abc"},
      {"(b)", "abc", "$00", true, "a$00c"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "$10$9$1", true, "jia"},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", "$11", true, "a1"},
      {"(a)|(b)", "b", "[$1]", true, "[]"},
      {"b", "abc", "x$", true, "ax$c"},
      {"b", "abc", "$x", true, "a$xc"},
      {"b", "abcb", "", true, "ac"},
      {"b", "abcb", "-", false, "a-cb"},
      {"x*", "abc", "-", true, "-a-b-c-"},
      {"q", "abc", "-", true, "abc"},
      {gbk("中"), gbk("中文中"), gbk("[$&]"), true, gbk("[中]文[中]")},
  };
  for (const auto& c : cases) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, c.subject, false, true, c.global)) << c.pattern;
    EXPECT_EQ(regex.replace(c.replacement), c.expected) << c.pattern << " / " << c.replacement;
  }
}

TEST(RegexObject, ReplaceLeavesTheMatchesAlone) {
  RegexObject regex;
  ASSERT_TRUE(regex.create("a(b)", "ab ab"));
  EXPECT_EQ(regex.replace(), " ");
  EXPECT_EQ(regex.match_count(), 2);
  EXPECT_EQ(regex.submatch_text(2, 1), "b");
}

// Nested quantifiers over a subject they cannot match would backtrack for ages; the
// run gives up instead, and the object answers as after any failed create.
TEST(RegexObject, RunawayPatternFails) {
  struct Case {
    const char* pattern;
    std::string subject;
  };
  const std::vector<Case> cases = {
      {"(a+)+$", std::string(40, 'a') + "!"},
      {"(a|aa)+$", std::string(5000, 'a') + "!"},
      // A "y" far on keeps PCRE2 from ruling the match out before it starts.
      {"(x+x+)+y", std::string(1 << 20, 'x') + "zy"},
  };
  for (const auto& c : cases) {
    RegexObject regex;
    EXPECT_FALSE(regex.create(c.pattern, c.subject)) << c.pattern;
    EXPECT_EQ(regex.match_count(), 0) << c.pattern;
    EXPECT_EQ(regex.match_text(1), "") << c.pattern;
    EXPECT_TRUE(regex.replace("-").empty()) << c.pattern;
  }
}

// Cheap at each start position but tried at every one, a run grows with the square of
// the subject: over 256 KiB it would take half a minute. The whole run has one budget,
// whether it is one search or a global walk of many matches, and fails once it is spent.
TEST(RegexObject, RunOverEveryStartPositionFailsOnceItsTimeIsUp) {
  const std::string subject(256 * 1024, 'a');
  struct Case {
    const char* pattern;
    bool global;
  };
  const std::vector<Case> cases = {
      {"[ab]*[cd]", false},
      // Every "a" matches, each after a look at the rest of the subject; the setting in
      // front must not keep the run from its budget.
      {"(*CR)a(?![ab]*[cd])", true},
  };
  for (const auto& c : cases) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(c.pattern, "aac a", false, true, c.global)) << c.pattern;
    EXPECT_EQ(regex.match_text(1), c.global ? "a" : "aac") << c.pattern;
    EXPECT_FALSE(regex.create(c.pattern, subject, false, true, c.global)) << c.pattern;
    EXPECT_EQ(regex.match_count(), 0) << c.pattern;
  }
}

TEST(RegexObject, ReplaceThatWouldGrowPastItsLimitsGivesNothing) {
  // "$`" copies everything before each of 40000 matches: 800 million characters, more
  // than the longest subject holds.
  RegexObject prefixes;
  ASSERT_TRUE(prefixes.create("a", std::string(40000, 'a')));
  EXPECT_EQ(prefixes.replace("$`"), "");
  EXPECT_EQ(prefixes.replace("b"), std::string(40000, 'b'));

  // A group that takes no part adds nothing, but reading a long replacement for each of
  // 256 Ki matches would take a minute.
  RegexObject empty_groups;
  ASSERT_TRUE(empty_groups.create("a|(b)", std::string(256 * 1024, 'a')));
  std::string replacement;
  for (int i = 0; i < 50000; ++i) replacement += "$1";
  EXPECT_EQ(empty_groups.replace(replacement + "x"), "");
  EXPECT_EQ(empty_groups.replace("$1x"), std::string(256 * 1024, 'x'));
}

TEST(RegexObject, LargeSubject) {
  std::string page(8u << 20, 'x');
  for (std::size_t i = 100; i < page.size(); i += 1000) page[i] = '\n';
  page += "<meta charset=\"shift_jis\">";
  RegexObject regex;
  ASSERT_TRUE(regex.create(kCharsetPattern, page));
  int position = 0;
  EXPECT_EQ(regex.submatch_text(1, 1, &position), "shift_jis");
  EXPECT_EQ(position, static_cast<int>(page.size()) - 11);
  ASSERT_TRUE(regex.create("\n", page));
  EXPECT_EQ(regex.match_count(), static_cast<int>((page.size() - 26 - 100 + 999) / 1000));
}

TEST(RegexObject, BrokenGbkNeverCrashes) {
  for (const std::string subject : {"\x81", "a\x81", "\x80\xFF\x81", "\xD6", "\x81\x30\x81\x7F"}) {
    RegexObject regex;
    ASSERT_TRUE(regex.create(".", subject)) << subject;
    for (int i = 1; i <= regex.match_count(); ++i) {
      int position = -5;
      EXPECT_FALSE(regex.match_text(i, &position).empty());
      EXPECT_GE(position, 0);
      EXPECT_LT(position, static_cast<int>(subject.size()));
    }
    EXPECT_FALSE(regex.replace("$&").empty());
    EXPECT_TRUE(regex.create("\x81", subject)) << "a broken pattern is still a pattern";
  }
}

TEST(RegexObject, CopySharesTheRunAndOutlivesTheOriginal) {
  RegexObject original;
  ASSERT_TRUE(original.create("(\\d+)", gbk("中 12 34")));
  const RegexObject copy = original.copy();
  original.destroy();
  EXPECT_EQ(original.match_count(), 0);
  EXPECT_EQ(original.pattern(), "");
  EXPECT_EQ(original.replace("x"), "");

  EXPECT_EQ(copy.match_count(), 2);
  int position = 0;
  EXPECT_EQ(copy.submatch_text(2, 1, &position), "34");
  EXPECT_EQ(position, 6);
  EXPECT_EQ(copy.replace("<$1>"), gbk("中 <12> <34>"));
  EXPECT_EQ(copy.pattern(), "(\\d+)");

  ASSERT_TRUE(original.create("z", "z"));
  EXPECT_EQ(copy.match_count(), 2);
}

}  // namespace
