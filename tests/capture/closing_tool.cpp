// The tool as its entry routine runs it, with a driver inside that starts a recording
// and then closes the main window while the recorder still runs, as a user who forgets
// to stop it would. Its folder holds a stand-in recorder as kelvo.exe; the recording
// goes to "recording.mp4" there. The window's real about-to-be-destroyed handler ends
// the program with exit code 0; 2 tells that the driver could not do its part.

#include <chrono>

#include "capture/main_window.h"
#include "driven_tool.h"
#include "platform/file_system.h"
#include "platform/gui_inspection.h"
#include "platform/gui_runtime.h"
#include "support/wait_for.h"

namespace {

using tool_test::driver_failed;

void drive() {
  using platform::ControlProperty;
  namespace inspection = platform::inspection;
  if (!test_support::wait_for([] { return inspection::is_window_visible(capture::main_window()); })) {
    driver_failed("the main window did not show");
  }
  const platform::WindowHandle main = capture::main_window();
  platform::write_control_property(main, capture::kVideoAddressLabel, ControlProperty::caption,
                                   "http://127.0.0.1/live/stream.m3u8");
  platform::write_control_property(main, capture::kSavePathBox, ControlProperty::text, "recording.mp4");
  if (!inspection::click(main, capture::kDownloadButton)) driver_failed("the download button took no click");
  const std::string recording = platform::program_directory() + "/recording.mp4";
  if (!test_support::wait_for([&] { return platform::path_exists(recording); }, std::chrono::seconds(20))) {
    driver_failed("the recorder wrote nothing");
  }
  platform::destroy_window(main);
}

}  // namespace

int main() { tool_test::run_driven_tool(drive); }
