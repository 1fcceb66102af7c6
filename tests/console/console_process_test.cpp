#include "console/console_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "helper_program.h"
#include "platform/process/list.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"

namespace {

using console::ConsoleProcess;
using console_test::read_until;
using console_test::read_until_contains;
using console_test::start_helper;
using console_test::without_pid_line;

text::ByteArray bytes_of(std::string_view s) { return text::ByteArray(s.begin(), s.end()); }
std::string string_of(const text::ByteArray& b) { return std::string(b.begin(), b.end()); }

// Every console that a test starts is closed at its end, so that no child outlives it.
class ConsoleProcessTest : public ::testing::Test {
 protected:
  ConsoleProcess& new_console() { return consoles_.emplace_back(); }
  ConsoleProcess& helper(std::string_view arguments) {
    ConsoleProcess& console = new_console();
    EXPECT_TRUE(start_helper(console, arguments));
    return console;
  }
  ConsoleProcess& shell() {
    ConsoleProcess& console = new_console();
    EXPECT_TRUE(console.start("/bin/sh"));
    return console;
  }
  void TearDown() override {
    for (auto& console : consoles_) console_test::close_and_reap(console);
  }

 private:
  std::deque<ConsoleProcess> consoles_;  // a deque keeps references valid as it grows
};

TEST_F(ConsoleProcessTest, WriteLineSendsEachTextAsOneLineAndTheChildReadsItAsUtf8) {
  struct Case {
    std::string text;
    std::string child_reads;  // as the helper echoes it
  };
  const Case cases[] = {
      {"abc\r\n", "[abc]\n"},                               // already ends in CR LF: no second line end
      {"", "[]\n"},                                         // an empty text is an empty line
      {"a\n", "[a]\n[]\n"},                                 // a lone LF gets CR LF after it
      {"x\r", "[x\r]\n"},                                   // a lone CR stays a byte of the line
      {text::gbk("录制中 50%"), "[录制中 50%]\n"},          // GBK goes out as UTF-8
      {std::string("cut\0after", 9), "[cut]\n"},            // a text ends at its first NUL
  };
  ConsoleProcess& console = helper("echo");
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_TRUE(console.write_line(c.text)) << c.child_reads;
    expected += text::gbk(c.child_reads);
  }
  EXPECT_TRUE(console.write_line("q"));
  expected += "[q]\n";

  const std::string seen = read_until_contains(console, "[q]\n");
  EXPECT_EQ(without_pid_line(seen), expected);
  EXPECT_TRUE(test_support::wait_for([&] { return !console.is_running(); })) << "the helper ends on q";
}

TEST_F(ConsoleProcessTest, TheShellPassesALineToTheToolItRunsAndGoesOn) {
  ConsoleProcess& console = shell();
  console.write_line(text::gbk(console_test::helper_command("echo") + "\r\n"));
  read_until_contains(console, "pid=");
  EXPECT_TRUE(console.write_line("q"));  // read by the tool, not the shell
  EXPECT_EQ(read_until_contains(console, "[q]\n"), "[q]\n");
  EXPECT_TRUE(console.write_line(text::gbk("echo 'still here: 完成'")));
  EXPECT_EQ(read_until_contains(console, "\n"), text::gbk("still here: 完成\n"));
  EXPECT_TRUE(console.is_running());
}

TEST_F(ConsoleProcessTest, AShellRunningAProgramHasAProcessOfItsOwnWhileLinesWaitForIt) {
  ConsoleProcess& console = shell();
  EXPECT_FALSE(console.has_child_processes());
  // A program that does not read: the next line waits in the pipe until it has ended.
  ASSERT_TRUE(console.write_line("sleep 1"));
  ASSERT_TRUE(test_support::wait_for([&] { return console.has_child_processes(); }));
  ASSERT_TRUE(console.write_line("echo after"));
  EXPECT_EQ(console.unread_input(), 11);
  EXPECT_EQ(read_until_contains(console, "after\n"), "after\n");
  EXPECT_EQ(console.unread_input(), 0);
  EXPECT_FALSE(console.has_child_processes());
}

TEST_F(ConsoleProcessTest, ByteWritesPassBytesUnchangedAndEmptyWritesFail) {
  ConsoleProcess& console = helper("echo");
  EXPECT_FALSE(console.write_bytes({}));
  EXPECT_FALSE(console.write_text(""));
  EXPECT_TRUE(console.write_bytes(bytes_of("raw\r\n")));  // no CR LF rule for bytes
  EXPECT_TRUE(console.write_text("te"));
  EXPECT_TRUE(console.write_text("xt\r\n"));
  EXPECT_EQ(without_pid_line(read_until_contains(console, "[text]\n")), "[raw\r]\n[text]\n");
}

