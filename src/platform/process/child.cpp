#include "platform/process/child.h"

#include <fcntl.h>
#include <glib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

extern char** environ;

namespace platform {
namespace {

// glibc 2.36 declares pidfd_open and pidfd_send_signal without C linkage for C++, so
// the system calls are made directly.
int open_process_handle(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int signal_process_handle(int handle, int signal) {
  return static_cast<int>(syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0));
}

struct ArgvDeleter {
  void operator()(gchar** argv) const { g_strfreev(argv); }
};
using Argv = std::unique_ptr<gchar*, ArgvDeleter>;

Argv split_command_line(std::string_view command_line) {
  const std::string line(command_line);
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(line.c_str(), nullptr, &argv, nullptr)) return nullptr;
  return Argv(argv);
}

class FileActions {
 public:
  FileActions() { ready_ = posix_spawn_file_actions_init(&actions_) == 0; }
  ~FileActions() {
    if (ready_) posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  void dup(int from, int to) { ok_ = ok_ && posix_spawn_file_actions_adddup2(&actions_, from, to) == 0; }
  void close_from(int descriptor) { ok_ = ok_ && posix_spawn_file_actions_addclosefrom_np(&actions_, descriptor) == 0; }
  [[nodiscard]] bool ok() const { return ready_ && ok_; }
  [[nodiscard]] const posix_spawn_file_actions_t* get() const { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ready_ = false;
  bool ok_ = true;
};

class SpawnAttributes {
 public:
  SpawnAttributes() {
    ready_ = posix_spawnattr_init(&attributes_) == 0;
    if (!ready_) return;
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    ok_ = posix_spawnattr_setsigmask(&attributes_, &none) == 0 &&
          posix_spawnattr_setsigdefault(&attributes_, &all) == 0 &&
          posix_spawnattr_setpgroup(&attributes_, 0) == 0 &&
          posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                     POSIX_SPAWN_SETPGROUP) == 0;
  }
  ~SpawnAttributes() {
    if (ready_) posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  [[nodiscard]] bool ok() const { return ready_ && ok_; }
  [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  bool ready_ = false;
  bool ok_ = false;
};

// The child gets exactly its three standard descriptors; every other descriptor is
// closed in it, including ones that the program itself inherited without close-on-exec
// from whatever started it.
bool arrange_descriptors(FileActions& actions, const ChildDescriptors& descriptors) {
  const int sources[] = {descriptors.standard_input, descriptors.standard_output, descriptors.standard_error};
  if (std::any_of(std::begin(sources), std::end(sources), [](int d) { return d < 3; })) return false;
  actions.dup(descriptors.standard_input, 0);
  actions.dup(descriptors.standard_output, 1);
  actions.dup(descriptors.standard_error, 2);
  actions.close_from(3);
  return actions.ok();
}

// Moves a descriptor to number 3 or above, keeping close-on-exec, so that handing it to
// a child can never collide with the child's standard descriptors.
int above_standard(int descriptor) {
  if (descriptor >= 3) return descriptor;
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  ::close(descriptor);
  return moved;
}

}  // namespace

std::optional<PipeEnds> open_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  PipeEnds pipe{above_standard(ends[0]), above_standard(ends[1])};
  if (pipe.read_end < 0 || pipe.write_end < 0) {
    close_descriptor(pipe.read_end);
    close_descriptor(pipe.write_end);
    return std::nullopt;
  }
  return pipe;
}

bool make_reads_nonblocking(int read_end) {
  const int flags = fcntl(read_end, F_GETFL);
  return flags >= 0 && fcntl(read_end, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::optional<SpawnedChild> spawn_child(std::string_view command_line_utf8, const ChildDescriptors& descriptors) {
  const Argv argv = split_command_line(command_line_utf8);
  if (!argv || argv.get()[0] == nullptr) return std::nullopt;
  FileActions actions;
  SpawnAttributes attributes;
  if (!arrange_descriptors(actions, descriptors) || !attributes.ok()) return std::nullopt;

  pid_t pid = 0;
  if (posix_spawnp(&pid, argv.get()[0], actions.get(), attributes.get(), argv.get(), environ) != 0) {
    return std::nullopt;
  }
  const int handle = open_process_handle(pid);
  if (handle < 0) {
    // A child that cannot be watched or ended is no use to the caller (kernels before 5.3).
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }
  return SpawnedChild{handle, pid};
}

int bytes_waiting(int descriptor) {
  int count = 0;
  if (ioctl(descriptor, FIONREAD, &count) != 0) return -1;
  return count;
}

std::int64_t read_once(int descriptor, std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::read(descriptor, buffer.data(), buffer.size());
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    return errno == EAGAIN ? 0 : -1;
  }
}

std::int64_t write_once(int descriptor, std::span<const std::uint8_t> bytes) {
  // SIGPIPE is blocked for this thread around the write; one that the write raises is
  // taken out again before the old mask returns, unless one was pending already. This
  // leaves the program's signal dispositions to whoever owns them.
  sigset_t pipe_signal;
  sigset_t old_mask;
  sigset_t pending;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

  ssize_t n;
  do {
    n = ::write(descriptor, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  const int error = errno;

  if (n < 0 && error == EPIPE && !was_pending) {
    const timespec no_wait{};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  return n < 0 ? -1 : n;
}

ChildState child_state(int process_handle) {
  if (process_handle < 0) return ChildState::unknown;
  pollfd watch{process_handle, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watch, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0 || (watch.revents & POLLNVAL) != 0) return ChildState::unknown;
  if ((watch.revents & POLLIN) == 0) return ChildState::running;
  // Reaps the child so that it does not linger as a zombie; the handle stays readable,
  // so the answer does not change. Fails harmlessly when it was reaped already.
  siginfo_t info{};
  waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(process_handle), &info, WEXITED | WNOHANG);
  return ChildState::ended;
}

bool kill_child(int process_handle) {
  if (child_state(process_handle) != ChildState::running) return false;
  return signal_process_handle(process_handle, SIGKILL) == 0;
}

void close_descriptor(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

bool discard_waiting(int read_end) {
  std::uint8_t buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(read_end, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN;
  }
}

std::int64_t move_file_pointer(int descriptor, std::int64_t distance, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::begin ? SEEK_SET : origin == SeekOrigin::current ? SEEK_CUR : SEEK_END;
  return lseek(descriptor, static_cast<off_t>(distance), whence);
}

int standard_input_descriptor() { return STDIN_FILENO; }
int standard_output_descriptor() { return STDOUT_FILENO; }
int standard_error_descriptor() { return STDERR_FILENO; }

}  // namespace platform
