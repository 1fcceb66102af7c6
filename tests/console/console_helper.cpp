// Stands in for the tools that the hidden shell runs: prints what it is told and reads
// lines from its standard input. Modes (first argument):
//   echo              prints "pid=<id>", then "[<line>]" for every line it reads; ends on "q"
//   print TEXT        prints TEXT (escapes \0, \n, \\ and \xHH) and ends
//   split A B         prints A, waits for one line, prints B and ends
//   ticks             prints "pid=<id>", then "tick <n>" once a second
//   fds               prints "<number> <target>" for each descriptor it holds, and ends
//   orphan-shell FILE starts /bin/sh through the console, hands it one line and ends at
//                     once; the shell, left behind, reports into FILE how its next read
//                     of its input went
//   end-self          ends the process of its own file name (the name left out); prints
//                     "returned <result> <name>" and ends with 3 when the call returns
// Every mode gives up after a minute, so that no helper outlives a failed test for long.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>

#include "console/console_process.h"
#include "console/process_termination.h"
#include "platform/process/list.h"

namespace {

void put(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    if (kind == '0') {
      out += '\0';
    } else if (kind == 'n') {
      out += '\n';
    } else if (kind == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += kind;
    }
  }
  return out;
}

void print_pid() { put("pid=" + std::to_string(platform::own_process_id()) + "\n"); }

int echo_lines() {
  print_pid();
  std::string line;
  while (std::getline(std::cin, line)) {
    put("[" + line + "]\n");
    if (line == "q") return 0;
  }
  return 0;
}

int ticks() {
  print_pid();
  for (int n = 1;; ++n) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    put("tick " + std::to_string(n) + "\n");
  }
}

int list_descriptors() {
  namespace fs = std::filesystem;
  const std::string listing = "/proc/" + std::to_string(platform::own_process_id()) + "/fd";
  std::string out;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (target == listing) continue;  // the descriptor that reads this listing
    out += entry.path().filename().string() + " " + target + "\n";
  }
  put(out);
  return 0;
}

int orphan_shell(const std::string& report_file) {
  console::ConsoleProcess shell;
  if (!shell.start("/bin/sh")) return 2;
  // Once this helper has gone, see whether a read of standard input meets its end
  // (read's status 1) rather than waiting (timeout's status 124), and report that with
  // the shell's process id. Nothing is printed: nobody reads the shell's output any more.
  // The helper's id is given in the line: the shell may read its parent's id only after
  // the helper has gone.
  const std::string helper_id = std::to_string(platform::own_process_id());
  shell.write_line("while kill -0 " + helper_id + " 2>/dev/null; do sleep 0.05; done; "
                   "timeout 0.3 sh -c 'read line'; echo \"$? $$\" > '" + report_file + ".part' && mv '" +
                   report_file + ".part' '" + report_file + "'");
  return 0;
}

int end_self() {
  std::optional<text::Text> name;
  const bool ended = console::terminate_process_by_name(name);
  put("returned " + std::string(ended ? "true" : "false") + " " + name.value_or("(none)") + "\n");
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::minutes(1));
    std::_Exit(4);
  }).detach();

  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "echo") return echo_lines();
  if (mode == "print" && argc > 2) {
    put(unescaped(argv[2]));
    return 0;
  }
  if (mode == "split" && argc > 3) {
    put(unescaped(argv[2]));
    std::string line;
    std::getline(std::cin, line);
    put(unescaped(argv[3]));
    return 0;
  }
  if (mode == "ticks") return ticks();
  if (mode == "fds") return list_descriptors();
  if (mode == "orphan-shell" && argc > 2) return orphan_shell(argv[2]);
  if (mode == "end-self") return end_self();
  std::fprintf(stderr, "console_helper: unknown mode\n");
  return 2;
}
