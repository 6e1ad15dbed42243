// The sound mixer: what the frame loop, the app and tests ask of whatever plays the game's audio
// sources, and where the app gets one. The OpenAL Soft mixer (engine/audio/openal/OpenAlMixer.h)
// is built into the module librebound-openal.so, which alone links OpenAL: a run that mixes nothing
// never loads it. Tests link it directly.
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
  // The sound device (windowed runs), or a loopback that mixes exactly the game time each Step
  // is given (headless runs, deterministic).
  enum class Output { Device, Loopback };
  static constexpr int kSampleRate = 44100;
  // Loopback only: keep every rendered sample (stereo, interleaved).
  void SetCapture(bool on) { capture_ = on; }
  const std::vector<int16_t>& captured() const { return captured_; }

 protected:
  bool capture_ = false;
  std::vector<int16_t> captured_;
};

// Loads the mixer's module and opens the output as OpenAlMixer::Create does; throws
// std::runtime_error when the module cannot be loaded (or, for the loopback, cannot open).
std::unique_ptr<Mixer> OpenMixer(Context& ctx, Mixer::Output output);

// 16-bit PCM WAV; throws std::runtime_error when the file cannot be written.
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, int channels);

}  // namespace rebound
