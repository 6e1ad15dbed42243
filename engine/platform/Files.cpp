#include "engine/platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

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
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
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

std::optional<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

void WriteFileAtomic(const std::string& path, std::string_view bytes) {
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
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) Fail("cannot create a temporary file for", path, errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      ::unlink(tmpl.c_str());
      Fail("cannot write", path, err);
    }
    done += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    Fail("cannot flush", path, err);
  }
  ::chmod(tmpl.c_str(), 0644);
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpl.c_str());
    Fail("cannot replace", path, err);
  }
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY); dfd >= 0) {
    ::fsync(dfd);  // make the rename itself durable
    ::close(dfd);
  }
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
