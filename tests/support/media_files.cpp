#include "support/media_files.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace test_support {
namespace {

// What a command prints on its standard output.
std::string output_of(const std::string& command) {
  std::string output;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  char chunk[4096];
  while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, pipe.get())) output.append(chunk, n);
  return output;
}

}  // namespace

std::string probe_media(const std::string& ffprobe, const std::filesystem::path& file) {
  return output_of(ffprobe + " -v error -show_entries stream=codec_type,width:format=duration " +
                   "-of default=noprint_wrappers=1 '" + file.string() + "'");
}

std::string decoding_errors(const std::string& ffmpeg, const std::filesystem::path& file) {
  return output_of(ffmpeg + " -nostdin -v error -i '" + file.string() + "' -f null - 2>&1");
}

double decoded_seconds(const std::string& ffmpeg, const std::filesystem::path& file) {
  // The progress report's last "out_time_us=" tells where the decoding got to.
  const std::string progress =
      output_of(ffmpeg + " -nostdin -v quiet -i '" + file.string() + "' -f null - -progress pipe:1");
  const std::size_t at = progress.rfind("out_time_us=");
  return at == std::string::npos ? 0.0 : std::atof(progress.c_str() + at + 12) / 1e6;
}

double media_duration(const std::string& probed) {
  const std::size_t at = probed.find("duration=");
  return at == std::string::npos ? 0.0 : std::atof(probed.c_str() + at + 9);
}

bool make_test_video(const std::string& ffmpeg, const std::filesystem::path& file, int seconds) {
  const std::string command = ffmpeg +
                              " -nostdin -loglevel error -f lavfi -i testsrc=size=320x240:rate=25"
                              " -f lavfi -i sine=frequency=440:sample_rate=22050 -t " + std::to_string(seconds) +
                              " -c:v libx264 -preset ultrafast -c:a aac '" + file.string() + "'";
  return std::system(command.c_str()) == 0;
}

}  // namespace test_support
