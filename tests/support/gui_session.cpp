#include "support/gui_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/event_loop/ui_thread.h"
#include "platform/gui/runtime.h"

namespace test_support {
namespace {

std::filesystem::path& home() {
  static std::filesystem::path path;
  return path;
}

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "livecap-gui-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    home() = pattern;
    for (const char* folder : {"config", "cache", "data", "runtime"}) std::filesystem::create_directories(home() / folder);
    std::filesystem::permissions(home() / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home() / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home() / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home() / "runtime").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);  // no accessibility bus to wait for
    setenv("GDK_BACKEND", "x11", 1);  // the X server of the tests, even when a Wayland display is named
    // Settings that GTK saves (the file dialog's) stay in memory instead of going through
    // the session bus into the user's own.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    ASSERT_TRUE(platform::set_up_runtime()) << "no display: run the GUI tests under xvfb-run";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(home(), ignored);
  }
};

// GoogleTest takes ownership of the environment.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace

const std::filesystem::path& gui_test_home() { return home(); }

void drive(const std::function<void()>& driver, const std::function<void()>& ui_work) {
  std::atomic<bool> finished{false};
  std::thread thread([&] {
    driver();
    finished = true;
    platform::post_to_ui_thread([] {});  // wakes the UI thread to see it
  });
  if (ui_work) ui_work();
  platform::iterate_ui_until([&] { return finished.load(); });
  thread.join();
}

}  // namespace test_support
