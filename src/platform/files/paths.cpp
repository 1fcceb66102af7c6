#include "platform/files/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/encoding/charset.h"

namespace platform {
namespace {

// A path handed to the system ends at its first NUL byte, like every text.
std::string to_file_system(std::string_view path) {
  const std::size_t nul = path.find('\0');
  return gbk_to_utf8(path.substr(0, nul));
}

// The folder of the running executable as the file system names it (UTF-8).
std::string executable_folder() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      const std::string path(buffer.data(), static_cast<std::size_t>(length));
      return path.substr(0, path.rfind('/'));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string program_directory() { return utf8_to_gbk(executable_folder()); }

bool program_directory_is_exact() { return utf8_to_gbk_exactly(executable_folder()).has_value(); }

std::string current_directory() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return utf8_to_gbk(buffer.data());
}

bool change_directory(std::string_view path) {
  const std::string native = to_file_system(path);
  return !native.empty() && chdir(native.c_str()) == 0;
}

bool path_exists(std::string_view path) {
  const std::string native = to_file_system(path);
  struct stat status {};
  return !native.empty() && stat(native.c_str(), &status) == 0;
}

}  // namespace platform
