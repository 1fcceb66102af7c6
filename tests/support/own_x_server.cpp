#include "support/own_x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace test_support {
namespace {

constexpr int kStartLimitMs = 20000;

}  // namespace

OwnXServer::OwnXServer() {
  int number_pipe[2];
  if (pipe2(number_pipe, O_CLOEXEC) != 0) return;
  // The server writes its display number into this descriptor once it takes clients.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, number_pipe[1], 3);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "Xvfb";
  std::string display_fd = "-displayfd";
  std::string fd = "3";
  std::string screen = "-screen";
  std::string zero = "0";
  std::string geometry = "1280x1024x24";
  std::string nolisten = "-nolisten";
  std::string tcp = "tcp";
  char* argv[] = {program.data(), display_fd.data(), fd.data(), screen.data(), zero.data(),
                  geometry.data(), nolisten.data(), tcp.data(), nullptr};
  const bool started = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(number_pipe[1]);
  if (!started) {
    pid_ = 0;
    close(number_pipe[0]);
    return;
  }
  std::string number;
  pollfd ready{number_pipe[0], POLLIN, 0};
  while (poll(&ready, 1, kStartLimitMs) == 1) {
    char c = 0;
    if (read(number_pipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(number_pipe[0]);
  if (!number.empty()) display_ = ":" + number;
}

OwnXServer::~OwnXServer() { kill_now(); }

void OwnXServer::kill_now() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
  // A killed server leaves its lock and socket behind.
  if (!display_.empty()) {
    const std::string number = display_.substr(1);
    unlink(("/tmp/.X" + number + "-lock").c_str());
    unlink(("/tmp/.X11-unix/X" + number).c_str());
  }
}

}  // namespace test_support
