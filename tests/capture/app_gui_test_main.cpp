// The main of the in-process tests of the running tool. Once the main window is loaded
// the tool never returns through static destruction (its end is immediate), and its
// monitor thread runs until the process ends; this program ends the same way.

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gui/runtime.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  platform::end_process_now(result);
}
