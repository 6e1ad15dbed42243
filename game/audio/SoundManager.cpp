#include "game/audio/SoundManager.h"

#include "engine/core/Context.h"
#include "engine/core/Resources.h"
#include "game/ui/UiDataLink.h"

using rebound::AudioSource;
using rebound::Context;
using rebound::GameObject;
using rebound::Ref;

SoundManager::SoundManager()
    : _effectNameLengh{"voice_011", "bounce", "get_shield", "get_boom", "get_lineBoom", "death", "result"} {}

void SoundManager::Initialize() {
  if (_isInitialized) return;
  _isInitialized = true;
  _audioRoot = gameObject();
  SoundResourceSetting();
  SetObjectPool();
  SetSoundMute(ui_data::StoredSoundMute());
}

void SoundManager::Init() { _audioRoot = gameObject(); }

void SoundManager::SoundResourceSetting() {
  rebound::Resources& res = Context::Current().resources;
  _titleSoundResource = res.LoadAudioClip("Sounds/Title/title_01");
  _bgmSoundResource = res.LoadAudioClip("Sounds/BGM/Llena_de_Plena");
  _effectSoundResourceList.clear();
  for (const std::string& name : _effectNameLengh)
    _effectSoundResourceList.push_back(res.LoadAudioClip("Sounds/Effect/" + name));  // a miss keeps its slot
  UIButtonSoundResource_ = res.LoadAudioClip("Sounds/UI/btn_00");
}

void SoundManager::SetObjectPool() {
  Context& ctx = Context::Current();
  _audioResource = ctx.resources.LoadTemplate("Sounds/AudioSourceObject");
  ctx.pools.CreatePool(_audioResource, 10);
}

GameObject* SoundManager::SpawnAudio(const char* name) {
  GameObject* go = Context::Current().pools.Spawn(_audioResource, _audioRoot.Get(), {}, {});
  if (go) go->SetName(name);
  return go;
}

void SoundManager::PlaybackSound(SoundType soundType, int index) {
  switch (soundType) {
    case SoundType::Title: {
      if (_soundMute) return;
      GameObject* go = SpawnAudio("Sound_Title");
      _titleAudio = go;
      AudioSource* src = go ? go->GetComponent<AudioSource>() : nullptr;
      if (src) {
        src->clip = _titleSoundResource;
        src->volume = 1.0f;
        src->loop = false;
      }
      StartTask(PlayAndRecycle(soundType, go, src));
      return;
    }
    case SoundType::BGM: {
      if (!BGMAudio_) BGMAudio_ = SpawnAudio("Sound_BGM");
      AudioSource* src = BGMAudio_ ? BGMAudio_->GetComponent<AudioSource>() : nullptr;
      if (!src) return;
      src->clip = _bgmSoundResource;
      src->volume = 0.2f;
      src->pitch = 1.0f;
      src->loop = true;
      src->mute = _soundMute;
      src->Play();
      return;
    }
    case SoundType::Effect: {
      if (_soundMute) return;
      if (index < 0 || index >= static_cast<int>(_effectSoundResourceList.size())) {
        Context::Current().log.Error("SoundManager: no effect " + std::to_string(index) +
                                     (_isInitialized ? "" : " (Initialize has not run)"));
        return;
      }
      GameObject* go = SpawnAudio("Sound_Effect");
      AudioSource* src = go ? go->GetComponent<AudioSource>() : nullptr;
      if (src) {
        src->clip = _effectSoundResourceList[static_cast<size_t>(index)];
        src->volume = index == 4 ? 0.7f : 1.0f;
        if (index == 5)
          src->pitch = 1.2f;
        else if (index == 4)
          src->pitch = 1.1f;
        src->loop = false;
      }
      StartTask(PlayAndRecycle(soundType, go, src));
      return;
    }
    case SoundType::UI: {
      if (_soundMute) return;
      GameObject* go = SpawnAudio("Sound_UI");
      AudioSource* src = go ? go->GetComponent<AudioSource>() : nullptr;
      if (src) {
        src->clip = UIButtonSoundResource_;
        src->volume = 1.0f;
        src->loop = false;
      }
      StartTask(PlayAndRecycle(soundType, go, src));
      return;
    }
    default:
      return;
  }
}

void SoundManager::SetSoundMute(bool state) {
  _soundMute = state;
  for (const Ref<GameObject>* slot : {&_titleAudio, &BGMAudio_, &_effectAudio})
    if (GameObject* go = slot->Get())
      if (AudioSource* src = go->GetComponent<AudioSource>()) src->mute = state;
}

void SoundManager::StopSound(SoundType soundType, int index) {
  auto release = [](Ref<GameObject>& slot) {
    if (GameObject* go = slot.Get()) {
      Context& ctx = Context::Current();
      ctx.pools.Recycle(go);
      if (slot) ctx.world.Destroy(slot.Get());
    }
    slot.Reset();
  };
  switch (soundType) {
    case SoundType::Title:
      release(_titleAudio);
      break;
    case SoundType::BGM:
      release(BGMAudio_);
      break;
    case SoundType::Effect:
      release(_effectAudio);
      break;
    case SoundType::All:
      release(_titleAudio);
      release(BGMAudio_);
      release(_effectAudio);
      break;
    default:
      break;
  }
}

rebound::Task SoundManager::PlayAndRecycle(SoundType soundType, Ref<GameObject> audio,
                                           Ref<AudioSource> source) {
  if (!audio || !source) co_return;
  source->Play();
  while (source && source->isPlaying()) co_await rebound::NextFrame();
  if (source) source->Stop();
  co_await _delay;
  if (GameObject* go = audio.Get()) {
    Context& ctx = Context::Current();
    ctx.pools.Recycle(go);
    if (audio) ctx.world.Destroy(audio.Get());
  }
}
