/*
 * Reads a file in 4096-byte blocks through a descriptor that OpenFile opens read-only with
 * O_CLOEXEC and closes on every return path. Each block is appended until read reports end of
 * file; an open or read error gives nothing rather than a partial text.
 */
#include "platform/files/whole_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {
namespace {

class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  [[nodiscard]] int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

}  // namespace

std::optional<std::string> read_whole_file(const std::filesystem::path& path) {
  const OpenFile file(path);
  if (file.descriptor() < 0) return std::nullopt;
  std::string content;
  std::array<char, 4096> block{};
  for (;;) {
    const ssize_t got = ::read(file.descriptor(), block.data(), block.size());
    if (got == 0) return content;
    if (got < 0) {
      // A read interrupted by a signal is tried again instead of failing the whole file.
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    content.append(block.data(), static_cast<std::size_t>(got));
  }
}

}  // namespace platform
