/*
 * Plays sounds by spawning a pooled audio object under the manager's own object and setting up its
 * source. Initialize must run first: it sets that parent, loads the clips and the template, and
 * takes over the saved mute setting. PlaybackSound chooses clip, volume and pitch; music is
 * started directly and kept in its slot, while one-shots go to PlayAndRecycle, a task that plays
 * them, waits for the end and releases the object. SetSoundMute and StopSound act on the objects
 * still alive.
 */
#include "game/audio/SoundManager.h"

#include "engine/core/Context.h"
#include "engine/core/Resources.h"
#include "game/data/DataManager.h"

namespace game {

using rebound::AudioSource;
using rebound::Context;
using rebound::GameObject;
using rebound::Ref;

// The order is the effect index callers pass: 4 is get_lineBoom, 5 is death, 8 is stage_up. A new
// name goes at the end, or the existing indices shift.
SoundManager::SoundManager()
    : _effectNameLengh{"voice_011", "bounce", "get_shield",   "get_boom", "get_lineBoom",
                       "death",     "result", "shield_break", "stage_up"} {}

void SoundManager::Initialize() {
  // The boot scene calls this whenever it wakes; the flag keeps the clips and the pool from being
  // set up twice.
  if (_isInitialized) return;
  _isInitialized = true;
  _audioRoot = gameObject();
  SoundResourceSetting();
  SetObjectPool();
  const game::DataManager* data = game::DataManager::Instance();
  SetSoundMute(data && data->SoundMute);
}

void SoundManager::Init() { _audioRoot = gameObject(); }

namespace {
// A missing clip is not fatal: its sound plays as silence on its own object, released as usual.
const rebound::AudioClip* LoadClip(Context& ctx, const std::string& path) {
  const rebound::AudioClip* clip = ctx.resources.LoadAudioClip(path);
  if (!clip) ctx.log.Error("SoundManager: no clip at " + path + "; that sound plays as silence");
  return clip;
}
}  // namespace

void SoundManager::SoundResourceSetting() {
  Context& ctx = world().context();
  _titleSoundResource = LoadClip(ctx, "Sounds/Title/title_01");
  _bgmSoundResource = LoadClip(ctx, "Sounds/BGM/Llena_de_Plena");
  // Cleared first, so a repeated call refills the slots instead of appending a second set behind
  // them.
  _effectSoundResourceList.clear();
  for (const std::string& name : _effectNameLengh)
    _effectSoundResourceList.push_back(LoadClip(ctx, "Sounds/Effect/" + name));  // a miss keeps its slot
  UIButtonSoundResource_ = LoadClip(ctx, "Sounds/UI/btn_00");
}

void SoundManager::SetObjectPool() {
  Context& ctx = world().context();
  _audioResource = ctx.resources.LoadTemplate("Sounds/AudioSourceObject");
  if (!_audioResource) {
    ctx.log.Error("SoundManager: the template Sounds/AudioSourceObject did not load; the game stays silent");
    return;
  }
  ctx.pools.CreatePool(_audioResource, 10);
}

// Returns null when nothing could be spawned, so callers check the object before they touch its
// source.
GameObject* SoundManager::SpawnAudio(const char* name) {
  Context& ctx = world().context();
  GameObject* go = ctx.pools.Spawn(_audioResource, _audioRoot.Get(), {}, {});
  if (go)
    go->SetName(name);
  else
    ctx.log.Warning(std::string("SoundManager: ") + name + " not played: no audio object template" +
                    (_isInitialized ? "" : " (Initialize has not run)"));
  return go;
}

void SoundManager::PlaybackSound(SoundType soundType, int index) {
  switch (soundType) {
    case SoundType::Title: {
      // A one-shot asked for while muted is dropped, not postponed: unmuting later does not bring
      // it back.
      if (_soundMute) return;
      GameObject* go = SpawnAudio("Sound_Title");
      _titleAudio = go;
      AudioSource* src = go ? go->GetComponent<AudioSource>() : nullptr;
      if (src) {
        src->clip = _titleSoundResource;
        src->volume = 1.0f;
        src->loop = false;
      }
      // After a failed spawn both pointers are null, and the task ends at its first check.
      StartTask(PlayAndRecycle(soundType, go, src));
      return;
    }
    case SoundType::BGM: {
      // The music object is reused while it lives, so a return to the main mode does not lay a
      // second track over the first.
      if (!BGMAudio_) BGMAudio_ = SpawnAudio("Sound_BGM");
      AudioSource* src = BGMAudio_ ? BGMAudio_->GetComponent<AudioSource>() : nullptr;
      if (!src) return;
      src->clip = _bgmSoundResource;
      src->volume = 0.2f;
      src->pitch = 1.0f;
      src->loop = true;
      // Music is started even when muted, with only its flag set, so that SetSoundMute(false) can
      // make it heard without another call here.
      src->mute = _soundMute;
      src->Play();
      return;
    }
    case SoundType::Effect: {
      if (_soundMute) return;
      // The list is empty until SoundResourceSetting has run, so every index is refused before
      // that; afterwards 0 to 8 pass.
      if (index < 0 || index >= static_cast<int>(_effectSoundResourceList.size())) {
        world().context().log.Error("SoundManager: no effect " + std::to_string(index) +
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
  // Effects and clicks already sounding obey the switch as well: a player who mutes expects
  // silence at once, not the tail of the last effect. Each one-shot object is destroyed after
  // its sound, so the flag never reaches a later sound.
  if (GameObject* root = _audioRoot.Get()) {
    std::vector<AudioSource*> sources;
    root->GetComponentsInChildren(sources, false);
    for (AudioSource* src : sources) src->mute = state;
  }
}

void SoundManager::StopSound(SoundType soundType, int index) {
  auto release = [this](Ref<GameObject>& slot) {
    if (GameObject* go = slot.Get()) {
      Context& ctx = world().context();
      ctx.pools.Recycle(go);
      // A pooled object survives Recycle and is destroyed here; if Recycle has already destroyed
      // it, the slot reads empty and this is skipped.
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

// The arguments are Refs because StopSound can destroy the title's object while this task waits;
// they are checked again after each wait.
rebound::Task SoundManager::PlayAndRecycle(SoundType soundType, Ref<GameObject> audio,
                                           Ref<AudioSource> source) {
  if (!audio || !source) co_return;
  source->Play();
  while (source && source->isPlaying()) co_await rebound::NextFrame();
  if (source) source->Stop();
  co_await _delay;
  if (GameObject* go = audio.Get()) {
    Context& ctx = world().context();
    ctx.pools.Recycle(go);
    if (audio) ctx.world.Destroy(audio.Get());
  }
}

}  // namespace game
