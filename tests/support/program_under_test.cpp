#include "support/program_under_test.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/wait_for.h"

extern char** environ;

namespace test_support {
namespace {

namespace fs = std::filesystem;

struct ProcStat {
  char state = '?';
  pid_t parent = 0;
  long long cpu_ticks = 0;
};

std::optional<ProcStat> read_stat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The command lies in parentheses and may hold blanks; the fields follow the last ")".
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  ProcStat stat;
  std::string skip;
  long long user = 0;
  long long system = 0;
  fields >> stat.state >> stat.parent;
  for (int field = 5; field <= 13; ++field) fields >> skip;
  fields >> user >> system;
  stat.cpu_ticks = user + system;
  return stat;
}

std::string command_of(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string command;
  std::getline(file, command);
  return command;
}

std::vector<pid_t> all_processes() {
  std::vector<pid_t> pids;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") == std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

}  // namespace

ProgramUnderTest::ProgramUnderTest(const fs::path& executable, const std::optional<fs::path>& recorder,
                                   const std::string& folder_name) {
  std::string pattern = (fs::temp_directory_path() / "livecap-e2e-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  root_ = pattern;
  folder_ = root_ / folder_name;
  fs::create_directories(folder_);
  for (const char* folder : {"home/config", "home/cache", "home/data", "home/runtime"}) fs::create_directories(root_ / folder);
  fs::permissions(root_ / "home/runtime", fs::perms::owner_all, fs::perm_options::replace);
  executable_ = folder_ / executable.filename();
  fs::copy_file(executable, executable_);
  if (recorder) fs::copy_file(*recorder, folder_ / "kelvo.exe");
}

ProgramUnderTest::~ProgramUnderTest() {
  if (pid_ > 0 && !reaped_) {
    left_behind_ = children_named("sh");
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (const pid_t orphan : left_behind_) end_process(orphan);
  // Ending a shell hands whatever it still ran (a recorder) to this process in turn.
  for (int pass = 0; pass < 8; ++pass) {
    std::vector<pid_t> adopted;
    for (const pid_t pid : all_processes()) {
      const std::optional<ProcStat> stat = read_stat(pid);
      if (stat && stat->parent == getpid()) adopted.push_back(pid);
    }
    if (adopted.empty()) break;
    for (const pid_t orphan : adopted) end_process(orphan);
  }
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

bool ProgramUnderTest::link_into_folder(const fs::path& target, const std::string& name) const {
  std::error_code error;
  fs::create_symlink(target, folder_ / name, error);
  return !error;
}

bool ProgramUnderTest::start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  if (executable_.empty()) return false;
  const fs::path home = root_ / "home";
  // A HOME and XDG folders of its own; the X display that XSession watches, even when a
  // Wayland display is named too; settings kept in memory rather than written through
  // the session bus into the user's own. The caller's entries come first and win.
  std::vector<std::string> variables = environment;
  // An entry whose name is set already counts once: the first.
  const auto add_unless_set = [&](const std::string& entry) {
    const std::string name = entry.substr(0, entry.find('=') + 1);
    if (std::none_of(variables.begin(), variables.end(),
                     [&](const std::string& variable) { return variable.starts_with(name); })) {
      variables.push_back(entry);
    }
  };
  for (const std::string& entry : {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                   "XDG_CACHE_HOME=" + (home / "cache").string(),
                                   "XDG_DATA_HOME=" + (home / "data").string(),
                                   "XDG_RUNTIME_DIR=" + (home / "runtime").string(), std::string("NO_AT_BRIDGE=1"),
                                   std::string("GDK_BACKEND=x11"), std::string("GSETTINGS_BACKEND=memory")}) {
    add_unless_set(entry);
  }
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (!entry.starts_with("XDG_")) add_unless_set(entry);
  }
  std::vector<char*> program_environment;
  for (std::string& variable : variables) program_environment.push_back(variable.data());
  program_environment.push_back(nullptr);
  std::string path = executable_.string();
  std::vector<std::string> words = arguments;
  std::vector<char*> argv{path.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string error_file = (root_ / "error-output").string();
  if (capture_error_output_) {
    posix_spawn_file_actions_addopen(&actions, 2, error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  const bool started = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), program_environment.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

std::string ProgramUnderTest::error_output() const {
  std::ifstream file(root_ / "error-output");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::optional<int> ProgramUnderTest::wait_for_exit(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  // The shells that the program started are looked up while it still runs: once it has
  // ended, they are this process's children (see adopt_orphans).
  std::vector<pid_t> shells = children_named("sh");
  int status = 0;
  const bool ended = wait_for(
      [&] {
        if (reaped_) return true;
        const pid_t result = waitpid(pid_, &status, WNOHANG);
        if (result == pid_) reaped_ = true;
        return reaped_;
      },
      limit);
  if (!ended) return std::nullopt;
  left_behind_.insert(left_behind_.end(), shells.begin(), shells.end());
  // Whatever else it left running now belongs to this process, which ends it at the end.
  for (const pid_t pid : all_processes()) {
    const std::optional<ProcStat> stat = read_stat(pid);
    if (stat && stat->parent == getpid() && std::find(shells.begin(), shells.end(), pid) == shells.end()) {
      left_behind_.push_back(pid);
    }
  }
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::vector<pid_t> ProgramUnderTest::children_named(const std::string& command) const {
  return children_of(pid_, command);
}

std::vector<pid_t> ProgramUnderTest::children_of(pid_t parent, const std::string& command) {
  std::vector<pid_t> children;
  for (const pid_t pid : all_processes()) {
    const std::optional<ProcStat> stat = read_stat(pid);
    if (stat && stat->parent == parent && command_of(pid) == command) children.push_back(pid);
  }
  return children;
}

std::vector<pid_t> ProgramUnderTest::adopted_named(const std::string& command) {
  std::vector<pid_t> adopted;
  for (const pid_t pid : all_processes()) {
    const std::optional<ProcStat> stat = read_stat(pid);
    if (stat && stat->parent == getpid() && command_of(pid) == command) adopted.push_back(pid);
  }
  return adopted;
}

std::chrono::milliseconds ProgramUnderTest::cpu_time() const {
  const std::optional<ProcStat> stat = read_stat(pid_);
  if (!stat) return std::chrono::milliseconds(0);
  return std::chrono::milliseconds(stat->cpu_ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> ProgramUnderTest::adopted_running() {
  std::vector<pid_t> running;
  for (const pid_t pid : all_processes()) {
    const std::optional<ProcStat> stat = read_stat(pid);
    if (stat && stat->parent == getpid() && stat->state != 'Z' && stat->state != 'X') running.push_back(pid);
  }
  return running;
}

void ProgramUnderTest::adopt_orphans() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

bool ProgramUnderTest::process_runs(pid_t pid) {
  const std::optional<ProcStat> stat = read_stat(pid);
  return stat && stat->state != 'Z' && stat->state != 'X';
}

void ProgramUnderTest::end_process(pid_t pid) {
  kill(pid, SIGKILL);
  // Reaps it when it is this process's child; otherwise its parent does.
  waitpid(pid, nullptr, 0);
}

namespace {

// Top-level windows of other clients come and go between listing them and reading their
// properties; Xlib's default handler would end the test on the BadWindow that follows.
// Such a window simply does not match.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

XSession::XSession() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(ignore_x_error); }

XSession::~XSession() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

unsigned long XSession::shown_window(pid_t pid, const std::string& role) const {
  if (display_ == nullptr) return 0;
  const Atom role_atom = XInternAtom(display_, "WM_WINDOW_ROLE", False);
  const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", False);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    bool matches = false;
    if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &rest,
                           &data) == Success && data != nullptr && items == 1) {
      matches = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    }
    if (data != nullptr) XFree(data);
    data = nullptr;
    if (matches && XGetWindowProperty(display_, children[i], role_atom, 0, 64, False, XA_STRING, &type, &format, &items,
                                      &rest, &data) == Success && data != nullptr) {
      matches = role == reinterpret_cast<const char*>(data);
    } else {
      matches = false;
    }
    if (data != nullptr) XFree(data);
    XWindowAttributes attributes{};
    if (matches && XGetWindowAttributes(display_, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

void XSession::click(unsigned long window, int x, int y) const {
  int root_x = 0;
  int root_y = 0;
  Window child = 0;
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &root_x, &root_y, &child);
  XTestFakeMotionEvent(display_, -1, root_x, root_y, CurrentTime);
  XTestFakeButtonEvent(display_, 1, True, CurrentTime);
  XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  XFlush(display_);
}

void XSession::request_close(unsigned long window) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
}

}  // namespace test_support
