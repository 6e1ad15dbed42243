#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace rebound {
namespace fs = std::filesystem;

namespace {
[[noreturn]] void Fail(const std::string& what, const std::string& path, int err) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(err));
}

// What WriteFileAtomic puts between the file's name and mkstemp's six characters.
constexpr const char* kTemporaryInfix = ".tmp.";
constexpr int kMaxKeptCopies = 1000;

std::string KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "an unknown kind";
}

// The path a write to `path` lands on: `path` itself, or the file its chain of symbolic links
// finally names (a relative link counts from the link's folder). The last name need not exist.
std::string WriteTarget(const std::string& path) {
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
    std::error_code ec;
    const fs::path to = fs::read_symlink(p, ec);
    if (ec) throw std::runtime_error("cannot read the link " + p.string() + ": " + ec.message());
    p = to.is_absolute() ? to : p.parent_path() / to;
  }
  Fail("cannot write", path, ELOOP);
}

std::string XdgFolder(const char* var, const char* fallback) {
  if (const char* v = std::getenv(var); v && *v) return std::string(v) + "/rebound";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/" + fallback + "/rebound";
}
}  // namespace

namespace {
class ReadFd {
 public:
  explicit ReadFd(int fd) : fd_(fd) {}
  ReadFd(const ReadFd&) = delete;
  ReadFd& operator=(const ReadFd&) = delete;
  ~ReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

[[noreturn]] void TooLarge(const std::string& path, size_t maxBytes) {
  throw UnusableFile(path, "too large (at most " + std::to_string(maxBytes) + " bytes)");
}

[[noreturn]] void ReadFailed(const std::string& what, const std::string& path, int err) {
  throw UnusableFile(path, what + ": " + std::strerror(err));
}

}  // namespace

// The checks run on the opened descriptor, so the file cannot be swapped between the check and
// the read.
int OpenRegularFile(const std::string& path, size_t maxBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return -1;
    ReadFailed("cannot open", path, errno);
  }
  ReadFd guard(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ReadFailed("cannot inspect", path, errno);
  if (!S_ISREG(st.st_mode))
    throw UnusableFile(path, std::string("not a regular file (") + KindOf(st.st_mode) + ")");
  if (static_cast<uintmax_t>(st.st_size) > maxBytes) TooLarge(path, maxBytes);
  return guard.release();
}

namespace {

// Reads a block, retrying interrupted calls; 0 at the end of the file.
size_t ReadBlock(int fd, char* into, size_t size, const std::string& path) {
  for (;;) {
    const ssize_t n = ::read(fd, into, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) ReadFailed("cannot read", path, errno);
  }
}
}  // namespace

std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes) {
  const int opened = OpenRegularFile(path, maxBytes);
  if (opened < 0) return std::nullopt;
  const ReadFd fd(opened);
  std::string out;
  // The size on disk is only a hint (the file may grow, /proc files report 0): read until the end
  // but never past the cap.
  size_t done = 0;
  out.resize(std::min<size_t>(maxBytes + 1, 64 * 1024));
  for (;;) {
    if (done == out.size()) {
      if (out.size() > maxBytes) TooLarge(path, maxBytes);
      out.resize(std::min<size_t>(maxBytes + 1, out.size() * 2));
    }
    const size_t n = ReadBlock(fd.get(), out.data() + done, out.size() - done, path);
    if (n == 0) break;
    done += n;
  }
  if (done > maxBytes) TooLarge(path, maxBytes);
  out.resize(done);
  return out;
}

bool ReadFileLines(const std::string& path, size_t maxBytes,
                   const std::function<void(std::string_view)>& line) {
  const int opened = OpenRegularFile(path, maxBytes);
  if (opened < 0) return false;
  const ReadFd fd(opened);
  std::string block(64 * 1024, '\0');
  std::string partial;  // a line cut by the end of a block
  size_t total = 0;
  for (;;) {
    const size_t n = ReadBlock(fd.get(), block.data(), block.size(), path);
    if (n == 0) break;
    total += n;
    if (total > maxBytes) TooLarge(path, maxBytes);
    std::string_view rest(block.data(), n);
    for (size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
      if (partial.empty()) {
        line(rest.substr(0, end));
      } else {
        partial.append(rest.substr(0, end));
        line(partial);
        partial.clear();
      }
      rest.remove_prefix(end + 1);
    }
    partial.append(rest);
  }
  if (!partial.empty()) line(partial);
  return true;
}

std::optional<std::string> ReadTextFile(const std::string& path) {
  try {
    return ReadFile(path, kAssetFileCap);
  } catch (const std::runtime_error&) {
    return std::nullopt;
  }
}

std::optional<FileHead> ReadFileHead(const std::string& path, size_t headBytes, size_t maxBytes) {
  const int opened = OpenRegularFile(path, maxBytes);
  if (opened < 0) return std::nullopt;
  const ReadFd fd(opened);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) ReadFailed("cannot inspect", path, errno);
  FileHead head;
  head.size = static_cast<size_t>(st.st_size);
  head.bytes.resize(std::min(headBytes, head.size));
  size_t done = 0;
  while (done < head.bytes.size()) {
    const size_t n = ReadBlock(fd.get(), head.bytes.data() + done, head.bytes.size() - done, path);
    if (n == 0) break;
    done += n;
  }
  head.bytes.resize(done);
  return head;
}

