// Plays every sound of the game: the title jingle, the looping background music, nine effects
// and the UI click, each on an audio object spawned from a pool under the manager's own object.
// One-shot objects are handed back and destroyed 0.5 s (game time) after their clip ends, so a
// pitch set for one effect never carries over to the next. Muting silences the music in place
// (it keeps running and is heard again where it is), silences the one-shots still sounding and
// starts no new one. Missing clips or a missing audio-object template are logged, never fatal.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/base/Ref.h"
#include "engine/core/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"
#include "game/core/Singleton.h"

namespace game {

class SoundManager : public Singleton::SB<SoundManager> {
 public:
  enum class SoundType { Logo = 0, Title = 1, BGM = 2, Effect = 3, Object = 4, Voice = 5, UI = 6, All = 7 };

  // The effects after the first seven: the run's events that have a sound of their own beside
  // the pick-ups' and the end's.
  static constexpr int kEffectShieldBreak = 7;
  static constexpr int kEffectStageUp = 8;

  SoundManager();

  void Initialize();
  void Init();
  void SoundResourceSetting();
  void SetObjectPool();
  void PlaybackSound(SoundType soundType, int index);
  void SetSoundMute(bool state);
  void StopSound(SoundType soundType, int index);
  rebound::Task PlayAndRecycle(SoundType soundType, rebound::Ref<rebound::GameObject> audio,
                               rebound::Ref<rebound::AudioSource> source);

  // Read by tests; the scene owns the objects.
  bool soundMute() const { return _soundMute; }
  rebound::GameObject* titleAudio() const { return _titleAudio.Get(); }
  rebound::GameObject* BGMAudio() const { return BGMAudio_.Get(); }
  const rebound::Template* audioResource() const { return _audioResource; }

 private:
  bool _isInitialized = false;
  bool _soundMute = false;
  rebound::Ref<rebound::GameObject> _audioRoot;
  rebound::Ref<rebound::GameObject> _titleAudio;
  // `_BGMAudio` by the game's naming; a leading underscore before a capital is reserved in C++.
  rebound::Ref<rebound::GameObject> BGMAudio_;
  rebound::Ref<rebound::GameObject> _effectAudio;
  const rebound::Template* _audioResource = nullptr;
  const rebound::AudioClip* _titleSoundResource = nullptr;
  const rebound::AudioClip* _bgmSoundResource = nullptr;
  // `_UIButtonSoundResource` by the game's naming, renamed for the same reason.
  const rebound::AudioClip* UIButtonSoundResource_ = nullptr;
  std::vector<const rebound::AudioClip*> _effectSoundResourceList;
  std::array<std::string, 9> _effectNameLengh;
  rebound::WaitForSeconds _delay{0.5f};

  rebound::GameObject* SpawnAudio(const char* name);
};

}  // namespace game
