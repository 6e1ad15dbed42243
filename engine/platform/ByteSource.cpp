/*
 * Guards each lookup in a folder: a path must pass IsContentPath before it is joined to the folder
 * and handed to Files.h.
 */
#include "engine/platform/ByteSource.h"

namespace rebound {

// A plain substring search, so "a..b.json" is refused too.
bool IsContentPath(std::string_view path) {
  return !path.empty() && path.find("..") == std::string_view::npos;
}

// True for a folder as well, which Read refuses.
bool FolderSource::Has(std::string_view path) const { return IsContentPath(path) && FileExists(Where(path)); }

std::optional<std::string> FolderSource::Read(std::string_view path, size_t maxBytes) const {
  if (!IsContentPath(path)) return std::nullopt;
  return ReadFile(Where(path), maxBytes);
}

std::optional<FileHead> FolderSource::ReadHead(std::string_view path, size_t headBytes,
                                               size_t maxBytes) const {
  if (!IsContentPath(path)) return std::nullopt;
  return ReadFileHead(Where(path), headBytes, maxBytes);
}

}  // namespace rebound
