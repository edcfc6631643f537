// Runs one end-to-end test file's command and, once it has ended, ends
// every process it left behind, however the command ended.
//
//   vorn-e2e-reaper COMMAND [ARGUMENT...]
//
// The reaper is the child subreaper of everything the command starts: a
// process whose parent dies (a program in its own process group, its
// display, its bus, when the test file is killed) becomes the reaper's child
// instead of init's. So once the command has ended, whatever remains are the
// reaper's children: each gets SIGTERM, and SIGKILL after a grace period,
// until none is left. When the reaper itself is killed with its process tree
// (CTest's timeout), the tree still holds them. SIGTERM, SIGINT and SIGHUP
// are passed on to the command. The exit status is the command's (128 plus
// the signal's number when a signal ended it).
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The processes whose parent is this one, read from /proc.
std::set<pid_t> children() {
  std::set<pid_t> found;
  const pid_t self = getpid();
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
    if (parent == self) found.insert(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

// Collects every ended child; returns the command's wait status once it is among them.
void reap(pid_t command, int& status, bool& ended) {
  for (;;) {
    int child_status = 0;
    const pid_t pid = waitpid(-1, &child_status, WNOHANG);
    if (pid <= 0) return;
    if (pid == command) {
      status = child_status;
      ended = true;
    }
  }
}

double now() {
  timespec time{};
  clock_gettime(CLOCK_MONOTONIC, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Ends the remaining children: SIGTERM at first sight, SIGKILL after the
// grace period; their own children come to the reaper as they die. A
// process that even SIGKILL does not end in time is named and left.
void end_leftovers() {
  constexpr double grace_seconds = 5.0;
  constexpr double give_up_seconds = 15.0;
  const double kill_from = now() + grace_seconds;
  const double give_up_at = now() + give_up_seconds;
  std::set<pid_t> asked;
  int status = 0;
  bool ended = false;
  for (;;) {
    reap(-1, status, ended);
    const std::set<pid_t> left = children();
    if (left.empty()) return;
    if (now() >= give_up_at) {
      for (const pid_t pid : left) std::fprintf(stderr, "vorn-e2e-reaper: process %d did not end\n", pid);
      return;
    }
    const bool late = now() >= kill_from;
    for (const pid_t pid : left) {
      if (late) {
        kill(pid, SIGKILL);
      } else if (asked.insert(pid).second) {
        std::fprintf(stderr, "vorn-e2e-reaper: ending process %d, left running by the test file\n", pid);
        kill(pid, SIGTERM);
      }
    }
    usleep(50 * 1000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::fprintf(stderr, "vorn-e2e-reaper: cannot become a subreaper: %s\n", std::strerror(errno));
    return 2;
  }
  // The signals are taken with sigwait, blocked before the command starts so that none is lost.
  sigset_t watched;
  sigemptyset(&watched);
  for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&watched, signal);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &watched, &before);

  const pid_t command = fork();
  if (command < 0) {
    std::fprintf(stderr, "vorn-e2e-reaper: cannot start the command: %s\n", std::strerror(errno));
    return 2;
  }
  if (command == 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "vorn-e2e-reaper: cannot run %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }

  int status = 0;
  bool ended = false;
  while (!ended) {
    int signal = 0;
    if (sigwait(&watched, &signal) != 0) continue;
    if (signal == SIGCHLD) reap(command, status, ended);
    else kill(command, signal);
  }
  end_leftovers();
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
