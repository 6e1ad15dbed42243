// Content from one packed archive: a zip, as the installed game ships its assets (one file,
// share/rebound/assets.zip) and as a phone's package holds them (an APK is a zip, the assets
// under "assets/": the prefix). Read with libzip, which stays behind ArchiveSource.cpp.
//
// Implements: stored and deflated entries, found by exact name; sizes capped before reading and
// while reading (a header may lie); each entry's CRC checked as it is read, a damaged entry
// refused with its name. Not implemented: writing, encrypted entries, archives split in parts.
#pragma once
#include <memory>
#include <string>

#include "engine/platform/ByteSource.h"

namespace rebound {

// The most an archive file may be: a package with its code and assets.
inline constexpr size_t kArchiveFileCap = size_t{1} << 30;

class ArchiveSource final : public ByteSource {
 public:
  // Opens the archive; throws UnusableFile naming `file` when it is missing, not a regular file,
  // larger than kArchiveFileCap or not a zip. `prefix` goes before every path ("assets/").
  explicit ArchiveSource(const std::string& file, std::string prefix = {});
  ~ArchiveSource() override;
  ArchiveSource(const ArchiveSource&) = delete;
  ArchiveSource& operator=(const ArchiveSource&) = delete;

  bool Has(std::string_view path) const override;
  std::optional<std::string> Read(std::string_view path, size_t maxBytes) const override;
  std::optional<FileHead> ReadHead(std::string_view path, size_t headBytes, size_t maxBytes) const override;
  std::string Where(std::string_view path) const override;

  struct State;

 private:
  std::unique_ptr<State> s_;
};

}  // namespace rebound
