// The built game as a child process, for tests that need a real process: a second copy on one
// data folder, a kill at a random moment, a file that would hang start-up. Its stdout goes to a
// file, its stderr to a pipe that this side reads. The user's own settings are kept out by a
// private XDG_CONFIG_HOME (an empty folder unless the test fills it).
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildCommand.h"
#include "support/ReadAll.h"

extern char** environ;

namespace rebound::testing {

class AppProcess {
 public:
  // A child that has not ended by then is taken as hung: it is killed and Wait reports it.
  static constexpr std::chrono::seconds kHangLimit{40};

  AppProcess(const std::vector<std::string>& args, const std::string& configHome,
             const std::string& stdoutFile) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<std::string> argv = ChildCommand(REBOUND_APP_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + configHome};
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0) env.emplace_back(*e);
    std::vector<char*> cenv;
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const int rc = ::posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
      ::close(fds[0]);
      throw std::runtime_error(std::string("cannot start the game: ") + std::strerror(rc));
    }
    err_ = fds[0];
    started_ = std::chrono::steady_clock::now();
  }
  AppProcess(const AppProcess&) = delete;
  AppProcess& operator=(const AppProcess&) = delete;
  ~AppProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (err_ >= 0) ::close(err_);
  }

  // Reads stderr until `text` appears (true) or the child closes it (false).
  bool WaitForStderr(const std::string& text) {
    while (stderr_.find(text) == std::string::npos)
      if (!ReadSome()) return false;
    return true;
  }

  void Kill() { ::kill(pid_, SIGKILL); }
  // As a desktop's logout or `kill` ends it: the window closes the way its close button does.
  void Terminate() { ::kill(pid_, SIGTERM); }

  // The exit status, or 128 + the signal that ended it; -1 when it hung and was killed.
  int Wait() {
    bool hung = false;
    while (ReadSome()) {
    }
    if (std::chrono::steady_clock::now() - started_ >= kHangLimit) {
      hung = true;
      ::kill(pid_, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (hung) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& Stderr() const { return stderr_; }

 private:
  // False at the end of the pipe, or when the child has run past the hang limit.
  bool ReadSome() {
    for (;;) {
      const auto left = kHangLimit - (std::chrono::steady_clock::now() - started_);
      const int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
      if (ms <= 0) return false;
      pollfd p{err_, POLLIN, 0};
      const int ready = ::poll(&p, 1, ms);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char buf[4096];
      const ssize_t n = ::read(err_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      stderr_.append(buf, static_cast<size_t>(n));
      return true;
    }
  }

  pid_t pid_ = -1;
  int err_ = -1;
  std::string stderr_;
  std::chrono::steady_clock::time_point started_;
};

struct AppResult {
  int status = 0;
  std::string out, err;
};

// Runs the game to its end.
inline AppResult RunApp(const std::vector<std::string>& args, const std::string& configHome,
                        const std::string& scratch) {
  const std::string outFile = scratch + "/stdout.txt";
  AppResult r;
  {
    AppProcess p(args, configHome, outFile);
    r.status = p.Wait();
    r.err = p.Stderr();
  }
  r.out = ReadAll(outFile);
  return r;
}

}  // namespace rebound::testing
