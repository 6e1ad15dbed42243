// What the app asks of the sound mixer, and where it gets one. The OpenAL Soft mixer
// (OpenAlAudio.h) is built into the module rebound-openal.so, which alone links OpenAL: a run
// that mixes nothing never loads it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Systems.h"

namespace rebound {

class Context;

class Mixer : public AudioSystem {
 public:
  enum class Output { Device, Loopback };  // as OpenAlAudio::Output
  static constexpr int kSampleRate = 44100;
  // Loopback only: keep every rendered sample (stereo, interleaved).
  virtual void SetCapture(bool on) = 0;
  virtual const std::vector<int16_t>& captured() const = 0;
};

// Loads the mixer's module and opens the output as OpenAlAudio::Create does; throws
// std::runtime_error when the module cannot be loaded (or, for the loopback, cannot open).
std::unique_ptr<Mixer> OpenMixer(Context& ctx, Mixer::Output output);

// 16-bit PCM WAV; throws std::runtime_error when the file cannot be written.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, int channels);

}  // namespace rebound
