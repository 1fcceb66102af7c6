// What the live recorder's fragmented MP4 costs against the plain recorder, on the same
// 60 s of input that looks like a live stream (MPEG-TS, 1280x720 at 25 fps H.264 + AAC):
// - plain:      <ffmpeg> -i IN OUT, the command line the tool hands its recorder;
// - fragmented: <kelvo.exe> -i IN OUT, the launcher, which adds the read time-out and
//               fragmented output before it becomes ffmpeg.
// Each runs kRounds times, in alternating order; per variant the median output size and
// the median CPU time of the child (user + system, all of ffmpeg's threads), and whether
// the output decodes without an error. The target: fragmented output at most 1 % larger.
//
// Run: build/bench/recorder_output_bench (a few minutes: every run re-encodes with x264).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr int kInputSeconds = 60;
constexpr double kSizeTarget = 1.01;

// The bench's files, removed at the end whatever happens in between.
struct TemporaryFolder {
  fs::path path;
  TemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "livecap-recorder-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
};

struct SpawnActions {
  posix_spawn_file_actions_t actions;
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
};

struct Finished {
  bool succeeded;      // exited with code 0
  double cpu_seconds;  // user + system time of the child
};

// Runs `words` as a child with its standard input from /dev/null, as the recorder runs
// under the tool's shell (ffmpeg reads keys from it: an empty input asks for nothing), and
// its standard output and error into `log`, so that ffmpeg's progress lines stay out of
// the report. wait4 on that one child: its rusage is the child's own CPU time.
std::optional<Finished> run(std::vector<std::string> words, const fs::path& log) {
  SpawnActions spawn;
  posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&spawn.actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&spawn.actions, 1, 2);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &spawn.actions, nullptr, argv.data(), environ) != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return std::nullopt;
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return Finished{WIFEXITED(status) && WEXITSTATUS(status) == 0, seconds(usage.ru_utime) + seconds(usage.ru_stime)};
}

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A recording decodes when ffmpeg, told to report errors only, reads it to the end and
// says nothing.
bool decodes(const fs::path& file, const fs::path& log) {
  const std::optional<Finished> check =
      run({FFMPEG_PATH, "-nostdin", "-v", "error", "-i", file.string(), "-f", "null", "-"}, log);
  return check && check->succeeded && text_of(log).empty();
}

// The movie-fragment boxes ("moof") among the file's top-level boxes: one per fragment in
// fragmented MP4, none in plain MP4. Counting them keeps a launcher that dropped its
// settings from passing for a cheap fragmented recorder.
int fragment_count(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  int count = 0;
  unsigned char header[16];
  while (in.read(reinterpret_cast<char*>(header), 8)) {
    std::uint64_t size = 0;
    for (int i = 0; i < 4; ++i) size = size << 8 | header[i];
    std::uint64_t header_size = 8;
    if (size == 1) {  // a 64-bit size follows the type
      if (!in.read(reinterpret_cast<char*>(header + 8), 8)) break;
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | header[i];
      header_size = 16;
    }
    if (std::string_view(reinterpret_cast<char*>(header + 4), 4) == "moof") ++count;
    if (size < header_size) break;  // 0: the box runs to the end of the file
    in.seekg(static_cast<std::streamoff>(size - header_size), std::ios::cur);
  }
  return count;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Variant {
  const char* name;
  const char* recorder;
  fs::path output;
  std::vector<double> sizes{};
  std::vector<double> cpu_seconds{};
  bool decoded = false;
  int fragments = 0;
};

}  // namespace

int main() {
  const TemporaryFolder folder;
  const fs::path input = folder.path / "live.ts";
  const fs::path log = folder.path / "ffmpeg.log";

  // A test pattern that moves, with a little noise that changes every frame (as a camera's
  // does), encoded by x264 at its defaults: about 3 Mbit/s, a usual live-stream rate.
  std::puts("making the input (60 s of 1280x720 at 25 fps, H.264 + AAC in MPEG-TS)...");
  const std::optional<Finished> made =
      run({FFMPEG_PATH, "-nostdin", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25,noise=alls=3:allf=t", "-f",
           "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", std::to_string(kInputSeconds), "-c:v",
           "libx264", "-c:a", "aac", "-f", "mpegts", input.string()},
          log);
  if (!made || !made->succeeded) {
    std::fprintf(stderr, "recorder_output_bench: could not make the input:\n%s", text_of(log).c_str());
    return 1;
  }
  const double input_bytes = static_cast<double>(fs::file_size(input));
  std::printf("input: %.1f MB, %.2f Mbit/s\n", input_bytes / 1e6, input_bytes * 8 / kInputSeconds / 1e6);

  Variant variants[] = {{"plain", FFMPEG_PATH, folder.path / "plain.mp4"},
                        {"fragmented", KELVO_LAUNCHER_PATH, folder.path / "fragmented.mp4"}};
  for (int round = 0; round < kRounds; ++round) {
    // Alternate the order, so that neither variant always runs on a warmer machine.
    for (int turn = 0; turn < 2; ++turn) {
      Variant& variant = variants[(round + turn) % 2];
      // Without -y ffmpeg would ask before overwriting, and take the empty input as "no".
      fs::remove(variant.output);
      const std::optional<Finished> recorded = run({variant.recorder, "-i", input.string(), variant.output.string()}, log);
      if (!recorded || !recorded->succeeded) {
        std::fprintf(stderr, "recorder_output_bench: the %s recorder failed:\n%s", variant.name, text_of(log).c_str());
        return 1;
      }
      variant.sizes.push_back(static_cast<double>(fs::file_size(variant.output)));
      variant.cpu_seconds.push_back(recorded->cpu_seconds);
      std::printf("round %d: %-10s %.3f MB, %.2f s CPU\n", round + 1, variant.name, variant.sizes.back() / 1e6,
                  recorded->cpu_seconds);
    }
  }
  for (Variant& variant : variants) {
    variant.decoded = decodes(variant.output, log);
    variant.fragments = fragment_count(variant.output);
  }

  std::printf("\nmedians over %d rounds:\n%-12s %14s %10s  %-10s %s\n", kRounds, "variant", "size (bytes)",
              "CPU (s)", "fragments", "decodes without error");
  for (const Variant& variant : variants)
    std::printf("%-12s %14.0f %10.2f  %-10d %s\n", variant.name, median(variant.sizes), median(variant.cpu_seconds),
                variant.fragments, variant.decoded ? "yes" : "NO");
  const double size_ratio = median(variants[1].sizes) / median(variants[0].sizes);
  const double cpu_ratio = median(variants[1].cpu_seconds) / median(variants[0].cpu_seconds);
  const bool within = size_ratio <= kSizeTarget;
  std::printf("fragmented/plain: size %.4f (%+.2f %%, target at most +1 %%: %s), CPU %.3f\n", size_ratio,
              (size_ratio - 1) * 100, within ? "met" : "MISSED", cpu_ratio);
  if (!variants[0].decoded || !variants[1].decoded || variants[0].fragments != 0 || variants[1].fragments == 0) return 1;
  return within ? 0 : 2;
}
