#include "platform/process/exec.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace platform {

std::string replace_process_image(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execve(program.c_str(), argv.data(), environ);
  return std::strerror(errno);
}

}  // namespace platform
