// A temporary folder owned by one run, test or benchmark: made unique with mkdtemp under $TMPDIR
// (or /tmp), private to its user (mode 0700), removed with everything in it when its owner ends.
// It never falls back to a shared folder when it cannot make its own: the owner would then wipe a
// folder other programs use. It throws instead (a test's fixture then fails the test).
#pragma once
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rebound {

class TempFolder {
 public:
  // `prefix` starts the folder's name, so a folder left by a crashed run says whose it was.
  explicit TempFolder(const std::string& prefix = "rebound") : TempFolder(SystemTemp(), prefix) {}
  TempFolder(const std::filesystem::path& base, const std::string& prefix) {
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
      const int error = errno;
      throw std::runtime_error("cannot make a temporary folder in " + base.string() + ": " +
                               std::strerror(error));
    }
    path_ = pattern;
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;  // the owner may have removed it already, on purpose
    std::filesystem::remove_all(path_, ec);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }

  static std::filesystem::path SystemTemp() {
    const char* dir = ::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
  }

 private:
  std::filesystem::path path_;
};

}  // namespace rebound
