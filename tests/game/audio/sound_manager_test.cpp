// SoundManager over the pooled audio objects and the loopback mix: music reuse and restart, mute
// semantics, overlapping effects, release timing, and what the captured mix carries.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/audio/openal/OpenAlMixer.h"
#include "game/GameApp.h"
#include "game/audio/SoundManager.h"
#include "game/data/DataManager.h"
#include "support/PresentationFixture.h"

using game::SoundManager;

namespace rebound::testing {
namespace {

using ST = SoundManager::SoundType;

// Runs the manager on a mixer that renders to memory, with capture on, so a test can check both
// the state of the sources and the samples they produced.
class SoundManagerTest : public PresentationTest {
 protected:
  SoundManagerTest() {
    auto audio = OpenAlMixer::Create(ctx, OpenAlMixer::Output::Loopback);
    // The raw pointer is taken before the move: ctx owns the mixer from then on, and mix stays
    // valid only while ctx.audio is not replaced.
    mix = audio.get();
    mix->SetCapture(true);
    ctx.audio = std::move(audio);
  }
  // The flag goes into DataManager before Initialize runs, so the manager comes up already muted
  // or unmuted.
  SoundManager* Sound(bool mute = false) {
    game::DataManager::Instance()->SoundMute = mute;
    SoundManager* s = SoundManager::Instance();
    s->Initialize();
    return s;
  }
  // The search takes in inactive objects, then counts only those active in the hierarchy, so an
  // object resting in the pool is not taken for a sound.
  int Count(const std::string& name) const {
    int n = 0;
    for (GameObject* root : ctx.world.RootObjects()) {
      std::vector<AudioSource*> found;
      root->GetComponentsInChildren(found, true);
      for (AudioSource* a : found)
        if (a->gameObject()->name() == name && a->gameObject()->activeInHierarchy()) ++n;
    }
    return n;
  }
  // Peak of the captured mix over [from, to) seconds.
  int Peak(double from, double to) const {
    const auto& s = mix->captured();
    // Seconds become an index into interleaved stereo samples. The cast cuts to a whole frame
    // before doubling, so the index always lands on the first channel: at a rate of 48000, 0.5 s
    // would be frame 24000 and index 48000.
    const auto a = static_cast<size_t>(from * OpenAlMixer::kSampleRate) * 2;
    // The end is clamped to what has been captured. A range with no samples in it gives a peak of
    // 0, the same as silence, so the frames must be run before asking.
    const auto b = std::min(s.size(), static_cast<size_t>(to * OpenAlMixer::kSampleRate) * 2);
    int peak = 0;
    for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    return peak;
  }
  OpenAlMixer* mix = nullptr;
};

TEST_F(SoundManagerTest, OneMusicObjectOverTwoEntriesIntoMainRestartsIt) {
  SoundManager* s = Sound();
  s->PlaybackSound(ST::BGM, 0);
  GameObject* bgm = s->BGMAudio();
  ASSERT_NE(bgm, nullptr);
  EXPECT_EQ(bgm->name(), "Sound_BGM");
  // About a second of play, so that a time of 0 after the second PlaybackSound can only come from
  // a restart.
  Frames(60);
  const AudioSource* src = bgm->GetComponent<AudioSource>();
  EXPECT_TRUE(src->isPlaying());
  EXPECT_GT(src->time(), 0.9f);
  EXPECT_TRUE(src->loop);
  EXPECT_FLOAT_EQ(src->volume, 0.2f);
  s->PlaybackSound(ST::BGM, 0);
  EXPECT_EQ(s->BGMAudio(), bgm);
  EXPECT_EQ(Count("Sound_BGM"), 1);
  EXPECT_FLOAT_EQ(src->time(), 0);
  Frames(2);
  EXPECT_TRUE(src->isPlaying());
}

TEST_F(SoundManagerTest, MutedMusicKeepsRunningSilentlyAndResumesWhereItWas) {
  SoundManager* s = Sound(/*mute=*/true);
  EXPECT_TRUE(s->soundMute());
  // While muted, one-shot sounds do not even get an object. Music is different: it gets one and
  // runs with its source muted, so that it can be heard again later.
  s->PlaybackSound(ST::Effect, 1);
  s->PlaybackSound(ST::Title, 0);
  s->PlaybackSound(ST::UI, 0);
  EXPECT_EQ(Count("Sound_Effect") + Count("Sound_Title") + Count("Sound_UI"), 0);
  s->PlaybackSound(ST::BGM, 0);
  const AudioSource* src = s->BGMAudio()->GetComponent<AudioSource>();
  EXPECT_TRUE(src->mute);
  // 90 frames are 1.5 s at 60 a second, hence a play time above 1.4 and silence checked over 0 to
  // 1.5.
  Frames(90);
  EXPECT_TRUE(src->isPlaying());
  const float at = src->time();
  EXPECT_GT(at, 1.4f);
  EXPECT_EQ(Peak(0, 1.5), 0);  // a muted source renders exact zeros

  s->SetSoundMute(false);
  EXPECT_FALSE(src->mute);
  Frames(30);
  EXPECT_NEAR(src->time(), at + 0.5f, 0.02f);  // not restarted
  // The window opens 0.05 s after the unmute at 1.5 s, leaving the gain time to rise, and closes
  // at 2.0 s, where the 30 frames end.
  EXPECT_GT(Peak(1.55, 2.0), 500);
}

TEST_F(SoundManagerTest, ElevenEffectsInOneFrameAllPlay) {
  SoundManager* s = Sound();
  // The pool starts with ten spare objects, so the eleventh effect has to be served by a new one.
  // The index runs through 1 to 5 twice and ends on 1 again.
  ASSERT_EQ(ctx.pools.AvailableCount(s->audioResource()), 10);
  for (int i = 0; i < 11; ++i) s->PlaybackSound(ST::Effect, 1 + i % 5);
  EXPECT_EQ(Count("Sound_Effect"), 11);
  EXPECT_EQ(ctx.pools.AvailableCount(s->audioResource()), 0);
  Frames(1);
  int playing = 0;
  for (GameObject* root : ctx.world.RootObjects()) {
    std::vector<AudioSource*> found;
    root->GetComponentsInChildren(found, false);
    for (AudioSource* a : found) playing += a->isPlaying() ? 1 : 0;
  }
  EXPECT_EQ(playing, 11);
}

TEST_F(SoundManagerTest, EffectSettingsAndReleaseHalfASecondAfterTheClipEnds) {
  SoundManager* s = Sound();
  struct Case {
    int index;
    float volume, pitch;
  };
  // A plain effect, one with lower volume and higher pitch, and one with higher pitch only. The
  // pitch matters for the release, since it shortens the time the clip takes.
  for (const Case c : {Case{1, 1.0f, 1.0f}, Case{4, 0.7f, 1.1f}, Case{5, 1.0f, 1.2f}}) {
    SCOPED_TRACE(c.index);
    s->PlaybackSound(ST::Effect, c.index);
    GameObject* fx = nullptr;
    for (GameObject* root : ctx.world.RootObjects()) {
      std::vector<AudioSource*> found;
      root->GetComponentsInChildren(found, false);
      // Keeps the last match, which is the right one only because the effect of the round before
      // has been released by now.
      for (AudioSource* a : found)
        if (a->gameObject()->name() == "Sound_Effect") fx = a->gameObject();
    }
    ASSERT_NE(fx, nullptr);
    // The Ref turns false once the object is released; the raw pointer fx would not show it.
    const Ref<GameObject> handle = fx;
    const AudioSource* src = fx->GetComponent<AudioSource>();
    EXPECT_FLOAT_EQ(src->volume, c.volume);
    EXPECT_FLOAT_EQ(src->pitch, c.pitch);
    // A clip of 1.2 s at pitch 1.2 plays for 1.0 s. With the release due 0.5 s later, the object
    // must still be there at 1.4 s and be gone at 1.6 s.
    const double playFor = src->clip->length() / c.pitch;
    engine.RunSeconds(playFor + 0.4);
    EXPECT_TRUE(handle) << "released before 0.5 s had passed";
    engine.RunSeconds(0.2);
    EXPECT_FALSE(handle);
  }
}

// What each sound sets up on its object: the clip chosen by the effect table, volume, pitch (the
// template's unless the table says otherwise) and no loop.
TEST_F(SoundManagerTest, EachSoundGetsItsClipVolumeAndPitch) {
  SoundManager* s = Sound();
  struct Case {
    ST type;
    int index;
    const char* object;
    const char* clip;
    float volume, pitch;
  };
  // Only effects 4 and 5 depart from volume 1 and pitch 1.
  const Case cases[] = {
      {ST::Title, 0, "Sound_Title", "title_01", 1.0f, 1.0f},
      {ST::UI, 0, "Sound_UI", "btn_00", 1.0f, 1.0f},
      {ST::Effect, 0, "Sound_Effect", "voice_011", 1.0f, 1.0f},
      {ST::Effect, 1, "Sound_Effect", "bounce", 1.0f, 1.0f},
      {ST::Effect, 2, "Sound_Effect", "get_shield", 1.0f, 1.0f},
      {ST::Effect, 3, "Sound_Effect", "get_boom", 1.0f, 1.0f},
      {ST::Effect, 4, "Sound_Effect", "get_lineBoom", 0.7f, 1.1f},
      {ST::Effect, 5, "Sound_Effect", "death", 1.0f, 1.2f},
      {ST::Effect, 6, "Sound_Effect", "result", 1.0f, 1.0f},
      {ST::Effect, SoundManager::kEffectShieldBreak, "Sound_Effect", "shield_break", 1.0f, 1.0f},
      {ST::Effect, SoundManager::kEffectStageUp, "Sound_Effect", "stage_up", 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    s->PlaybackSound(c.type, c.index);
    std::vector<AudioSource*> found;
    // Sounds in play hang below the manager's own object. Exactly one is found because each round
    // waits for its sound to be released before the next begins.
    s->gameObject()->GetComponentsInChildren(found, false);
    ASSERT_EQ(found.size(), 1u);
    const AudioSource* src = found[0];
    EXPECT_EQ(src->gameObject()->name(), c.object);
    ASSERT_NE(src->clip, nullptr);
    EXPECT_EQ(src->clip->name, c.clip);
    EXPECT_FLOAT_EQ(src->volume, c.volume);
    EXPECT_FLOAT_EQ(src->pitch, c.pitch);
    EXPECT_FALSE(src->loop);
    EXPECT_TRUE(src->isPlaying());
    if (c.type == ST::Title) {
      EXPECT_EQ(s->titleAudio(), src->gameObject());
    }
    const Ref<GameObject> handle = src->gameObject();
    // The 0.5 s delay before release plus 0.1 s of margin.
    engine.RunSeconds(src->clip->length() / c.pitch + 0.6);
    EXPECT_FALSE(handle);
  }
  EXPECT_EQ(s->titleAudio(), nullptr);  // released with its object
  EXPECT_EQ(ctx.log.ErrorCount(), 0u);
}

// Muting reaches every sound already playing, not only the music; lifting it lets them all be
// heard again where they are.
TEST_F(SoundManagerTest, MuteSilencesSoundsAlreadyPlaying) {
  SoundManager* s = Sound();
  s->PlaybackSound(ST::BGM, 0);
  s->PlaybackSound(ST::Title, 0);
  s->PlaybackSound(ST::Effect, 5);
  s->PlaybackSound(ST::Effect, 3);
  Frames(2);
  std::vector<AudioSource*> playing;
  // The parent of the music object also holds the title and the two effects, which makes four
  // sources.
  s->BGMAudio()->parent()->GetComponentsInChildren(playing, false);
  ASSERT_EQ(playing.size(), 4u);
  // Muting comes first and the same four sources are then unmuted, so the second pass also shows
  // that none of them stopped while silent.
  for (bool mute : {true, false}) {
    SCOPED_TRACE(mute ? "muted" : "unmuted");
    s->SetSoundMute(mute);
    for (const AudioSource* src : playing) {
      EXPECT_EQ(src->mute, mute) << src->gameObject()->name();
      EXPECT_TRUE(src->isPlaying()) << src->gameObject()->name();
    }
    Frames(1);  // the mixer eases the gain change over a few samples
    // The samples captured so far, over two channels and the rate, give the present moment in
    // seconds, the reverse of the conversion in Peak. The 3 frames that follow fill the 0.05 s
    // window.
    const double from = static_cast<double>(mix->captured().size()) / 2 / OpenAlMixer::kSampleRate;
    Frames(3);
    if (mute)
      EXPECT_EQ(Peak(from, from + 0.05), 0);
    else
      EXPECT_GT(Peak(from, from + 0.05), 500);
  }
}

// Neither an object nor a release task may be left behind by these types.
TEST_F(SoundManagerTest, TypesWithoutASoundDoNothing) {
  SoundManager* s = Sound();
  const size_t before = ctx.world.ObjectCount();
  for (ST t : {ST::Logo, ST::Object, ST::Voice, ST::All}) s->PlaybackSound(t, 0);
  EXPECT_EQ(ctx.world.ObjectCount(), before);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
}

TEST_F(SoundManagerTest, StopSoundReleasesTheMusic) {
  SoundManager* s = Sound();
  s->PlaybackSound(ST::BGM, 0);
  // Held as a Ref so the test sees the object itself go, besides the manager forgetting it.
  const Ref<GameObject> bgm = s->BGMAudio();
  s->StopSound(ST::All, 0);
  EXPECT_FALSE(bgm);
  EXPECT_EQ(s->BGMAudio(), nullptr);
  s->PlaybackSound(ST::BGM, 0);  // a later entry into Main makes a new one
  EXPECT_NE(s->BGMAudio(), nullptr);
}

// The mix as a player hears it: music and effects when unmuted; muted, only silence.
TEST_F(SoundManagerTest, CapturedMixIsAudibleUnmutedAndCarriesNoMusicMuted) {
  for (bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "muted" : "unmuted");
    SoundManager* s = Sound(mute);
    // Initialize runs a second time on the muted pass, so the state is also set directly and does
    // not hang on what that second call does with the flag.
    s->SetSoundMute(mute);
    const size_t start = mix->captured().size();
    s->PlaybackSound(ST::BGM, 0);
    s->PlaybackSound(ST::Effect, 3);
    Frames(60);
    // Only the samples of this pass are copied; the capture keeps growing and still holds the
    // audible pass when the muted one is measured.
    const std::vector<int16_t> part(mix->captured().begin() + static_cast<long>(start),
                                    mix->captured().end());
    double sum = 0;
    for (int16_t v : part) sum += static_cast<double>(v) * v;
    const double rms = std::sqrt(sum / std::max<size_t>(1, part.size()));
    if (mute)
      EXPECT_EQ(rms, 0);
    else
      EXPECT_GT(rms, 300);
    // The muted pass expects exact zeros from its first sample, so the music is stopped and the
    // effect given a second to die away before the loop goes round.
    s->StopSound(ST::BGM, 0);
    Frames(60);
  }
}

// A broken install: without the generated clips every sound still gets its object and plays as
// silence; without the audio-object template nothing plays at all. Each miss is logged.
class SoundManagerWithoutContentTest : public EngineTest {
 protected:
  // Any content root must be added before this call, because Initialize is where clips and
  // template are looked up and each miss is logged.
  SoundManager* Sound() {
    game::InstallGame(ctx);
    ctx.audio = OpenAlMixer::Create(ctx, OpenAlMixer::Output::Loopback);
    SoundManager* s = SoundManager::Instance();
    s->Initialize();
    return s;
  }
};

TEST_F(SoundManagerWithoutContentTest, MissingClipsPlayAsSilenceAndAreReleased) {
  ctx.resources.AddRoot(REBOUND_ASSETS_DIR);  // the template, but no generated clips
  SoundManager* s = Sound();
  for (const char* clip : {"Sounds/Title/title_01", "Sounds/BGM/Llena_de_Plena", "Sounds/Effect/bounce",
                           "Sounds/Effect/result", "Sounds/UI/btn_00"})
    EXPECT_TRUE(LogHas(clip)) << clip;
  s->PlaybackSound(ST::Effect, 1);
  s->PlaybackSound(ST::BGM, 0);
  std::vector<AudioSource*> found;
  s->BGMAudio()->parent()->GetComponentsInChildren(found, false);
  ASSERT_EQ(found.size(), 2u);
  // The order of the two sources is not relied on: whichever is not the music is the effect.
  const Ref<GameObject> effect =
      found[0]->gameObject() == s->BGMAudio() ? found[1]->gameObject() : found[0]->gameObject();
  for (const AudioSource* src : found) EXPECT_FALSE(src->isPlaying());
  // With no clip there is no playing time to wait for, so the 0.5 s delay alone decides the
  // release and 0.6 s is enough. The music object has no such release and stays.
  engine.RunSeconds(0.6);
  EXPECT_FALSE(effect);
  EXPECT_NE(s->BGMAudio(), nullptr);
}

TEST_F(SoundManagerWithoutContentTest, MissingTemplatePlaysNothingAndSaysSo) {
  SoundManager* s = Sound();
  EXPECT_TRUE(LogHas("Sounds/AudioSourceObject"));
  const size_t objects = ctx.world.ObjectCount();
  for (ST t : {ST::Title, ST::BGM, ST::Effect, ST::UI}) s->PlaybackSound(t, 1);
  // Muting and stopping must also cope with there being no music object at all.
  s->SetSoundMute(true);
  s->StopSound(ST::All, 0);
  Frames(2);
  EXPECT_EQ(ctx.world.ObjectCount(), objects);
  EXPECT_EQ(s->BGMAudio(), nullptr);
  EXPECT_EQ(ctx.tasks.RunningCount(), 0u);
}

}  // namespace
}  // namespace rebound::testing
