// The built program started as its own process under Xvfb, from a program folder of its
// own: the prompt when the recorder is missing, none when it is there, the end when its
// main window is closed, which leaves nothing of it running, and the refusal of a folder
// whose path the program's texts cannot hold.

#include <gtest/gtest.h>

#include <filesystem>

#include "support/program_under_test.h"
#include "support/wait_for.h"

namespace {

using namespace std::chrono_literals;
using test_support::ProgramUnderTest;
using test_support::wait_for;

constexpr const char* kMainWindow = "main_window";
constexpr const char* kPromptWindow = "prompt_window";
constexpr const char* kMessageBox = "message_box";

class LivecapProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ProgramUnderTest::adopt_orphans(); }
  void SetUp() override { ASSERT_TRUE(x_.connected()) << "no display: run the end-to-end tests under xvfb-run"; }

  // The program's one hidden shell, once it has started.
  static pid_t wait_for_shell(const ProgramUnderTest& program) {
    std::vector<pid_t> shells;
    EXPECT_TRUE(wait_for([&] { return (shells = program.children_named("sh")).size() == 1; }));
    return shells.empty() ? 0 : shells.front();
  }

  // Closes the main window as a window manager would; with nothing running in it the
  // program ends at once with exit code 0, and nothing that it started runs on: neither
  // the shell nor the browser's processes.
  void close_and_check_the_end(ProgramUnderTest& program, unsigned long main_window) {
    const pid_t shell = wait_for_shell(program);
    ASSERT_NE(shell, 0);
    // The program made its folder the current directory, and the shell started there.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(shell) + "/cwd"), program.folder());
    x_.request_close(main_window);
    EXPECT_EQ(program.wait_for_exit(5s), 0);
    EXPECT_TRUE(wait_for([] { return ProgramUnderTest::adopted_running().empty(); }, 10s))
        << ProgramUnderTest::adopted_running().size() << " processes left running";
  }

  test_support::XSession x_;
};

TEST_F(LivecapProcess, WithoutTheRecorderThePromptComesFirstAndOkShowsTheMainWindow) {
  ProgramUnderTest program(LIVECAP_PATH, std::nullopt);
  ASSERT_TRUE(program.start());
  unsigned long prompt = 0;
  ASSERT_TRUE(wait_for([&] { return (prompt = x_.shown_window(program.pid(), kPromptWindow)) != 0; }, 20s));
  EXPECT_EQ(x_.shown_window(program.pid(), kMainWindow), 0u);
  // Its only way out is "确定", at 120, 155 and 96 x 32 in the borderless prompt.
  x_.click(prompt, 120 + 48, 155 + 16);
  unsigned long main_window = 0;
  ASSERT_TRUE(wait_for([&] { return (main_window = x_.shown_window(program.pid(), kMainWindow)) != 0; }));
  EXPECT_TRUE(wait_for([&] { return x_.shown_window(program.pid(), kPromptWindow) == 0; }));
  close_and_check_the_end(program, main_window);
}

TEST_F(LivecapProcess, WithTheRecorderTheMainWindowShowsWithoutAPrompt) {
  ProgramUnderTest program(LIVECAP_PATH, FAKE_RECORDER_PATH);
  ASSERT_TRUE(program.start());
  unsigned long main_window = 0;
  ASSERT_TRUE(wait_for([&] { return (main_window = x_.shown_window(program.pid(), kMainWindow)) != 0; }, 20s));
  // A prompt would have shown before the main window.
  EXPECT_EQ(x_.shown_window(program.pid(), kPromptWindow), 0u);
  close_and_check_the_end(program, main_window);
}

TEST_F(LivecapProcess, AFolderWhosePathTheTextsCannotHoldIsRefusedAtStart) {
  // "ö" has no GBK form: every path built from the folder would name another one.
  ProgramUnderTest program(LIVECAP_PATH, FAKE_RECORDER_PATH, "Köln");
  ASSERT_TRUE(program.start());
  unsigned long box = 0;
  ASSERT_TRUE(wait_for([&] { return (box = x_.shown_window(program.pid(), kMessageBox)) != 0; }, 20s));
  EXPECT_EQ(x_.shown_window(program.pid(), kMainWindow), 0u);
  EXPECT_TRUE(program.children_named("sh").empty()) << "no shell starts in a folder named wrongly";
  x_.request_close(box);
  EXPECT_EQ(program.wait_for_exit(5s), 1);
}

}  // namespace
