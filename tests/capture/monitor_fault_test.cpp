// The output monitor when memory runs out in one of its passes: the pass ends there, the
// monitor goes on reading, and nothing of the output is lost. A monitor that stopped
// would leave every tool blocked in its writes once the pipe is full.

#include <gtest/gtest.h>

#include "capture/app_shell.h"
#include "running_tool.h"
#include "support/failing_allocations.h"
#include "support/gui_session.h"
#include "tool_helpers.h"

namespace {

using namespace std::chrono_literals;

TEST(OutputMonitor, APassThatRunsOutOfMemoryLeavesTheOutputToTheNext) {
  test_support::running_main_window();
  test_support::drive([] {
    // The burst fills the pipe, and the monitor's next read asks for room for all that
    // waits there: that allocation fails.
    test_support::fail_next_allocation_of(48 * 1024);
    ASSERT_TRUE(capture::shell_console().write_line("seq 40000; echo after-the-burst"));
    ASSERT_TRUE(tool_test::wait_for_monitor("after-the-burst\n", 30s));
    std::string burst;
    for (int line = 1; line <= 40000; ++line) burst += std::to_string(line) + "\n";
    EXPECT_NE(tool_test::monitor_text().find(burst + "after-the-burst\n"), std::string::npos);
  });
}

}  // namespace
