/*
 * Keeps a set of OpenAL sources in step with the world's enabled AudioSources and, on the loopback
 * output, renders the mix. Create opens the device and context; each Step then runs Sync, which
 * makes, updates and deletes sources, and the loopback goes on to pull samples for the frame's
 * time. A null context means silence: Step and SetPaused return early on it. A non-null
 * renderSamples marks the loopback output.
 */
#include "engine/audio/openal/OpenAlMixer.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Context.h"
#include "engine/core/GameObject.h"

namespace rebound {
namespace {

// alsa-lib prints its probing errors ("ALSA lib ... cannot find card") straight to stderr, and
// its error handler is out of reach behind OpenAL's backend: stderr points at /dev/null while the
// device opens. Hazard: a line another thread writes in those few milliseconds is lost too.
ALCdevice* OpenDefaultDeviceQuietly() {
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  // Muting needs both descriptors: without a saved copy stderr could not be put back, so the
  // device then opens with stderr untouched.
  const bool muted = saved >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0;
  if (null >= 0) ::close(null);
  ALCdevice* device = alcOpenDevice(nullptr);
  if (muted) {
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
  }
  if (saved >= 0) ::close(saved);
  return device;
}

}  // namespace

struct OpenAlMixer::Impl {
  Context* ctx = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
  LPALCDEVICERESUMESOFT resumeDevice = nullptr;
  bool paused = false;
  double pendingSamples = 0;  // fractional samples carried between frames
  struct Mirror {
    ALuint source = 0;
    uint32_t playCount = 0;
    uint64_t seen = 0;  // the last Sync that found its AudioSource enabled
  };
  uint64_t syncs = 0;
  std::vector<float> block;                      // one frame's mix, kept between frames
  std::unordered_map<uint64_t, Mirror> mirrors;  // by the AudioSource's handle
  std::unordered_map<const AudioClip*, ALuint> buffers;

