// The entry point of rebound-gles.so: the GLES renderer behind OpenRenderer.
#include "engine/render/gles/GlesRenderer.h"

// Throws as GlesRenderer::Create does; the caller owns the result.
extern "C" rebound::Renderer* rebound_open_renderer(rebound::Context& ctx,
                                                    const rebound::RendererOptions& options) {
  return rebound::GlesRenderer::Create(ctx, options).release();
}
