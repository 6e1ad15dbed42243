// libzip behind the archive source. One zip_t per archive, not safe to share between threads:
// every call takes the source's lock. The archive is opened without ZIP_CHECKCONS: an archive
// written as a stream (sizes in a descriptor after each entry, as CMake's packer writes it) fails
// that check though it is sound; the central directory alone says where entries are. An entry is read through
// zip_fread, which checks the CRC when the end of the entry is reached and fails the read when it differs;
// the size the central directory states is checked against the cap first, and the bytes actually read again,
// as a damaged or hostile archive may state less than it holds.
#include "engine/platform/ArchiveSource.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <mutex>

namespace rebound {

struct ArchiveSource::State {
  std::string file;
  std::string prefix;
  zip_t* zip = nullptr;
  mutable std::mutex lock;

  // The entry's index, or -1 when the archive has no file by that name (a folder entry counts
  // as none).
  zip_int64_t Locate(std::string_view path) const {
    if (!IsContentPath(path) || path.back() == '/') return -1;
    return zip_name_locate(zip, (prefix + std::string(path)).c_str(), 0);
  }
  [[noreturn]] void Fail(std::string_view path, const std::string& reason) const {
    throw UnusableFile(file + ":" + std::string(path), reason);
  }
  // Up to `limit` bytes of the entry at `index`; more than `cap` bytes in it is too large.
  std::string Bytes(std::string_view path, zip_int64_t index, size_t limit, size_t cap) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, static_cast<zip_uint64_t>(index), 0, &st) != 0) Fail(path, zip_strerror(zip));
    if ((st.valid & ZIP_STAT_SIZE) && st.size > cap)
      Fail(path, "too large (at most " + std::to_string(cap) + " bytes)");
    zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0);
    if (!entry) Fail(path, std::string("cannot open it in the archive: ") + zip_strerror(zip));
    const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(entry, zip_fclose);
    std::string out;
    // One byte past the cap tells a lying header from a file that fits.
    const size_t want = std::min(limit, cap + 1);
    out.resize(std::min<size_t>(want, (st.valid & ZIP_STAT_SIZE) ? static_cast<size_t>(st.size) + 1 : 65536));
    size_t done = 0;
    for (;;) {
      if (done == out.size()) {
        if (out.size() >= want) break;
        out.resize(std::min(want, out.size() * 2));
      }
      const zip_int64_t n = zip_fread(entry, out.data() + done, out.size() - done);
      if (n < 0)
        Fail(path, std::string("damaged in the archive: ") + zip_error_strerror(zip_file_get_error(entry)));
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    if (done > cap) Fail(path, "too large (at most " + std::to_string(cap) + " bytes)");
    out.resize(done);
    return out;
  }
};

ArchiveSource::ArchiveSource(const std::string& file, std::string prefix) : s_(std::make_unique<State>()) {
  s_->file = file;
  s_->prefix = std::move(prefix);
  const int fd = OpenRegularFile(file, kArchiveFileCap);
  if (fd < 0) throw UnusableFile(file, "no such file");
  int error = 0;
  s_->zip = zip_fdopen(fd, ZIP_RDONLY, &error);
  if (!s_->zip) {
    ::close(fd);  // still ours when zip_fdopen fails
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const std::string reason = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw UnusableFile(file, "not a usable zip archive (" + reason + ")");
  }
}

ArchiveSource::~ArchiveSource() {
  if (s_->zip) zip_discard(s_->zip);
}

bool ArchiveSource::Has(std::string_view path) const {
  const std::lock_guard held(s_->lock);
  return s_->Locate(path) >= 0;
}

std::optional<std::string> ArchiveSource::Read(std::string_view path, size_t maxBytes) const {
  const std::lock_guard held(s_->lock);
  const zip_int64_t index = s_->Locate(path);
  if (index < 0) return std::nullopt;
  return s_->Bytes(path, index, maxBytes + 1, maxBytes);
}

std::optional<FileHead> ArchiveSource::ReadHead(std::string_view path, size_t headBytes,
                                                size_t maxBytes) const {
  const std::lock_guard held(s_->lock);
  const zip_int64_t index = s_->Locate(path);
  if (index < 0) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(s_->zip, static_cast<zip_uint64_t>(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    s_->Fail(path, "its size is unknown");
  FileHead head;
  head.bytes = s_->Bytes(path, index, headBytes, maxBytes);
  head.size = static_cast<size_t>(st.size);
  return head;
}

std::string ArchiveSource::Where(std::string_view path) const { return s_->file + ":" + std::string(path); }

}  // namespace rebound
