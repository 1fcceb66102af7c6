#pragma once
// An X server of a test's own (Xvfb on a free display number), for a test that takes the
// display away from a program that runs on it.

#include <sys/types.h>

#include <string>

namespace test_support {

class OwnXServer {
 public:
  // Starts the server and waits until it takes clients; display() is empty when it
  // could not be started.
  OwnXServer();
  // Ends it, if it still runs.
  ~OwnXServer();
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  // The display's name, such as ":5".
  [[nodiscard]] const std::string& display() const { return display_; }

  // Kills the server at once (SIGKILL), as when it crashes or the session ends.
  void kill_now();

 private:
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace test_support
