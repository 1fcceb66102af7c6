#pragma once
// The built program run as its own process, from a temporary program folder of its own
// and with a temporary HOME, on the X display of the tests; and a small X client that
// sees its windows and acts on them as a user or a window manager would.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace test_support {

class ProgramUnderTest {
 public:
  // Copies `executable` into a fresh program folder named `folder_name`; with
  // `recorder`, a copy of it lies there as "kelvo.exe".
  ProgramUnderTest(const std::filesystem::path& executable, const std::optional<std::filesystem::path>& recorder,
                   const std::string& folder_name = "program");
  // Ends the program and every process it left behind, then removes the folders.
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // Puts a link named `name` to `target` into the program folder, as the build links the
  // real recorder and transcoder.
  [[nodiscard]] bool link_into_folder(const std::filesystem::path& target, const std::string& name) const;

  // `environment` holds NAME=value entries that the program gets besides, or instead
  // of, what it would get otherwise.
  [[nodiscard]] bool start(const std::vector<std::string>& arguments = {},
                           const std::vector<std::string>& environment = {});
  // From the next start on, what the program writes on its standard error goes into a
  // file that error_output reads, rather than to this process's standard error.
  void capture_error_output() { capture_error_output_ = true; }
  [[nodiscard]] std::string error_output() const;
  [[nodiscard]] pid_t pid() const { return pid_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

  // The exit code once the program has ended within `limit`; none if it has not (or
  // ended on a signal).
  [[nodiscard]] std::optional<int> wait_for_exit(std::chrono::milliseconds limit);

  // The program's child processes whose command is `command` (as /proc names it).
  [[nodiscard]] std::vector<pid_t> children_named(const std::string& command) const;
  // The same for any process.
  [[nodiscard]] static std::vector<pid_t> children_of(pid_t parent, const std::string& command);

  // Processes that the program left behind when it ended and that this process has
  // adopted (see adopt_orphans), whose command is `command`.
  [[nodiscard]] static std::vector<pid_t> adopted_named(const std::string& command);

  // The adopted processes that still run, whatever their command.
  [[nodiscard]] static std::vector<pid_t> adopted_running();

  // The CPU time that the program has used so far, user and system together.
  [[nodiscard]] std::chrono::milliseconds cpu_time() const;

  // Ensures that processes orphaned by a program that ended come to this process, which
  // can then reap them. Called once before starting programs.
  static void adopt_orphans();

  // A process that is gone, or a zombie, does not run.
  [[nodiscard]] static bool process_runs(pid_t pid);
  static void end_process(pid_t pid);

 private:
  std::filesystem::path root_;
  std::filesystem::path folder_;
  std::filesystem::path executable_;
  pid_t pid_ = 0;
  bool reaped_ = false;
  bool capture_error_output_ = false;
  std::vector<pid_t> left_behind_;
};

// A connection to the display in $DISPLAY.
class XSession {
 public:
  XSession();
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  [[nodiscard]] bool connected() const { return display_ != nullptr; }

  // The program's top-level window with that role (the runtime names each window by
  // its template) when it is shown; 0 otherwise.
  [[nodiscard]] unsigned long shown_window(pid_t pid, const std::string& role) const;

  // Presses and releases the first mouse button at a point of a window.
  void click(unsigned long window, int x, int y) const;

  // Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
  void request_close(unsigned long window) const;

 private:
  Display* display_ = nullptr;
};

}  // namespace test_support
