/*
 * Writes 16-bit PCM samples as a WAV file in memory and reads such files back. Both readers share
 * one chunk walk: given the whole file it copies the samples out, given only the head it stops
 * once the data chunk's header has told the count. Malformed or unsupported input throws an error
 * that starts with the given name, while a head that ends too early gives nullopt.
 */
#include "engine/core/AudioClip.h"

#include <cstring>
#include <optional>
#include <stdexcept>

namespace rebound {
namespace {
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1])
                                                                       << 8);
}
}  // namespace

std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate, int channels) {
  std::string out;
  out.reserve(44 + samples.size() * 2);
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
  };
  const auto bytes = static_cast<uint32_t>(samples.size() * 2);
  out += "RIFF";
  // Counts everything after this field: the 44-byte header less its first 8 bytes, plus the
  // samples.
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(static_cast<uint16_t>(channels));
  u32(static_cast<uint32_t>(sampleRate));
  u32(static_cast<uint32_t>(sampleRate * channels * 2));
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  out += "data";
  u32(bytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  return out;
}

namespace {
// Walks the chunks of the `b.size()` first bytes of a file of `fileSize` bytes. With the whole
// file (withSamples) the data chunk's samples are read; otherwise only counted. Nullopt when the
// walk needs bytes beyond `b`.
std::optional<AudioClip> WalkWav(const std::string& b, size_t fileSize, const std::string& name,
                                 bool withSamples) {
  auto fail = [&](const char* why) -> std::optional<AudioClip> {
    throw std::runtime_error(name + ": " + why);
  };
  if (fileSize < 12 || b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    return fail("not a WAV file");
  AudioClip clip;
  clip.name = name;
  bool haveFormat = false;
  size_t at = 12;
  // Here at stands on a chunk header; fewer than 8 bytes left over cannot hold one and end the
  // walk.
  while (at + 8 <= fileSize) {
    if (at + 8 > b.size()) return std::nullopt;
    const std::string id = b.substr(at, 4);
    const uint32_t size = U32(b, at + 4);
    at += 8;
    // The subtraction cannot wrap, as at is at most fileSize here, and the check bounds the copy
    // below.
    if (size > fileSize - at) return fail("chunk runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) return fail("short format chunk");
      if (at + 16 > b.size()) return std::nullopt;
      if (U16(b, at) != 1) return fail("only PCM is supported");
      clip.channels = U16(b, at + 2);
      clip.sampleRate = static_cast<int>(U32(b, at + 4));
      if (U16(b, at + 14) != 16) return fail("only 16-bit samples are supported");
      if (clip.channels < 1 || clip.channels > 2 || clip.sampleRate <= 0)
        return fail("bad channel count or rate");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail("data before format");
      // Counts the samples of all channels together and drops an odd last byte: 9 bytes give 4.
      clip.sampleCount = size / 2;
      if (withSamples) {
        clip.samples.resize(clip.sampleCount);
        std::memcpy(clip.samples.data(), b.data() + at, clip.samples.size() * 2);  // little-endian host
      }
      return clip;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 moves on by
    // 6.
    at += size + (size & 1);
  }
  return fail("no data chunk");
}
}  // namespace

AudioClip ParseWav(const std::string& b, const std::string& name) {
  // Never nullopt here: b is the whole file, so a chunk that passes the fileSize checks lies
  // within b.
  return *WalkWav(b, b.size(), name, true);
}

// Needs at least 12 bytes of head, and leaves the clip's samples empty.
std::optional<AudioClip> ParseWavHeader(const std::string& head, size_t fileSize, const std::string& name) {
  return WalkWav(head, fileSize, name, false);
}

}  // namespace rebound
