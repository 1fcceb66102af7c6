#pragma once
// Replacing the running program by another one in the same process: same process id,
// same parent, same descriptors, so whoever watches or signals the process, and whoever
// writes into its standard input, reaches the new program.

#include <string>
#include <vector>

namespace platform {

// Runs `program` (a path; no PATH lookup) in place of the calling program, with
// `arguments` as its argument vector (the program's name first) and the calling
// program's environment. Returns only when that failed, with the system's reason.
[[nodiscard]] std::string replace_process_image(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace platform
