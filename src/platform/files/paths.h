#pragma once
// The program's folder, the current directory and path tests. Paths are GBK texts inside
// the system and UTF-8 on the file system; these routines convert.

#include <string>
#include <string_view>

namespace platform {

// The folder that holds the running executable, without a trailing "/" (so the empty
// text for an executable in "/"). Empty when the executable's path cannot be read.
[[nodiscard]] std::string program_directory();

// False when the folder's path holds a character that GBK cannot hold: program_directory
// then gives a "?" in its place, which names another folder or none.
[[nodiscard]] bool program_directory_is_exact();

// The current directory; empty when it cannot be read.
[[nodiscard]] std::string current_directory();

// Makes `path` the current directory; false when that fails.
bool change_directory(std::string_view path);

// True when a file or folder exists at `path`.
[[nodiscard]] bool path_exists(std::string_view path);

}  // namespace platform
