#pragma once
// Reading a small file whole, such as the files of /proc, from any thread.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The bytes of the file at `path` (a name as the file system spells it); nothing when it
// cannot be opened or read. The descriptor is open only for the call and is never
// inherited: a child that another thread starts meanwhile does not get it.
[[nodiscard]] std::optional<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace platform
