// File access in the data folder. Writes are atomic: a temporary file in the same folder,
// flushed to disk, then renamed over the target, so a crash never leaves a half-written file.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace rebound {

std::optional<std::string> ReadTextFile(const std::string& path);  // nullopt when unreadable
// Throws std::runtime_error naming the path and the system's reason.
void WriteFileAtomic(const std::string& path, std::string_view bytes);
bool FileExists(const std::string& path);
// Renames a damaged file to the first free "<path>.bad", "<path>.bad2", ... (an older kept file
// is never replaced) and returns that name. Throws std::runtime_error when the rename fails,
// in which case the file is still at `path` and must not be written over.
std::string KeepAside(const std::string& path);
// Creates the folder and its parents; throws when that fails.
void CreateDirectories(const std::string& path);

// $XDG_DATA_HOME/rebound, or ~/.local/share/rebound.
std::string DefaultDataFolder();
// $XDG_CONFIG_HOME/rebound, or ~/.config/rebound.
std::string DefaultConfigFolder();

}  // namespace rebound
