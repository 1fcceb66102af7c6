#include "platform/process/list.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/files/whole_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A link to an executable that was replaced or removed after it started reads
// "<path> (deleted)"; the process still runs under the old name.
std::string file_name_of_link(const fs::path& link) {
  std::error_code error;
  std::string target = fs::read_symlink(link, error).string();
  if (error || target.empty()) return {};
  constexpr std::string_view kDeleted = " (deleted)";
  if (target.size() > kDeleted.size() && target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
  const auto slash = target.rfind('/');
  return slash == std::string::npos ? target : target.substr(slash + 1);
}

std::optional<int> as_process_id(std::string_view name) {
  int id = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  if (error != std::errc() || end != name.data() + name.size() || id <= 0) return std::nullopt;
  return id;
}

// The parent's id in /proc/<id>/stat, whose fields follow the command in parentheses
// (which may itself hold blanks and parentheses): state, then the parent's id.
std::optional<int> parent_process_id(int process_id) {
  const std::optional<std::string> stat = read_whole_file(fs::path("/proc") / std::to_string(process_id) / "stat");
  if (!stat) return std::nullopt;
  const std::string_view line = std::string_view(*stat).substr(0, stat->find('\n'));
  const std::size_t command_end = line.rfind(')');
  if (command_end == std::string_view::npos || command_end + 4 >= line.size()) return std::nullopt;
  const std::string_view fields = line.substr(command_end + 4);
  return as_process_id(fields.substr(0, fields.find(' ')));
}

// The ids of a list separated by blanks, up to the first word that is not one.
std::vector<int> process_ids_in(std::string_view list) {
  constexpr std::string_view kBlanks = " \n";
  std::vector<int> ids;
  for (std::size_t start = list.find_first_not_of(kBlanks); start != std::string_view::npos;
       start = list.find_first_not_of(kBlanks, start)) {
    const std::size_t end = std::min(list.find_first_of(kBlanks, start), list.size());
    const std::optional<int> id = as_process_id(list.substr(start, end - start));
    if (!id) break;
    ids.push_back(*id);
    start = end;
  }
  return ids;
}

}  // namespace

std::vector<int> child_process_ids(int process_id) {
  std::vector<int> ids;
  if (process_id <= 0) return ids;
  const std::string id = std::to_string(process_id);
  // The kernel lists a task's children directly when it keeps that list
  // (CONFIG_PROC_CHILDREN); otherwise every process's parent is looked at.
  if (const std::optional<std::string> children = read_whole_file(fs::path("/proc") / id / "task" / id / "children")) {
    return process_ids_in(*children);
  }
  for (const int other : running_process_ids()) {
    if (parent_process_id(other) == process_id) ids.push_back(other);
  }
  return ids;
}

bool has_child_processes(int process_id) { return !child_process_ids(process_id).empty(); }

std::vector<int> running_process_ids() {
  std::vector<int> ids;
  std::error_code error;
  for (fs::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    if (const auto id = as_process_id(it->path().filename().native())) ids.push_back(*id);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

std::optional<std::string> executable_file_name(int process_id) {
  const fs::path folder = fs::path("/proc") / std::to_string(process_id);
  std::string name = file_name_of_link(folder / "exe");
  if (!name.empty()) return name;
  const std::optional<std::string> comm = read_whole_file(folder / "comm");
  if (!comm || comm->empty()) return std::nullopt;
  return comm->substr(0, comm->find('\n'));
}

int own_process_id() { return static_cast<int>(getpid()); }

std::string own_executable_file_name() { return file_name_of_link("/proc/self/exe"); }

void end_own_process(int exit_code) { _exit(exit_code); }

std::optional<OpenedProcess> OpenedProcess::open(int process_id) {
  if (process_id <= 0) return std::nullopt;
  const int handle = static_cast<int>(syscall(SYS_pidfd_open, process_id, 0));
  if (handle < 0) return std::nullopt;
  return OpenedProcess(handle, process_id);
}

std::optional<OpenedProcess> OpenedProcess::open_child(int process_id, int parent_id) {
  std::optional<OpenedProcess> process = open(process_id);
  if (!process || parent_process_id(process_id) != parent_id) return std::nullopt;
  // Still running after the parent was read, so what was read is this process's: an id
  // is given to another process only once its process has ended.
  if (process->has_ended()) return std::nullopt;
  return process;
}

OpenedProcess::OpenedProcess(OpenedProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), id_(std::exchange(other.id_, 0)) {}

OpenedProcess& OpenedProcess::operator=(OpenedProcess&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

OpenedProcess::~OpenedProcess() {
  if (handle_ >= 0) close(handle_);
}

bool OpenedProcess::kill() {
  return handle_ >= 0 && syscall(SYS_pidfd_send_signal, handle_, SIGKILL, nullptr, 0) == 0;
}

bool OpenedProcess::terminate() {
  return handle_ >= 0 && syscall(SYS_pidfd_send_signal, handle_, SIGTERM, nullptr, 0) == 0;
}

bool OpenedProcess::has_ended() const {
  if (handle_ < 0) return true;
  // A process handle reads as ready once its process has ended. A poll that fails tells
  // nothing: the process counts as running until a later call tells otherwise.
  pollfd watch{handle_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watch, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace platform
