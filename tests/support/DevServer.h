// The built rebound-devserver as a child process on a free loopback port, for tests of anything
// that talks to the spreadsheet connector or the geo-IP service. It starts in the constructor
// (which throws when it cannot start or never reports its port) and is killed and reaped in the
// destructor. Its stderr, one line per request, goes to a file in a temporary folder: Log()
// reads what it has written so far.
//
// Needs REBOUND_DEVSERVER_BINARY, the built server's path (rebound_uses_devserver in cmake/Rebound.cmake).
//   rebound::testing::DevServer server({"--password", "pw", "--fault", "geo:hang"});
//   rebound::testing::DevServer fromEnvironment({}, {"REBOUND_DEVSERVER_PASSWORD=pw"});
//   settings.Set("ads.geoIpUrl", server.Url("/geoip"));
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildCommand.h"
#include "support/ReadAll.h"
#include "support/TempFolder.h"

extern char** environ;

namespace rebound::testing {

class DevServer {
 public:
  // How long the server may take to say where it listens before the start counts as failed.
  static constexpr int kStartLimitMs = 20000;

  // `env`: "NAME=VALUE" entries the server gets besides this process's environment.
  explicit DevServer(std::vector<std::string> args = {}, std::vector<std::string> env = {})
      : folder_("devserver") {
    logPath_ = folder_.string() + "/devserver.log";
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    std::vector<std::string> argv = ChildCommand(REBOUND_DEVSERVER_BINARY);
    argv.insert(argv.end(), {"--port", "0"});
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<char*> cenv;
    for (char** e = environ; *e; ++e) cenv.push_back(*e);
    for (std::string& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The child: only async-signal-safe calls until exec. It dies with the test, even a crashed one.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      const int in = ::open("/dev/null", O_RDONLY);
      const int err = ::open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
      ::execve(cargv[0], cargv.data(), cenv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ < 0) {
      ::close(out[0]);
      throw std::runtime_error(std::string("cannot start the devserver: ") + std::strerror(errno));
    }
    const std::string line = ReadFirstLine(out[0]);
    ::close(out[0]);
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) {
      Stop();
      throw std::runtime_error("the devserver did not start: " + (line.empty() ? Log() : line));
    }
    port_ = std::stoi(line.substr(prefix.size()));
  }
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;
  ~DevServer() { Stop(); }

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Everything the server has logged so far.
  std::string Log() const { return ReadAll(logPath_); }

 private:
  // The first line of the child's stdout, or what came before it closed or the limit passed.
  static std::string ReadFirstLine(int fd) {
    std::string text;
    char buf[256];
    while (text.find('\n') == std::string::npos) {
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, kStartLimitMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
  }

  void Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  TempFolder folder_;
  std::string logPath_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace rebound::testing
