// Stands in for the recorder `kelvo.exe` in tests: `kelvo.exe -i INPUT OUTPUT` writes
// OUTPUT, prints a progress line about every 200 ms, and ends when a "q" line arrives on
// its standard input (or the input closes), as the real recorder does. An INPUT that
// holds "stalled" stands for a stream that has stalled: the recorder, which reads its
// keys only between packets, takes no notice of the first "q", only of the next.

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 4 || std::string_view(argv[1]) != "-i") {
    std::fprintf(stderr, "usage: kelvo.exe -i INPUT OUTPUT\n");
    return 1;
  }
  std::ofstream output(argv[3], std::ios::binary);
  if (!output) {
    std::fprintf(stderr, "%s: cannot open for writing\n", argv[3]);
    return 1;
  }
  std::fprintf(stderr, "Input #0, hls, from '%s'\nOutput #0, mp4, to '%s'\n", argv[2], argv[3]);
  std::string line;
  int stops_to_ignore = std::string_view(argv[2]).find("stalled") != std::string_view::npos ? 1 : 0;
  for (int frame = 1;; ++frame) {
    output << "frame " << frame << '\n';
    output.flush();
    std::fprintf(stderr, "frame=%5d size=%8dkB\r", frame, frame * 4);
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 200) <= 0) continue;
    char chunk[256];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      if (chunk[i] != '\n') {
        line += chunk[i];
      } else if ((line == "q" || line == "q\r") && stops_to_ignore > 0) {
        --stops_to_ignore;
        line.clear();
      } else if (line == "q" || line == "q\r") {
        std::fprintf(stderr, "\nExiting normally, received signal q.\n");
        return 0;
      } else {
        line.clear();
      }
    }
  }
  std::fprintf(stderr, "\ninput closed\n");
  return 0;
}