TEST_F(ConsoleProcessTest, TheShellRunsInTheProgramsFolderWithItsEnvironment) {
  ASSERT_EQ(setenv("LIVECAP_CONSOLE_MARK", "marked-42", 1), 0);
  ConsoleProcess& console = shell();
  console.write_line("pwd -P; echo \"$LIVECAP_CONSOLE_MARK\"");
  const std::string expected = std::filesystem::current_path().string() + "\nmarked-42\n";
  EXPECT_EQ(read_until_contains(console, "marked-42\n"), expected);
}

TEST_F(ConsoleProcessTest, ReadsTakeOnlyWhatWaitsInOneRead) {
  ConsoleProcess& idle = shell();
  EXPECT_EQ(idle.available(), 0);
  EXPECT_TRUE(idle.read_all_text().empty());
  EXPECT_TRUE(idle.read_all_bytes().empty());
  EXPECT_TRUE(idle.read_bytes(10).empty());
  EXPECT_TRUE(idle.read_text(10).empty());

  ConsoleProcess& console = helper("print hello");
  ASSERT_TRUE(test_support::wait_for([&] { return console.available() == 5; }));
  EXPECT_TRUE(console.read_bytes(0).empty());
  EXPECT_TRUE(console.read_bytes(-5).empty());
  EXPECT_TRUE(console.read_text(0).empty());
  EXPECT_EQ(console.available(), 5) << "reads of n below 1 take nothing";
  EXPECT_EQ(string_of(console.read_bytes(2)), "he");
  EXPECT_EQ(console.read_text(100), "llo") << "fewer bytes wait than asked: what the one read delivered";
  EXPECT_EQ(console.available(), 0);
}

TEST_F(ConsoleProcessTest, TextReadsEndAtTheFirstNulWhileByteReadsKeepIt) {
  ConsoleProcess& bytes = helper("'print' 'ab\\0cd'");
  ConsoleProcess& text = helper("'print' 'ab\\0cd'");
  ASSERT_TRUE(test_support::wait_for([&] { return bytes.available() == 5 && text.available() == 5; }));
  EXPECT_EQ(string_of(bytes.read_all_bytes()), std::string("ab\0cd", 5));
  EXPECT_EQ(text.read_all_text(), "ab");
  EXPECT_EQ(text.available(), 0) << "the bytes after the NUL are gone";
  EXPECT_TRUE(text.read_all_text().empty());
}

TEST_F(ConsoleProcessTest, ACharacterSplitBetweenTwoPollsArrivesWhole) {
  // "中" is E4 B8 AD in UTF-8: the helper prints the first two bytes, and the rest only
  // after the first poll has taken them.
  ConsoleProcess& console = helper("split 'x\\xE4\\xB8' '\\xAD y'");
  ASSERT_TRUE(test_support::wait_for([&] { return console.available() == 3; }));
  EXPECT_EQ(console.read_all_text(), "x");
  EXPECT_TRUE(console.write_line("go"));
  EXPECT_EQ(read_until(console, [](const std::string& s) { return !s.empty(); }), text::gbk("中 y"));
}

TEST_F(ConsoleProcessTest, OutputStaysReadableAfterTheChildHasEnded) {
  ConsoleProcess& console = helper("print 'last words\\n'");
  ASSERT_TRUE(test_support::wait_for([&] { return !console.is_running(); }));
  EXPECT_FALSE(console.is_running()) << "the answer does not change once given";
  EXPECT_EQ(console.available(), 11);
  EXPECT_EQ(console.read_all_text(), "last words\n");
  EXPECT_EQ(console.available(), 0) << "no end of data: the program still holds the write end";
}

TEST_F(ConsoleProcessTest, TheMonitorPatternCollectsALinePerSecond) {
  ConsoleProcess& console = helper("ticks");
  std::string seen;
  ASSERT_TRUE(test_support::wait_for([&] {
    if (!console.is_running()) return false;
    seen += console.read_all_text();
    return seen.find("tick 2\n") != std::string::npos;
  }));
  EXPECT_EQ(without_pid_line(seen), "tick 1\ntick 2\n");
}

TEST_F(ConsoleProcessTest, BeforeStartNothingIsThereAndTheChildCountsAsRunning) {
  ConsoleProcess console;
  EXPECT_TRUE(console.is_running());
  EXPECT_EQ(console.available(), -1);
  EXPECT_EQ(console.position(), -1);
  EXPECT_FALSE(console.seek(std::nullopt, 0));
  EXPECT_TRUE(console.read_all_text().empty());
  EXPECT_TRUE(console.read_bytes(4).empty());
  EXPECT_FALSE(console.write_line("q"));
  EXPECT_FALSE(console.write_bytes(bytes_of("x")));
  EXPECT_EQ(console.unread_input(), -1);
  EXPECT_FALSE(console.has_child_processes());
  EXPECT_FALSE(console.close());
}

