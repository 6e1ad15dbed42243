/*
 * Turns a module's untyped entry point into an owned Mixer, and writes samples out as a WAV file.
 */
#include "engine/audio/Mixer.h"
#include "engine/core/AudioClip.h"
#include "engine/platform/Files.h"
#include "engine/platform/Module.h"

namespace rebound {

std::unique_ptr<Mixer> OpenMixer(Context& ctx, Mixer::Output output) {
  using Open = Mixer* (*)(Context&, Mixer::Output);
  // The cast is unchecked: this signature must match rebound_open_mixer, whose raw pointer result
  // the unique_ptr takes over.
  const auto open = reinterpret_cast<Open>(ModuleEntry("librebound-openal.so", "rebound_open_mixer"));
  return std::unique_ptr<Mixer>(open(ctx, output));
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate, int channels) {
  WriteFileAtomic(path, EncodeWav(samples, sampleRate, channels));
}

}  // namespace rebound
