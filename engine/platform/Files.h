// File access in the data folder. Writes are atomic: a temporary file in the same folder,
// flushed to disk, then renamed over the target, so a crash never leaves a half-written file.
// A write replaces only a regular file: a device, a pipe or a folder at the path is refused, and
// a symbolic link is written through (its target is replaced, in the target's folder).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rebound {

// The most a file of each kind may hold. Anything larger is refused before a byte is read, so a
// hostile or sparse file never costs more memory than its kind needs.
inline constexpr size_t kSaveFileCap = 64 * 1024;
inline constexpr size_t kSettingsFileCap = 1024 * 1024;  // settings and preferences
inline constexpr size_t kScriptFileCap = 64 * 1024 * 1024;
inline constexpr size_t kAssetFileCap = 64 * 1024 * 1024;

// A file that is there but cannot be used: what() is "<path>: <reason>", reason() the rest, for
// callers whose message names the path already.
class UnusableFile : public std::runtime_error {
 public:
  UnusableFile(const std::string& path, std::string reason)
      : std::runtime_error(path + ": " + reason), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// Reads a whole regular file of at most `maxBytes`. Empty when nothing is at `path` (a dangling
// symlink included). Throws UnusableFile when it is something else (a FIFO, a device, a folder),
// larger than the cap, or unreadable. Never blocks on a FIFO.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes);
// The same checks, but hands each line (without its '\n') to `line` as it is read, so the file is
// never held whole. A last line with no '\n' counts; returns false when nothing is at `path`.
bool ReadFileLines(const std::string& path, size_t maxBytes,
                   const std::function<void(std::string_view)>& line);
// The descriptor of the regular file at `path` of at most `maxBytes`, open for reading (never
// waiting on a FIFO); -1 when nothing is there; UnusableFile as ReadFile throws it. The caller
// closes it.
int OpenRegularFile(const std::string& path, size_t maxBytes);
// ReadFile with the asset cap, for files that may simply be missing: nullopt when unusable.
std::optional<std::string> ReadTextFile(const std::string& path);
// The first `headBytes` of a file that passes ReadFile's checks, and the file's size then (to read
// a header without the whole file); nullopt when missing, UnusableFile as ReadFile throws it.
struct FileHead {
  std::string bytes;
  size_t size = 0;
};
std::optional<FileHead> ReadFileHead(const std::string& path, size_t headBytes, size_t maxBytes);
// Throws std::runtime_error naming the path and the system's reason. A failure up to the rename
// leaves the target unchanged and no temporary behind; a failed sync of the folder after it
// leaves the new file whole in place, but not known to be on disk, and is reported all the same.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
// Removes what an interrupted WriteFileAtomic(path, ...) left ("<name>.tmp.XXXXXX" regular files
// beside the file it writes) and returns a line for each one that could not go. For the owner of
// `path` at start: a temporary of a write in progress in another process would go too.
std::vector<std::string> RemoveStaleTemporaries(const std::string& path);
bool FileExists(const std::string& path);
// Renames a damaged file to the first free "<path>.bad", "<path>.bad2", ... (an older kept file
// is never replaced, and any name that exists, a dangling link included, counts as taken; a
// link at `path` is moved itself, not its target) and returns that name. Throws std::runtime_error when the
// rename fails, in which case the file is still at `path` and must not be written over.
std::string KeepAside(const std::string& path);
// Creates the folder and its parents; throws when that fails.
void CreateDirectories(const std::string& path);

// The system calls WriteFileAtomic makes, in the order it makes them: the temporary's creation,
// its writes, the data's fsync and close, its mode, the folder's open, the rename over the
// target, the folder's fsync and close (and the temporary's unlink when a step fails). Each
// answers as the system call does: -1 with errno set on failure. The game runs on
// SystemFileCalls(); a test puts a table of its own in place to fail any one of them
// (tests/support/FaultyFileCalls.h). The table costs one indirect call per system call.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int MakeTemporary(char* pattern);  // mkstemp
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Chmod(const char* path, mode_t mode);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int OpenFolder(const char* path);  // read-only, for its fsync
};
FileCalls& SystemFileCalls();
// Puts `calls` in place of the table in use, for the whole process (null: the system's), and
// returns the one it replaced. A seam for tests, the one process-wide state of this file: not for
// use while another thread writes a file.
FileCalls* UseFileCalls(FileCalls* calls);

// $XDG_DATA_HOME/rebound, or ~/.local/share/rebound.
std::string DefaultDataFolder();
// $XDG_CONFIG_HOME/rebound, or ~/.config/rebound.
std::string DefaultConfigFolder();

}  // namespace rebound
