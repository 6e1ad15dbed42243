// Zip archives made byte by byte for tests of the archive source: stored entries only, each with
// the CRC and sizes a test chooses, so that damaged and hostile archives are as easy to make as
// sound ones.
//   ZipFile zip;
//   zip.Add("settings.json", "{}");
//   zip.Add("bad.wav", bytes).crc ^= 1;  // damaged
//   WriteBytes(path, zip.Bytes());
#pragma once
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace rebound::testing {

inline uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

class ZipFile {
 public:
  struct Entry {
    std::string name, data;
    uint32_t crc = 0;
  };
  Entry& Add(std::string name, std::string data) {
    const uint32_t crc = Crc32(data);
    entries_.push_back(Entry{std::move(name), std::move(data), crc});
    return entries_.back();
  }
  std::string Bytes() const {
    std::string out, central;
    for (const Entry& e : entries_) {
      const auto offset = static_cast<uint32_t>(out.size());
      U32(out, 0x04034b50);
      U16(out, 20), U16(out, 0), U16(out, 0), U16(out, 0),
          U16(out, 0x21);  // version, flags, stored, time, date
      U32(out, e.crc), U32(out, Size(e)), U32(out, Size(e));
      U16(out, static_cast<uint16_t>(e.name.size())), U16(out, 0);
      out += e.name + e.data;
      U32(central, 0x02014b50);
      U16(central, 20), U16(central, 20), U16(central, 0), U16(central, 0), U16(central, 0),
          U16(central, 0x21);
      U32(central, e.crc), U32(central, Size(e)), U32(central, Size(e));
      U16(central, static_cast<uint16_t>(e.name.size())), U16(central, 0), U16(central, 0);
      U16(central, 0), U16(central, 0), U32(central, 0), U32(central, offset);
      central += e.name;
    }
    const auto at = static_cast<uint32_t>(out.size());
    out += central;
    U32(out, 0x06054b50);
    U16(out, 0), U16(out, 0);
    U16(out, static_cast<uint16_t>(entries_.size())), U16(out, static_cast<uint16_t>(entries_.size()));
    U32(out, static_cast<uint32_t>(central.size())), U32(out, at), U16(out, 0);
    return out;
  }
  void Write(const std::string& path) const { std::ofstream(path, std::ios::binary) << Bytes(); }

 private:
  static uint32_t Size(const Entry& e) { return static_cast<uint32_t>(e.data.size()); }
  static void U16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  }
  static void U32(std::string& s, uint32_t v) {
    U16(s, static_cast<uint16_t>(v & 0xFFFF));
    U16(s, static_cast<uint16_t>(v >> 16));
  }
  std::vector<Entry> entries_;
};

}  // namespace rebound::testing
