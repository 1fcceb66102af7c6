// The command lines are checked the way the tool uses them: handed to a real /bin/sh,
// which starts a program that records the arguments it received.
#include "capture/command_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "console/console_process.h"
#include "platform/encoding/charset.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"
#include "text/text_search.h"

namespace {

namespace fs = std::filesystem;

class CommandLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("livecap-cmd-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a GBK command line through /bin/sh as the console hands it over (UTF-8, CR LF
  // as LF) and gives the arguments that the started program saw, converted back to GBK.
  std::vector<text::Text> run_in_shell(const text::Text& line) {
    const fs::path script = dir_ / "line.sh";
    std::ofstream(script, std::ios::binary) << platform::gbk_to_utf8(text::replace_text(line, "\r\n", "\n", 1, std::nullopt, true));
    const std::string command = "cd '" + dir_.string() + "' && /bin/sh line.sh";
    EXPECT_EQ(std::system(command.c_str()), 0) << line;
    std::ifstream in(dir_ / "args.txt", std::ios::binary);
    std::vector<text::Text> args;
    for (std::string arg; std::getline(in, arg);) args.push_back(platform::utf8_to_gbk(arg));
    return args;
  }

  // The argument printer stands in for the tool in the EXE slot.
  static text::Text printer() { return PRINT_ARGS_PATH; }

  fs::path dir_;
};

TEST_F(CommandLinesTest, ValuesReachTheProgramAsOneWordEachWhateverTheyHold) {
  const std::vector<text::Text> values = {
      "http://x/live.m3u8?a=1&b=$HOME",
      "$(touch pwned) `touch pwned` \"quoted\" back\\slash 'single'",
      "/opt/INSTALL/OUTBOX/EXE/a.mp4",
      text::gbk("D:\\录像\\乗俓両 直播.mp4"),  // characters whose second byte is \ or `
      text::gbk("D:\\€ 录像€.mp4"),             // the euro sign, one byte in code page 936
      "",
  };
  for (const auto& value : values) {
    const auto line = capture::recorder_line(printer(), value, value);
    ASSERT_TRUE(line.has_value()) << value;
    const std::vector<text::Text> expected = {"-i", value, value};
    EXPECT_EQ(run_in_shell(*line), expected) << *line;
  }
  EXPECT_FALSE(fs::exists(dir_ / "pwned"));
}

TEST_F(CommandLinesTest, TheRecordersLauncherHandsFfmpegItsSettingsWithEveryValueWhole) {
  const struct {
    text::Text address;
    text::Text save_path;
  } cases[] = {
      {"http://127.0.0.1/live/a b.m3u8?x=\"1\"&y='2'", text::gbk("/录像/直播 \"今晚\" 'q'.mp4")},
      {text::gbk("http://直播.example/流.m3u8"), "relative $HOME `id`.mp4"},
  };
  for (const auto& c : cases) {
    const auto line = capture::recorder_line(LAUNCHER_PATH, c.address, c.save_path);
    ASSERT_TRUE(line.has_value()) << c.address;
    const std::vector<text::Text> expected = {
        "-rw_timeout", "15000000", "-i", c.address, "-movflags", "+frag_keyframe+empty_moov+default_base_moof",
        "-frag_duration", "1000000", "-flush_packets", "1", c.save_path};
    EXPECT_EQ(run_in_shell(*line), expected) << *line;
  }
}

TEST_F(CommandLinesTest, LineBreaksAreRefused) {
  EXPECT_FALSE(capture::recorder_line("/opt/kelvo.exe", "http://x/a\n.m3u8", "a.mp4").has_value());
  EXPECT_FALSE(capture::recorder_line("/opt/kelvo.exe", "http://x/a.m3u8", "a\r.mp4").has_value());
  EXPECT_FALSE(capture::transcoder_line("/opt/kelvoh.exe", "a\n.mp4", "b.mp4").has_value());
}

// Whether every byte above 0x80 in `value` begins a well-formed double-byte GBK
// character (first byte 0x81 to 0xFE, second 0x40 to 0x7E or 0x80 to 0xFE), and it holds
// no NUL and no line break. 0x80 alone is the euro sign.
bool fits_a_command_line(const text::Text& value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte == 0 || byte == '\n' || byte == '\r') return false;
    if (byte <= 0x80) continue;
    if (byte == 0xFF || i + 1 == value.size()) return false;
    const auto second = static_cast<unsigned char>(value[++i]);
    if (second < 0x40 || second == 0x7F || second == 0xFF) return false;
  }
  return true;
}

