#include "recorder/live_recorder.h"

namespace recorder {

std::vector<std::string> live_recorder_arguments(const std::vector<std::string>& arguments) {
  if (arguments.size() != 3 || arguments[0] != "-i") return arguments;
  const std::string read_timeout_us =
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(kReadTimeout).count());
  const std::string& input = arguments[1];
  const std::string& output = arguments[2];
  return {
      "-rw_timeout", read_timeout_us, "-i", input,
      // A fragment at each key frame and after a second at most; the moov box up front
      // holds no samples, each fragment carries its own index, and each is written
      // through to the file as it is cut rather than kept in the write buffer.
      "-movflags", "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration", "1000000",
      "-flush_packets", "1", output,
  };
}

}  // namespace recorder
