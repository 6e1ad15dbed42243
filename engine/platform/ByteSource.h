// Where the game's content is read from: one interface over a folder of files (the source tree,
// a build tree) and a packed archive (engine/platform/ArchiveSource.h: the installed game; on a
// phone, the package itself). Every asset read goes through one: the settings' defaults,
// templates, scenes, materials, clips, textures and fonts (engine/core/Resources.h holds them).
//
// Paths are relative and '/'-separated ("Object/Enemy/Object.json"); an empty path or one with
// ".." names nothing in any source. A source is read from the main thread and from whatever
// thread a mixer asks for a clip's samples on: each is safe to call from several at once.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/Files.h"

namespace rebound {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual bool Has(std::string_view path) const = 0;
  // The whole file, at most `maxBytes`; nullopt when the source holds none at `path`. Throws
  // UnusableFile (named as Where(path)) when it holds one that cannot be used: larger than the
  // cap, damaged, not a plain file, unreadable.
  virtual std::optional<std::string> Read(std::string_view path, size_t maxBytes) const = 0;
  // The first `headBytes` of the file and its whole size, by the same rules.
  virtual std::optional<FileHead> ReadHead(std::string_view path, size_t headBytes,
                                           size_t maxBytes) const = 0;
  // The file as a message names it: "<folder>/<path>", "<archive>:<path>".
  virtual std::string Where(std::string_view path) const = 0;
};

// Whether `path` may name content at all (not empty, no "..").
bool IsContentPath(std::string_view path);

// Files under one folder, read with Files.h's checks (a FIFO or a device is refused unread).
class FolderSource final : public ByteSource {
 public:
  explicit FolderSource(std::string folder) : folder_(std::move(folder)) {}
  bool Has(std::string_view path) const override;
  std::optional<std::string> Read(std::string_view path, size_t maxBytes) const override;
  std::optional<FileHead> ReadHead(std::string_view path, size_t headBytes, size_t maxBytes) const override;
  std::string Where(std::string_view path) const override { return folder_ + "/" + std::string(path); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
};

}  // namespace rebound
