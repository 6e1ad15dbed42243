#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/Properties.h"

namespace rebound {

void AudioSource::Play() {
  ++playCount_;
  position_ = 0;
  playing_ = clip != nullptr && clip->length() > 0;
  // Only what can be heard: a muted start (the music under the mute switch) is no sound.
  if (playing_ && !mute) world().context().trace.Emit("sound").Str("clip", clip->name);
}

void AudioSource::Stop() {
  playing_ = false;
  position_ = 0;
}

void AudioSource::Update() {
  if (!playing_) return;
  // A source started during this frame's updates or tasks begins counting next frame; one
  // started earlier has played a whole frame by now.
  const float dt = world().context().time.deltaTime;
  position_ += dt * pitch;
  const float length = clip ? clip->length() : 0;
  if (position_ < length) return;
  if (loop && length > 0)
    position_ = std::fmod(position_, length);
  else
    Stop();
}

void AudioSource::OnEnable() {
  world().Enabled<AudioSource>().Add(this);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  world().Enabled<AudioSource>().Remove(this);
  Stop();
}

void AudioSource::Load(const Properties& p) {
  volume = p.Float("volume", volume);
  pitch = p.Float("pitch", pitch);
  loop = p.Bool("loop", loop);
  mute = p.Bool("mute", mute);
  playOnAwake = p.Bool("playOnAwake", playOnAwake);
  const std::string path = p.String("clip");
  if (!path.empty()) clip = world().context().resources.LoadAudioClip(path);
}

}  // namespace rebound
