#pragma once
// A fresh temporary folder, removed with everything in it when the owner goes.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TemporaryFolder {
 public:
  // The folder is named `prefix` followed by six random characters; the path stays
  // empty when it could not be made.
  explicit TemporaryFolder(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
