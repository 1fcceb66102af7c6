#include "running_tool.h"

#include <gtest/gtest.h>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "capture/prompt_window.h"
#include "support/gui_inspection.h"
#include "support/gui_session.h"
#include "support/wait_for.h"

namespace test_support {
namespace {

// Ends the hidden shell that the main window started, so that no shell outlives the
// test program.
class ShellEnder : public ::testing::Environment {
 public:
  void TearDown() override {
    if (!capture::main_window()) return;
    capture::shell_console().write_line("exit");
    EXPECT_TRUE(wait_for([] { return !capture::shell_console().is_running(); }));
  }
};

// GoogleTest takes ownership of the environment.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new ShellEnder);

}  // namespace

platform::WindowHandle wait_for_prompt() {
  platform::WindowHandle prompt;
  EXPECT_TRUE(wait_for([&] {
    prompt = platform::get_window_handle(capture::kPromptWindowName);
    return prompt && platform::inspection::is_window_visible(prompt);
  }));
  return prompt;
}

platform::WindowHandle running_main_window() {
  if (const platform::WindowHandle running = capture::main_window()) return running;
  capture::init_globals();
  drive(
      [] {
        // The prompt comes first when the test program's folder lacks the recorder.
        platform::WindowHandle prompt;
        EXPECT_TRUE(wait_for([&] {
          prompt = platform::get_window_handle(capture::kPromptWindowName);
          if (prompt && platform::inspection::is_window_visible(prompt)) return true;
          prompt = {};
          return platform::inspection::is_window_visible(capture::main_window());
        }));
        if (prompt) {
          EXPECT_TRUE(platform::inspection::click(prompt, capture::kPromptOkButton));
        }
      },
      [] { capture::start_program(); });
  return capture::main_window();
}

}  // namespace test_support
