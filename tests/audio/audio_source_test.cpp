// An audio source over the loopback mix, timed in game time.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/audio/openal/OpenAlMixer.h"
#include "support/Session.h"

namespace rebound {
namespace {

TEST(AudioSourceTiming, PitchShortensPlaybackInGameTime) {
  testing::Session session(std::make_unique<FixedClock>(100.0f));
  Context& ctx = session.ctx;
  ctx.audio = OpenAlMixer::Create(ctx, OpenAlMixer::Output::Loopback);
  AudioClip clip;
  clip.samples.assign(static_cast<size_t>(0.3 * clip.sampleRate), 1000);
  GameObject* go = ctx.world.CreateObject("src");
  AudioSource* src = go->AddComponent<AudioSource>();
  src->clip = &clip;
  src->pitch = 1.2f;
  src->Play();
  session.Frames(24);
  EXPECT_TRUE(src->isPlaying());
  session.Frames(2);
  EXPECT_FALSE(src->isPlaying());
  src->clip = nullptr;
  src->Play();
  EXPECT_FALSE(src->isPlaying());  // nothing to play stops at once
  ctx.world.DestroyAll();
}

}  // namespace
}  // namespace rebound
