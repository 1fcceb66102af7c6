// The tool as its entry routine runs it, with a driver inside that closes the main
// window as a user would, in one of three moments:
//   closing_tool idle                 nothing runs in the hidden shell
//   closing_tool record ADDRESS       a recording of ADDRESS into "recording.mp4" in the
//                                     program's folder runs and has written something
//   closing_tool reencode FILE        the re-encode of FILE, chosen in the open dialog,
//                                     runs
//   closing_tool record-short-of-memory ADDRESS
//                                     as record, and every allocation of the UI thread
//                                     fails from the moment the window is hidden, before
//                                     its about-to-be-destroyed handler runs
// The window's real about-to-be-destroyed handler ends the program. Or it leaves the
// window open, for a test that ends the program in another way:
//   closing_tool keep-recording ADDRESS   as record, and the recording goes on

#include <chrono>
#include <filesystem>
#include <string>

#include "capture/main_window.h"
#include "capture/shell_tools.h"
#include "driven_tool.h"
#include "platform/encoding/charset.h"
#include "platform/files/paths.h"
#include "platform/gui/runtime.h"
#include "support/failing_allocations.h"
#include "support/file_chooser_driver.h"
#include "support/gui_inspection.h"
#include "support/wait_for.h"
#include "text/gbk_literal.h"

namespace {

namespace fs = std::filesystem;
namespace inspection = platform::inspection;
using namespace std::chrono_literals;
using tool_test::driver_failed;

std::string mode;
std::string argument;

void start_recording(platform::WindowHandle main) {
  using platform::ControlProperty;
  platform::write_control_property(main, capture::kVideoAddressLabel, ControlProperty::caption, argument);
  platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text, "recording.mp4");
  if (!inspection::click(main, capture::kDownloadButton)) driver_failed("the download button took no click");
  const fs::path recording = platform::gbk_to_utf8(platform::program_directory()) + "/recording.mp4";
  // The recorder has written the beginning of its file and goes on.
  if (!test_support::wait_for([&] { return fs::exists(recording) && fs::file_size(recording) > 0; }, 30s)) {
    driver_failed("the recorder wrote nothing");
  }
}

void start_reencode(platform::WindowHandle main) {
  if (!inspection::select_menu_item(main, text::gbk("辅助功能"), text::gbk("声音画面同步处理"))) {
    driver_failed("the menu item took no click");
  }
  const auto chooser = test_support::wait_for_file_chooser();
  if (!chooser || !test_support::answer_file_chooser(chooser->id, argument)) {
    driver_failed("the open dialog took no answer");
  }
  if (!test_support::wait_for([] { return capture::running_tool() == capture::ShellTool::transcoder; }, 20s)) {
    driver_failed("the transcoder did not start");
  }
}

void drive() {
  if (!test_support::wait_for([] { return inspection::is_window_visible(capture::main_window()); }, 20s)) {
    driver_failed("the main window did not show");
  }
  const platform::WindowHandle main = capture::main_window();
  if (mode == "keep-recording") {
    start_recording(main);
    return;
  }
  if (mode == "record") {
    start_recording(main);
  } else if (mode == "record-short-of-memory") {
    start_recording(main);
    if (!inspection::when_window_hidden(main, test_support::fail_allocations_on_this_thread)) {
      driver_failed("the main window has gone");
    }
  } else if (mode == "reencode") {
    start_reencode(main);
  } else if (mode != "idle") {
    driver_failed("unknown mode");
  }
  platform::destroy_window(main);
}

}  // namespace

int main(int argc, char** argv) {
  mode = argc > 1 ? argv[1] : "";
  argument = argc > 2 ? argv[2] : "";
  tool_test::run_driven_tool(drive);
}
