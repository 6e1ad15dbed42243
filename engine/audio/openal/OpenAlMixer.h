// The mixer (engine/audio/Mixer.h) over OpenAL Soft.
//
// Implements: every active AudioSource is mirrored by an OpenAL source each frame (clip, gain =
// volume or 0 when muted, pitch, loop; a Play restarts it); two outputs: the default sound device
// (windowed; when none opens the game runs silent, nothing else changes) or the ALC_SOFT_loopback
// device, which mixes exactly the game time of each frame (44.1 kHz stereo, 16-bit), so headless
// runs are deterministic and the mix can be captured and written as a WAV file. Pausing holds
// the device's own mixing (the loopback mixes only what Step asks for). Opening the device says
// nothing on stderr beyond our one warning when none opens: OpenAL Soft's log is off unless
// ALSOFT_LOGLEVEL asks for it, and ALSA's complaints while probing are swallowed.
// Not implemented: 3D positioning (every source is centred), streaming, effects.
#pragma once
#include <memory>

#include "engine/audio/Mixer.h"

namespace rebound {

class Context;

class OpenAlMixer final : public Mixer {
 public:
  // Device: never throws; without a device the mixer is silent. Loopback: throws
  // std::runtime_error when the extension is missing.
  static std::unique_ptr<OpenAlMixer> Create(Context& ctx, Output output);
  ~OpenAlMixer() override;

  void Step(float dt) override;
  void SetPaused(bool paused) override;

  struct Impl;

 private:
  OpenAlMixer() = default;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rebound
