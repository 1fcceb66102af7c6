// Stands in for the transcoder `kelvoh.exe` in tests: writes every argument that it
// received, one per line, into its output file (the argument after "-o"), so a test
// reads from the output what the command line delivered; then prints that it is done.
// While a file named like the output with ".hold" added exists, it first waits (a minute
// at most), as a long re-encode would.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
  const char* output_path = nullptr;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "-o") output_path = argv[i + 1];
  }
  if (output_path == nullptr) {
    std::fprintf(stderr, "kelvoh.exe: no output file (-o)\n");
    return 1;
  }
  const std::filesystem::path hold = std::string(output_path) + ".hold";
  for (int waited = 0; std::filesystem::exists(hold) && waited < 60000; waited += 20) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ofstream output(output_path, std::ios::binary);
  for (int i = 1; i < argc; ++i) output << argv[i] << '\n';
  output.close();
  if (!output) {
    std::fprintf(stderr, "%s: cannot write\n", output_path);
    return 1;
  }
  std::fprintf(stderr, "Encode done!\n");
  return 0;
}
