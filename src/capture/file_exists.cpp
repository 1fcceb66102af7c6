#include "capture/file_exists.h"

#include "platform/files/paths.h"

namespace capture {

bool file_exists(std::string_view path) { return platform::path_exists(path); }

}  // namespace capture
