// The entry point of librebound-openal.so: the OpenAL Soft mixer behind OpenMixer.
#include "engine/audio/openal/OpenAlMixer.h"

// Throws as OpenAlMixer::Create does; the caller owns the result.
extern "C" rebound::Mixer* rebound_open_mixer(rebound::Context& ctx, rebound::Mixer::Output output) {
  return rebound::OpenAlMixer::Create(ctx, output).release();
}

// The same entry for a program that links this part in (engine/platform/Module.h).
extern "C" void* const rebound_linked_mixer = reinterpret_cast<void*>(&rebound_open_mixer);