  // Sources go before buffers because OpenAL refuses to delete a buffer still attached to a
  // source. The context goes before the device it was made on.
  ~Impl() {
    if (context) {
      for (auto& [k, m] : mirrors) alDeleteSources(1, &m.source);
      for (auto& [k, b] : buffers) alDeleteBuffers(1, &b);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // Uploads a clip on first use and returns the same buffer afterwards, found by the clip's
  // address. A null or empty clip gives 0, which OpenAL takes as no buffer.
  ALuint Buffer(const AudioClip* clip) {
    if (!clip || clip->Samples().empty()) return 0;
    auto it = buffers.find(clip);
    if (it != buffers.end()) return it->second;
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
    buffers.emplace(clip, b);
    return b;
  }

  void Sync() {
    ++syncs;
    // The world's list of enabled sources, in attach order: sources are made in that order.
    for (AudioSource* s : ctx->world.Enabled<AudioSource>().items()) {
      const Handle h = s->GetHandle();
      // Index in the high half, generation in the low: index 3, generation 2 gives 0x300000002, so
      // handles that differ in either part get separate mirrors.
      const uint64_t key = uint64_t{h.index} << 32 | h.generation;
      auto [it, fresh] = mirrors.try_emplace(key);
      Mirror& m = it->second;
      m.seen = syncs;
      if (fresh) {
        alGenSources(1, &m.source);
        if (alGetError() != AL_NO_ERROR) {  // out of voices: this one stays silent
          // Erasing the entry makes the source fresh again at the next Sync, so it is retried each
          // frame until a voice is free.
          mirrors.erase(it);
          continue;
        }
        alSourcei(m.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m.source, AL_POSITION, 0, 0, 0);
      }
      alSourcef(m.source, AL_GAIN, s->mute ? 0.0f : std::fmax(0.0f, s->volume));
      // OpenAL takes no negative pitch, so a pitch of 0 or -1 is sent as 0.01.
      alSourcef(m.source, AL_PITCH, std::fmax(0.01f, s->pitch));
      alSourcei(m.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
      // A new mirror starts at 0, so a source that has already been played differs and gets its
      // buffer here. Several Plays between two Syncs become one restart. The stop comes first
      // because OpenAL rejects a buffer change on a playing source.
      if (m.playCount != s->playCount()) {
        m.playCount = s->playCount();
        alSourceStop(m.source);
        alSourcei(m.source, AL_BUFFER, static_cast<ALint>(Buffer(s->clip)));
        if (s->isPlaying()) alSourcePlay(m.source);
      } else if (!s->isPlaying()) {
        // The AudioSource decides when a sound ends; OpenAL may still be playing and has to be
        // stopped to match.
        ALint state = 0;
        alGetSourcei(m.source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) alSourceStop(m.source);
      }
    }
    // A mirror not stamped by this Sync belongs to an AudioSource no longer enabled. Only the
    // stored handle and OpenAL name are used, so the object itself may already be gone.
    for (auto it = mirrors.begin(); it != mirrors.end();)
      if (it->second.seen != syncs) {
        alSourceStop(it->second.source);
        alDeleteSources(1, &it->second.source);
        it = mirrors.erase(it);
      } else {
        ++it;
      }
  }
};

std::unique_ptr<OpenAlMixer> OpenAlMixer::Create(Context& ctx, Output output) {
  std::unique_ptr<OpenAlMixer> a(new OpenAlMixer());
  // Set before anything is opened, so a throw below unwinds through Impl's destructor, which
  // closes what was opened so far.
  a->impl_ = std::make_unique<Impl>();
  Impl& im = *a->impl_;
  im.ctx = &ctx;
  if (output == Output::Device) {
    // Read once, when the library first starts; a value the user set is kept.
    ::setenv("ALSOFT_LOGLEVEL", "0", 0);
    im.device = OpenDefaultDeviceQuietly();
    if (!im.device) {
      ctx.log.Warning("audio: no sound device opened; playing silent");
      return a;
    }
    im.context = alcCreateContext(im.device, nullptr);
    // The extension is optional: without it both pointers stay null and SetPaused works source by
    // source instead.
    if (alcIsExtensionPresent(im.device, "ALC_SOFT_pause_device")) {
      im.pauseDevice =
          reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(im.device, "alcDevicePauseSOFT"));
      im.resumeDevice =
          reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(im.device, "alcDeviceResumeSOFT"));
    }
  } else {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
      throw std::runtime_error("audio: OpenAL has no ALC_SOFT_loopback");
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    im.renderSamples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !im.renderSamples) throw std::runtime_error("audio: loopback functions missing");
    im.device = open(nullptr);
    if (!im.device) throw std::runtime_error("audio: the loopback device did not open");
    // Float output: OpenAL Soft dithers 16-bit output, which would put noise into silence.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                            ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT,
                            ALC_FLOAT_SOFT,
                            ALC_FREQUENCY,
                            kSampleRate,
                            0};
    im.context = alcCreateContext(im.device, attrs);
  }
  if (!im.context || !alcMakeContextCurrent(im.context)) {
    if (output == Output::Loopback) throw std::runtime_error("audio: no OpenAL context");
    ctx.log.Warning("audio: no OpenAL context; playing silent");
    if (im.context) alcDestroyContext(im.context);
    // Nulled so that Impl's destructor does not release the context and device a second time.
    im.context = nullptr;
    alcCloseDevice(im.device);
    im.device = nullptr;
  }
  return a;
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
OpenAlMixer::~OpenAlMixer() = default;

void OpenAlMixer::SetPaused(bool paused) {
  Impl& im = *impl_;
  if (!im.context || im.renderSamples || paused == im.paused) return;
  im.paused = paused;
  if (im.pauseDevice && im.resumeDevice) {
    (paused ? im.pauseDevice : im.resumeDevice)(im.device);
    return;
  }
  // Without the extension: hold the sources that play and start them again where they stopped.
  alcMakeContextCurrent(im.context);
  for (auto& [k, m] : im.mirrors) {
    ALint state = 0;
    alGetSourcei(m.source, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING)
      alSourcePause(m.source);
    else if (!paused && state == AL_PAUSED)
      alSourcePlay(m.source);
  }
}

void OpenAlMixer::Step(float dt) {
  Impl& im = *impl_;
  if (!im.context) return;
  alcMakeContextCurrent(im.context);
  im.Sync();
  if (!im.renderSamples) return;
  // Whole samples are rendered and the fraction waits. With dt 0.0167 a frame is worth 736.47
  // samples: the first two frames render 736 each, and the third, reaching 737.41, renders 737.
  im.pendingSamples += static_cast<double>(dt) * kSampleRate;
  const auto n = static_cast<ALCsizei>(std::floor(im.pendingSamples));
  if (n <= 0) return;
  im.pendingSamples -= n;
  std::vector<float>& block = im.block;
  // n counts stereo frames, so the block holds two floats for each.
  block.resize(static_cast<size_t>(n) * 2);
  im.renderSamples(im.device, block.data(), n);
  // Clamped before scaling, since louder mixes would not fit 16 bits: 0.5 becomes 16384, and 1.5
  // becomes 32767 like 1.0.
  if (capture_)
    for (float v : block)
      captured_.push_back(static_cast<int16_t>(std::lround(std::fmax(-1.0f, std::fmin(1.0f, v)) * 32767.0f)));
}

}  // namespace rebound