int FileCalls::MakeTemporary(char* pattern) { return ::mkstemp(pattern); }
ssize_t FileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::Fsync(int fd) { return ::fsync(fd); }
int FileCalls::Close(int fd) { return ::close(fd); }
int FileCalls::Chmod(const char* path, mode_t mode) { return ::chmod(path, mode); }
int FileCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int FileCalls::Unlink(const char* path) { return ::unlink(path); }
int FileCalls::OpenFolder(const char* path) { return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

namespace {
// A write that failed before its rename: the temporary goes, the target stays as it was.
[[noreturn]] void Abandon(FileCalls& sys, const std::string& temporary, int openFd, const char* what,
                          const std::string& path, int err) {
  if (openFd >= 0) sys.Close(openFd);
  sys.Unlink(temporary.c_str());
  Fail(what, path, err);
}

// Atomic only so that a write on another thread (the frame writer's) reads a whole pointer; a
// table is swapped by a test between writes, never during one.
std::atomic<FileCalls*> g_fileCalls{nullptr};
}  // namespace

FileCalls& SystemFileCalls() {
  static FileCalls system;
  return system;
}

FileCalls* UseFileCalls(FileCalls* calls) {
  FileCalls* before = g_fileCalls.exchange(calls == &SystemFileCalls() ? nullptr : calls);
  return before ? before : &SystemFileCalls();
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
  FileCalls* const injected = g_fileCalls.load(std::memory_order_acquire);
  FileCalls& sys = injected ? *injected : SystemFileCalls();
  // A symlinked file is written where the link points, so the link survives and the temporary
  // lands beside the file it replaces (a rename cannot cross file systems).
  const fs::path target(WriteTarget(path));
  if (struct stat st; ::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A rename would put a plain file where a device, a pipe or a folder was.
    throw std::runtime_error("cannot write " + path + ": it is " + KindOf(st.st_mode) +
                             ", not a regular file; it is left as it is");
  }
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string tmpl = (dir / (target.filename().string() + kTemporaryInfix + "XXXXXX")).string();
  const int fd = sys.MakeTemporary(tmpl.data());
  if (fd < 0) Fail("cannot create a temporary file for", path, errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = sys.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Abandon(sys, tmpl, fd, "cannot write", path, errno);
    }
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename makes it the file: renamed first, a crash could
  // leave the name pointing at blocks never written.
  if (sys.Fsync(fd) != 0) Abandon(sys, tmpl, fd, "cannot flush", path, errno);
  if (sys.Close(fd) != 0) Abandon(sys, tmpl, -1, "cannot flush", path, errno);
  sys.Chmod(tmpl.c_str(), 0644);
  // Opened before the rename, so a folder that cannot be synced stops the write while the old
  // file is still the file.
  const int dfd = sys.OpenFolder(dir.c_str());
  if (dfd < 0) Abandon(sys, tmpl, -1, "cannot open the folder of", path, errno);
  if (sys.Rename(tmpl.c_str(), target.c_str()) != 0) {
    const int err = errno;
    sys.Close(dfd);
    Abandon(sys, tmpl, -1, "cannot replace", path, err);
  }
  // Makes the rename itself durable. Past the rename nothing can be undone: the new file is in
  // place, but a failure here means it may not survive a power cut, so the write still fails.
  // EINVAL is a file system that does not sync folders at all (some FUSE ones): nothing to wait for.
  if (sys.Fsync(dfd) != 0 && errno != EINVAL) {
    const int err = errno;
    sys.Close(dfd);
    throw std::runtime_error("cannot sync the folder of " + path + ": " + std::strerror(err) +
                             "; the new file is in place but may not survive a power cut");
  }
  sys.Close(dfd);
}

std::vector<std::string> RemoveStaleTemporaries(const std::string& path) {
  const fs::path target(WriteTarget(path));
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = target.filename().string() + kTemporaryInfix;
  std::vector<std::string> problems;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Exactly what mkstemp makes of the pattern: six letters or digits after the prefix.
    if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; }))
      continue;
    // Only a regular file is ours; a link of that name is not followed, a folder not emptied.
    if (struct stat st; ::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(it->path().c_str()) != 0 && errno != ENOENT) {
      const int err = errno;
      problems.push_back("cannot remove " + it->path().string() + ": " + std::strerror(err));
    }
  }
  return problems;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string KeepAside(const std::string& path) {
  // RENAME_NOREPLACE asks the file system itself whether a name is taken, so an older kept file
  // is never replaced, nor a link of that name (even one that points nowhere), nor a file made
  // between a check and the rename.
  bool noReplace = true;
  for (int n = 1; n <= kMaxKeptCopies; ++n) {
    const std::string name = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
    int rc = -1;
    if (noReplace) {
      rc = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
      if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) noReplace = false;  // not on this file system
    }
    if (!noReplace) {
      if (struct stat st; ::lstat(name.c_str(), &st) == 0) continue;
      rc = ::rename(path.c_str(), name.c_str());
    }
    if (rc == 0) return name;
    const int err = errno;
    if (err == EEXIST) continue;
    Fail("cannot move " + path + " aside to", name, err);
  }
  throw std::runtime_error("cannot move " + path + " aside: " + std::to_string(kMaxKeptCopies) +
                           " kept copies are there already");
}

void CreateDirectories(const std::string& path) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) throw std::runtime_error("cannot create folder " + path + ": " + ec.message());
}

std::string DefaultDataFolder() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::string DefaultConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

}  // namespace rebound
