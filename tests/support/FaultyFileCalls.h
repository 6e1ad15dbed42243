// The atomic writer's system calls (engine/platform/Files.h, FileCalls) through a table of the
// test's own, in place for the table's lifetime: each call is recorded by name, in order, and the
// one a test names fails with the errno it gives, so faults a healthy disk never shows (a failed
// rename, an fsync that reports EIO) can be provoked. The data's and the folder's fsync and close
// are told apart by the descriptor: "Fsync data", "Fsync folder", "Close data", "Close folder".
#pragma once
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "engine/platform/Files.h"

namespace rebound::testing {

class FaultyFileCalls final : public FileCalls {
 public:
  FaultyFileCalls() : before_(UseFileCalls(this)) {}
  FaultyFileCalls(const FaultyFileCalls&) = delete;
  FaultyFileCalls& operator=(const FaultyFileCalls&) = delete;
  ~FaultyFileCalls() override { UseFileCalls(before_); }

  // The `nth` call named `call` (1: the next one) fails with `err`; the rest go through.
  void FailAt(std::string call, int err, int nth = 1) {
    fail_ = std::move(call);
    failErr_ = err;
    failNth_ = nth;
  }
  void Heal() { fail_.clear(); }
  // At most this many bytes per write (0: as many as asked), to exercise short writes.
  size_t maxWrite = 0;

  std::vector<std::string> calls;
  // Where `call` first appears in `calls`, or -1.
  int IndexOf(const std::string& call) const {
    const auto it = std::find(calls.begin(), calls.end(), call);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
  }
  int CountOf(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  int MakeTemporary(char* pattern) override {
    folderFd_ = -1;  // a new write: a number the last one's folder had may now be the data's
    if (Failing("MakeTemporary")) return -1;
    return FileCalls::MakeTemporary(pattern);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (Failing("Write")) return -1;
    return FileCalls::Write(fd, data, maxWrite ? std::min(size, maxWrite) : size);
  }
  int Fsync(int fd) override {
    if (Failing(fd == folderFd_ ? "Fsync folder" : "Fsync data")) return -1;
    return FileCalls::Fsync(fd);
  }
  int Close(int fd) override {
    // A failed close still releases the descriptor, as close(2) does on Linux.
    const bool folder = fd == folderFd_;
    const bool fails = Failing(folder ? "Close folder" : "Close data");
    if (folder) folderFd_ = -1;
    const int rc = FileCalls::Close(fd);
    if (fails) return -1;
    return rc;
  }
  int Chmod(const char* path, mode_t mode) override {
    if (Failing("Chmod")) return -1;
    return FileCalls::Chmod(path, mode);
  }
  int Rename(const char* from, const char* to) override {
    if (Failing("Rename")) return -1;
    return FileCalls::Rename(from, to);
  }
  int Unlink(const char* path) override {
    if (Failing("Unlink")) return -1;
    return FileCalls::Unlink(path);
  }
  int OpenFolder(const char* path) override {
    if (Failing("OpenFolder")) return -1;
    return folderFd_ = FileCalls::OpenFolder(path);
  }

 private:
  // Records the call; true (with errno set) when it is the one to fail.
  bool Failing(const std::string& call) {
    calls.push_back(call);
    if (call != fail_ || --failNth_ > 0) return false;
    fail_.clear();
    errno = failErr_;
    return true;
  }

  FileCalls* before_;
  std::string fail_;
  int failErr_ = 0;
  int failNth_ = 0;
  int folderFd_ = -1;
};

}  // namespace rebound::testing
