// An audio source on a scene object: clip, volume, pitch, loop, mute, Play, Stop, isPlaying.
//
// Playback position is game time: the source advances itself by the scaled frame time in its
// Update, so isPlaying answers the same with or without a sound device, windowed or headless. The
// audio system (OpenAL) follows these sources each frame; it never decides when one ends.
// Deactivating or destroying the object stops the sound.
#pragma once
#include <cstdint>

#include "engine/core/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace rebound {

class AudioSource : public Behaviour {
 public:
  const AudioClip* clip = nullptr;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;

  // From the start of the clip, also when already playing. Without a clip it stops at once.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return position_; }  // seconds into the clip

  // Read by the audio system: bumped by every Play, so a restart is seen even within one frame.
  uint32_t playCount() const { return playCount_; }

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;
  void Load(const Properties& props) override;

 private:
  bool playing_ = false;
  float position_ = 0;
  uint32_t playCount_ = 0;
};

}  // namespace rebound
