// kelvo.exe: replaces itself with ffmpeg (so that "q" on the standard input and signals
// reach ffmpeg itself), with the live recorder's settings for `-i IN OUT`.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/exec.h"
#include "recorder/live_recorder.h"

int main(int argc, char** argv) {
  const std::vector<std::string> given(argv + 1, argv + argc);
  std::vector<std::string> arguments{LIVECAP_FFMPEG_PATH};
  for (std::string& argument : recorder::live_recorder_arguments(given)) arguments.push_back(std::move(argument));
  const std::string reason = platform::replace_process_image(LIVECAP_FFMPEG_PATH, arguments);
  std::fprintf(stderr, "kelvo.exe: cannot run %s: %s\n", LIVECAP_FFMPEG_PATH, reason.c_str());
  return 127;
}
