// The game's mix as a player hears it, read from the loopback capture of a run: the music stands
// within reach of the effects, and the two together never reach full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/audio/openal/OpenAlMixer.h"
#include "game/audio/SoundManager.h"
#include "game/gameplay/AutoPlayer.h"
#include "support/GameFixture.h"

namespace {

using rebound::Mixer;
using rebound::OpenAlMixer;

class MixLevelsTest : public game::testing::GameTest {
 protected:
  MixLevelsTest()
      : GameTest(7,
                 [this](const std::string&) {
                   auto audio = OpenAlMixer::Create(ctx, OpenAlMixer::Output::Loopback);
                   audio->SetCapture(true);
                   ctx.audio = std::move(audio);
                 }),
        mix(dynamic_cast<Mixer*>(ctx.audio.get())) {}

  size_t Now() const { return mix->captured().size(); }
  // dBFS of the mean power of the stereo samples [from, to).
  double Level(size_t from, size_t to) const {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(mix->captured()[i]) * mix->captured()[i];
    return PowerToDb(sum / static_cast<double>(std::max<size_t>(1, to - from)));
  }
  // The level of [from, to) where something sounds: the mean power of its 50 ms windows that are
  // not silent, as a loudness meter gates out the gaps between short effects.
  double SoundingLevel(size_t from, size_t to) const {
    const size_t window = Mixer::kSampleRate / 20 * 2;
    double sum = 0;
    int counted = 0;
    for (size_t at = from; at + window <= to; at += window) {
      double power = 0;
      for (size_t i = at; i < at + window; ++i)
        power += static_cast<double>(mix->captured()[i]) * mix->captured()[i];
      power /= static_cast<double>(window);
      if (PowerToDb(power) < -60) continue;
      sum += power;
      ++counted;
    }
    return counted ? PowerToDb(sum / counted) : -200;
  }
  int Peak(size_t from, size_t to) const {
    int peak = 0;
    for (size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(static_cast<int>(mix->captured()[i])));
    return peak;
  }
  rebound::AudioSource* Music() {
    rebound::GameObject* bgm = game::SoundManager::Instance()->BGMAudio();
    return bgm ? bgm->GetComponent<rebound::AudioSource>() : nullptr;
  }
  static double PowerToDb(double power) {
    return 10 * std::log10(std::max(power, 1e-20) / (32768.0 * 32768.0));
  }

  Mixer* const mix;
};

TEST_F(MixLevelsTest, TheMusicSitsWithinTenDecibelsOfTheEffectsAndTheMixNeverClips) {
  ASSERT_NE(Music(), nullptr) << "the title screen plays the music";
  // The title screen: the music alone, over half its loop.
  Seconds(1);
  const int sounds = Count("sound");
  size_t from = Now();
  Seconds(8);
  ASSERT_EQ(Count("sound"), sounds) << "nothing but the music sounds on the title screen";
  const double music = Level(from, Now());

  // The bot's runs with the music muted at its source: the effects alone.
  game::AutoPlayer bot;
  engine.SetInputSource(&bot);
  Music()->mute = true;
  Seconds(0.1);  // the mixer eases the gain down over a few samples
  from = Now();
  Seconds(40);
  const double effects = SoundingLevel(from, Now());
  ASSERT_GT(TraceCount("\"clip\":\"bounce\""), 20) << "a run long enough to hear the walls";

  // And the whole mix, music and effects together.
  Music()->mute = false;
  from = Now();
  Seconds(40);
  const int peak = Peak(from, Now());
  engine.SetInputSource(nullptr);

  EXPECT_GT(music, -60) << "the music plays";
  EXPECT_LE(effects - music, 10.0) << "music " << music << " dBFS, effects " << effects << " dBFS";
  EXPECT_LT(peak, 32767) << "no sample of the mix reaches full scale";
  RecordProperty("music_dbfs", std::to_string(music));
  RecordProperty("effects_dbfs", std::to_string(effects));
  RecordProperty("mix_peak", peak);
}

}  // namespace
