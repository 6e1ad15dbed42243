// The entry point of rebound-openal.so: the OpenAL Soft mixer behind the app's Mixer.
#include "engine/audio/Mixer.h"
#include "engine/audio/OpenAlAudio.h"

namespace rebound {
namespace {

static_assert(Mixer::kSampleRate == OpenAlAudio::kSampleRate);

class OpenAlMixer : public Mixer {
 public:
  explicit OpenAlMixer(std::unique_ptr<OpenAlAudio> a) : a_(std::move(a)) {}
  void Step(float dt) override { a_->Step(dt); }
  void SetPaused(bool paused) override { a_->SetPaused(paused); }
  void SetCapture(bool on) override { a_->SetCapture(on); }
  const std::vector<int16_t>& captured() const override { return a_->captured(); }

 private:
  std::unique_ptr<OpenAlAudio> a_;
};

}  // namespace
}  // namespace rebound

// Throws as OpenAlAudio::Create does; the caller owns the result.
extern "C" rebound::Mixer* rebound_open_mixer(rebound::Context& ctx, rebound::Mixer::Output output) {
  const auto out = output == rebound::Mixer::Output::Device ? rebound::OpenAlAudio::Output::Device
                                                            : rebound::OpenAlAudio::Output::Loopback;
  return new rebound::OpenAlMixer(rebound::OpenAlAudio::Create(ctx, out));
}
