// The entry point of rebound-openal.so: the OpenAL Soft mixer behind OpenMixer.
#include "engine/audio/openal/OpenAlMixer.h"

// Throws as OpenAlMixer::Create does; the caller owns the result.
extern "C" rebound::Mixer* rebound_open_mixer(rebound::Context& ctx, rebound::Mixer::Output output) {
  return rebound::OpenAlMixer::Create(ctx, output).release();
}
