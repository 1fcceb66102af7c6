#pragma once
// The processes running on the machine, as /proc shows them, and ending one of them.
// Names are UTF-8 file names as the file system gives them.

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The ids of the running processes (not their threads), in ascending order.
[[nodiscard]] std::vector<int> running_process_ids();

// The file name of a process's executable: the last part of its path. For a process
// whose executable cannot be read (a kernel thread, another user's process) the name
// that the kernel keeps for it, cut to 15 bytes. Empty when the process is gone.
[[nodiscard]] std::optional<std::string> executable_file_name(int process_id);

// The ids of a process's child processes, ended ones not yet reaped included; empty
// when it has none or cannot be looked at.
[[nodiscard]] std::vector<int> child_process_ids(int process_id);

// Whether a process has child processes of its own (child_process_ids is not empty).
[[nodiscard]] bool has_child_processes(int process_id);

[[nodiscard]] int own_process_id();
[[nodiscard]] std::string own_executable_file_name();

// Ends the program at once with `exit_code`; no exit handler runs.
[[noreturn]] void end_own_process(int exit_code);

// A running process pinned by a handle: once opened, the handle stands for that process
// only, so a name checked after opening belongs to the process that ends, and a signal
// sent through the handle never reaches another process that has come to have its id.
class OpenedProcess {
 public:
  // Empty when there is no process with that id (or the id is 0 or below).
  [[nodiscard]] static std::optional<OpenedProcess> open(int process_id);
  // Empty unless the process runs and is a child of `parent_id`: checked after opening,
  // so the process pinned is the process checked.
  [[nodiscard]] static std::optional<OpenedProcess> open_child(int process_id, int parent_id);

  OpenedProcess(OpenedProcess&& other) noexcept;
  OpenedProcess& operator=(OpenedProcess&& other) noexcept;
  OpenedProcess(const OpenedProcess&) = delete;
  OpenedProcess& operator=(const OpenedProcess&) = delete;
  ~OpenedProcess();

  // Ends the process at once (SIGKILL; the exit code cannot be chosen from outside).
  // False when it may not be ended or has ended already.
  [[nodiscard]] bool kill();
  // Asks the process to end (SIGTERM), which a program may handle by finishing its work
  // first. False when it may not be asked or has ended already.
  [[nodiscard]] bool terminate();
  // Whether the process has ended, answered at once.
  [[nodiscard]] bool has_ended() const;
  [[nodiscard]] int id() const { return id_; }

 private:
  OpenedProcess(int handle, int id) : handle_(handle), id_(id) {}
  int handle_;  // a pidfd
  int id_;
};

}  // namespace platform