// Values made of pieces that are hard on a command line: every printable ASCII
// character, shell syntax, placeholder words, GBK characters (some whose second byte is
// "\", "`" or "|"), and now and then bytes that are no part of a character.
text::Text random_value(std::mt19937& random) {
  static const std::vector<text::Text> words = {
      "EXE", "IN", "OUT", "$(touch pwned)", "`touch pwned`", "${HOME}", "\\\"", "'", "; touch pwned #", "\\",
      text::gbk("录像"), text::gbk("乗俓両"), "\x81\x7C", "\xFE\xFE", "\x81\x40", "\xA1\x80", "\x80"};
  static const std::vector<text::Text> broken = {
      "\x81\"", "\xB0$", "\xC4'", "\x81\x7F", "\x81\xFF", "\xFF", std::string(1, '\0'), "\n", "\r",
      "\xB0\x0A"};
  const int pieces = std::uniform_int_distribution<int>(0, 8)(random);
  text::Text value;
  for (int i = 0; i < pieces; ++i) {
    const int kind = std::uniform_int_distribution<int>(0, 99)(random);
    if (kind < 45) {
      value += static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7E)(random));
    } else if (kind < 95) {
      value += words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(random)];
    } else {
      value += broken[std::uniform_int_distribution<std::size_t>(0, broken.size() - 1)(random)];
    }
  }
  // Now and then a first byte left at the very end.
  if (std::uniform_int_distribution<int>(0, 19)(random) == 0) value += '\xB0';
  return value;
}

// The bytes waiting in the shell's output, gathered until `mark` shows; empty when it
// does not within the limit.
std::string output_until(console::ConsoleProcess& shell, const std::string& mark) {
  std::string output;
  const bool shown = test_support::wait_for([&] {
    output += shell.read_all_text();
    return output.find(mark) != std::string::npos;
  });
  return shown ? output : std::string();
}

TEST_F(CommandLinesTest, EveryAcceptedValueReachesTheShellAsOneWordAndNothingElseRuns) {
  // The shell starts in the current directory, where the argument printer writes.
  console::ConsoleProcess shell;
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  ASSERT_TRUE(shell.start("/bin/sh"));
  fs::current_path(here);

  std::mt19937 random(20261212);
  int accepted = 0;
  int refused = 0;
  for (int n = 0; n < 300; ++n) {
    const text::Text value = random_value(random);
    SCOPED_TRACE(::testing::PrintToString(value));
    const auto line = capture::recorder_line(printer(), value, value);
    ASSERT_EQ(line.has_value(), fits_a_command_line(value));
    if (!line) {
      ++refused;
      continue;
    }
    ++accepted;
    // Lines go through the console as the tool writes them: GBK in, UTF-8 to the shell.
    const std::string mark = "done-" + std::to_string(n);
    ASSERT_TRUE(shell.write_line(*line));
    ASSERT_TRUE(shell.write_line("echo " + mark));
    EXPECT_EQ(output_until(shell, mark), mark + "\n") << "the shell said something of its own";
    std::ifstream printed(dir_ / "args.txt", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(printed, arg);) args.push_back(arg);
    const std::string utf8 = platform::gbk_to_utf8(value);
    EXPECT_EQ(args, (std::vector<std::string>{"-i", utf8, utf8}));
    fs::remove(dir_ / "args.txt");
  }
  // Both kinds were tried, many times each.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(refused, 30);
  shell.write_line("exit");
  EXPECT_TRUE(test_support::wait_for([&] { return !shell.is_running(); }));
  EXPECT_TRUE(fs::is_empty(dir_)) << "nothing but the printer ran";
}

TEST_F(CommandLinesTest, RecorderLineHasTheTemplateShape) {
  EXPECT_EQ(capture::recorder_line("/p/kelvo.exe", "http://h/a.m3u8", "o.mp4"),
            "\"/p/kelvo.exe\" -i \"http://h/a.m3u8\" \"o.mp4\"");
  EXPECT_EQ(capture::recorder_line("/p/kelvo.exe", "http://h/a.m3u8", ""), "\"/p/kelvo.exe\" -i \"http://h/a.m3u8\" \"\"");
}

TEST_F(CommandLinesTest, TranscoderLineKeepsEverySwitch) {
  EXPECT_EQ(capture::transcoder_template().size(), 287u);
  EXPECT_EQ(capture::transcoder_template().substr(285), "\r\n");
  const auto line = capture::transcoder_line(printer(), "/v/a.mp4", "/v/b.mp4");
  ASSERT_TRUE(line.has_value());
  const std::vector<text::Text> args = run_in_shell(*line);
  const std::vector<text::Text> expected = {
      "-i", "/v/a.mp4", "-t", "1", "--angle", "1", "-c", "1", "-o", "/v/b.mp4", "-f", "mp4", "-w", "720", "--crop",
      "0:0:0:0", "--loose-anamorphic", "--modulus", "2", "-e", "x264", "-q", "20", "--cfr", "-a", "1", "-E", "av_aac",
      "-6", "dpl2", "-R", "Auto", "-B", "160", "-D", "0", "--gain", "0", "--audio-fallback", "ac3",
      "--encoder-preset=veryfast", "--encoder-level=4.0", "--encoder-profile=main", "--verbose=1"};
  EXPECT_EQ(args, expected);
}

TEST(SyncedOutputPath, ReplacesEveryLowerCaseMp4) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/v/a.mp4", "/v/a_声画同步.mp4"},
      {"/x.mp4/a.mp4", "/x_声画同步.mp4/a_声画同步.mp4"},
      {"a.mp4.mp4", "a_声画同步.mp4_声画同步.mp4"},
      {"/v/a.MP4", "/v/a.MP4"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(capture::synced_output_path(text::gbk(c.input)), text::gbk(c.expected)) << c.input;
}

}  // namespace
