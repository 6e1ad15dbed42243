// The entry point of librebound-gles.so: the GLES renderer behind OpenRenderer.
#include "engine/render/gles/GlesRenderer.h"

// Throws as GlesRenderer::Create does; the caller owns the result.
extern "C" rebound::Renderer* rebound_open_renderer(rebound::Context& ctx,
                                                    const rebound::RendererOptions& options) {
  return rebound::GlesRenderer::Create(ctx, options).release();
}

// The same entry for a program that links this part in (engine/platform/Module.h).
extern "C" void* const rebound_linked_renderer = reinterpret_cast<void*>(&rebound_open_renderer);
