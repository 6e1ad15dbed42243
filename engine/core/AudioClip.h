// PCM audio loaded from a 16-bit WAV file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rebound {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<int16_t> samples;  // interleaved
  float length() const {
    return sampleRate > 0 && channels > 0 ? static_cast<float>(samples.size()) / (sampleRate * channels)
                                          : 0.0f;
  }
};

// Throws std::runtime_error for anything but RIFF/WAVE PCM 16-bit mono or stereo.
AudioClip ParseWav(const std::string& bytes, const std::string& name);
// The bytes of a RIFF/WAVE PCM 16-bit file holding interleaved `samples`.
std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate, int channels);

}  // namespace rebound
