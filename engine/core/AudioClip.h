// PCM audio loaded from a 16-bit WAV file.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rebound {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved (see Samples)
  // A clip read from a file by Resources holds only its header until a mixer asks for its
  // samples: a run that mixes nothing never reads or keeps them. `sampleCount` is what the file
  // holds (0 for a clip made in memory) and gives the length, read or not; `loader` reads them on
  // the first Samples() (none when the file has gone bad since: the clip plays silent).
  size_t sampleCount = 0;
  std::function<std::vector<int16_t>()> loader;

  const std::vector<int16_t>& Samples() const {
    if (loader) {
      const_cast<AudioClip*>(this)->samples = loader();
      const_cast<AudioClip*>(this)->loader = nullptr;
    }
    return samples;
  }
  float length() const {
    const size_t count = sampleCount > 0 ? sampleCount : samples.size();
    return sampleRate > 0 && channels > 0 ? static_cast<float>(count) / (sampleRate * channels) : 0.0f;
  }
};

// Throws std::runtime_error for anything but RIFF/WAVE PCM 16-bit mono or stereo.
AudioClip ParseWav(const std::string& bytes, const std::string& name);
// The same checks on the start of a file of `fileSize` bytes: the clip without its samples (its
// sampleCount set), or nullopt when its data chunk starts beyond `head`.
std::optional<AudioClip> ParseWavHeader(const std::string& head, size_t fileSize, const std::string& name);
// The bytes of a RIFF/WAVE PCM 16-bit file holding interleaved `samples`.
std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate, int channels);

}  // namespace rebound
