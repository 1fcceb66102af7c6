// The tool as its entry routine runs it, with a driver inside that closes the main
// window as a user would, in one of three moments:
//   closing_tool idle                 nothing runs in the hidden shell
//   closing_tool record ADDRESS       a recording of ADDRESS into "recording.mp4" in the
//                                     program's folder runs and has written something
//   closing_tool reencode FILE        the re-encode of FILE, chosen in the open dialog,
//                                     runs
// The window's real about-to-be-destroyed handler ends the program; exit code 2 tells
// that the driver could not do its part.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "capture/app_shell.h"
#include "capture/main_window.h"
#include "capture/shell_tools.h"
#include "platform/charset.h"
#include "platform/file_system.h"
#include "platform/gui_inspection.h"
#include "platform/gui_runtime.h"
#include "support/file_chooser_driver.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"

namespace {

namespace fs = std::filesystem;
namespace inspection = platform::inspection;
using namespace std::chrono_literals;

void fail(const char* what) {
  std::fprintf(stderr, "closing_tool: %s\n", what);
  std::fflush(stderr);
  platform::end_process_now(2);
}

void start_recording(platform::WindowHandle main, const std::string& address) {
  using platform::ControlProperty;
  platform::write_control_property(main, capture::kVideoAddressLabel, ControlProperty::caption, address);
  platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text, "recording.mp4");
  if (!inspection::click(main, capture::kDownloadButton)) fail("the download button took no click");
  const fs::path recording = platform::gbk_to_utf8(platform::program_directory()) + "/recording.mp4";
  // The recorder has written its file's beginning and goes on.
  if (!test_support::wait_for([&] { return fs::exists(recording) && fs::file_size(recording) > 0; }, 30s)) {
    fail("the recorder wrote nothing");
  }
}

void start_reencode(platform::WindowHandle main, const std::string& file) {
  if (!inspection::select_menu_item(main, text::gbk("辅助功能"), text::gbk("声音画面同步处理"))) {
    fail("the menu item took no click");
  }
  const auto chooser = test_support::wait_for_file_chooser();
  if (!chooser || !test_support::answer_file_chooser(chooser->id, file)) fail("the open dialog took no answer");
  if (!test_support::wait_for([] { return capture::running_tool() == capture::ShellTool::transcoder; }, 20s)) {
    fail("the transcoder did not start");
  }
}

void drive(const std::string& mode, const std::string& argument) {
  if (!test_support::wait_for([] { return inspection::is_window_visible(capture::main_window()); }, 20s)) {
    fail("the main window did not show");
  }
  const platform::WindowHandle main = capture::main_window();
  if (mode == "record") {
    start_recording(main, argument);
  } else if (mode == "reencode") {
    start_reencode(main, argument);
  } else if (mode != "idle") {
    fail("unknown mode");
  }
  platform::destroy_window(main);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::string argument = argc > 2 ? argv[2] : "";
  if (!platform::set_up_runtime()) return 1;
  capture::init_globals();
  platform::register_exit_routine(capture::free_globals);
  capture::start_program();
  std::thread(drive, mode, argument).detach();
  platform::run_message_loop();
  fail("the message loop ended without the window's handler");
}