TEST_F(ConsoleProcessTest, AFailedStartLeavesThePipesAndCountsAsRunning) {
  const std::string failing[] = {"", "   ", "no-such-program-livecap", "'unbalanced", "/"};
  for (const std::string& command_line : failing) {
    ConsoleProcess& console = new_console();
    EXPECT_FALSE(console.start(command_line)) << command_line;
    EXPECT_TRUE(console.is_running()) << command_line;
    EXPECT_EQ(console.available(), 0) << "both pipes were created all the same: " << command_line;
    EXPECT_TRUE(console.read_all_text().empty());
  }
}

TEST_F(ConsoleProcessTest, APipeHasNoFilePointer) {
  ConsoleProcess& console = shell();
  EXPECT_EQ(console.position(), -1);
  for (const std::optional<int> method : {std::optional<int>(), std::optional<int>(0), std::optional<int>(1),
                                          std::optional<int>(2), std::optional<int>(3), std::optional<int>(4)}) {
    EXPECT_FALSE(console.seek(method, 0));
  }
  EXPECT_TRUE(console.is_running());
}

TEST_F(ConsoleProcessTest, ACopySpeaksToTheSameChildAndDestroyingItClosesNothing) {
  ConsoleProcess& original = helper("echo");
  ConsoleProcess copy = original.copy();
  EXPECT_TRUE(copy.write_line("through the copy"));
  copy.destroy();
  EXPECT_FALSE(copy.write_line("after destroy")) << "a destroyed object is as new";
  EXPECT_TRUE(copy.is_running());

  EXPECT_TRUE(original.write_line("through the original"));
  EXPECT_EQ(without_pid_line(read_until_contains(original, "original]\n")),
            "[through the copy]\n[through the original]\n");
  EXPECT_TRUE(original.is_running());
}

TEST_F(ConsoleProcessTest, CloseEndsTheChildAndClosesThePipes) {
  ConsoleProcess& console = helper("echo");
  read_until_contains(console, "pid=");
  EXPECT_TRUE(console.close());
  EXPECT_TRUE(test_support::wait_for([&] { return !console.is_running(); }));
  EXPECT_FALSE(console.close()) << "the child has ended already";
  EXPECT_FALSE(console.write_line("q"));
  EXPECT_EQ(console.available(), -1);
}

TEST_F(ConsoleProcessTest, TheChildHoldsItsOwnPipeEndsAndNothingElse) {
  // A descriptor that the program opened without close-on-exec must not reach the child,
  // nor may the program's own ends of the pipes: a child holding its input's write end
  // would never read the end of its input.
  std::ofstream stray_file(std::filesystem::temp_directory_path() / "livecap-console-stray");
  ConsoleProcess& console = helper("fds");
  ASSERT_TRUE(test_support::wait_for([&] { return !console.is_running(); }));
  std::istringstream listing(console.read_all_text());
  std::map<int, std::string> targets;
  int number = 0;
  std::string target;
  while (listing >> number >> target) targets[number] = target;

  ASSERT_EQ(targets.size(), 3u) << listing.str();
  for (const auto& [fd, t] : targets) EXPECT_EQ(t.rfind("pipe:", 0), 0u) << fd << " " << t;
  EXPECT_EQ(targets[1], targets[2]) << "output and error go into one pipe";
  EXPECT_NE(targets[0], targets[1]);
}

TEST_F(ConsoleProcessTest, AShellLeftBehindReadsTheEndOfItsInputAndEnds) {
  const auto report = std::filesystem::path(console_test::helper_path()).parent_path() /
                      ("orphan-report-" + std::to_string(platform::own_process_id()));
  std::filesystem::remove(report);
  ConsoleProcess& program = helper("orphan-shell " + console_test::shell_quoted(report.string()));
  ASSERT_TRUE(test_support::wait_for([&] { return !program.is_running(); }));

  ASSERT_TRUE(test_support::wait_for([&] { return std::filesystem::exists(report); }));
  int status = 0;
  int shell_id = 0;
  std::ifstream(report) >> status >> shell_id;
  std::filesystem::remove(report);
  EXPECT_EQ(status, 1) << "a read of the shell's input meets its end (124: it waited instead)";
  EXPECT_TRUE(test_support::wait_for([&] { return !std::filesystem::exists("/proc/" + std::to_string(shell_id)); }))
      << "the shell ends once its line is done";
}

}  // namespace
