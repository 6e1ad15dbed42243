// File access in the data folder. Writes are atomic: a temporary file in the same folder,
// flushed to disk, then renamed over the target, so a crash never leaves a half-written file.
// A write replaces only a regular file: a device, a pipe or a folder at the path is refused, and
// a symbolic link is written through (its target is replaced, in the target's folder).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rebound {

std::optional<std::string> ReadTextFile(const std::string& path);  // nullopt when unreadable
// Throws std::runtime_error naming the path and the system's reason; the target is then unchanged
// and no temporary stays behind.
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

// $XDG_DATA_HOME/rebound, or ~/.local/share/rebound.
std::string DefaultDataFolder();
// $XDG_CONFIG_HOME/rebound, or ~/.config/rebound.
std::string DefaultConfigFolder();

}  // namespace rebound
