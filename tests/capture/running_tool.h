#pragma once
// The tool as its entry routine starts it, inside the test program: global state, the
// main window loaded (answering the prompt that the missing recorder brings), and the
// hidden shell ended again when the test program ends.

#include "platform/gui/runtime.h"

namespace test_support {

// Starts the tool once per test program and gives its main window; when the recorder is
// missing from the test program's folder, the first call answers the prompt with "确定".
platform::WindowHandle running_main_window();

// Waits until the prompt window shows, then gives it.
platform::WindowHandle wait_for_prompt();

}  // namespace test_support
