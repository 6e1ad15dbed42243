// An advisory lock on a folder, held for the life of its owner: flock on a lock file in it. Two
// processes that write one data folder would each save over the other's progress, so the second
// one is refused instead. The lock file stays behind on purpose: removing it on release would let
// a third process lock a fresh file while a second still holds the old one.
#pragma once
#include <stdexcept>
#include <string>

namespace rebound {

// Another process (or another FolderLock in this one) holds the folder.
struct FolderInUse : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FolderLock {
 public:
  static constexpr const char* kFileName = "rebound.lock";

  // Throws FolderInUse when the folder is held, std::runtime_error when the lock file cannot be
  // opened or locked. Never waits.
  explicit FolderLock(const std::string& folder);
  FolderLock(FolderLock&& other) noexcept;
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  int fd_ = -1;
};

}  // namespace rebound
