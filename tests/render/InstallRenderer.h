// The GLES renderer given to a test's context: on the offscreen canvas unless the test asks for a
// window.
#pragma once
#include "engine/core/Context.h"
#include "engine/render/gles/GlesRenderer.h"

namespace rebound::testing {

inline RendererOptions Offscreen() {
  RendererOptions o;
  o.offscreen = true;
  return o;
}

// Makes the renderer, hands it to the context and returns it (the context owns it).
inline GlesRenderer* InstallRenderer(Context& ctx, const RendererOptions& options = Offscreen()) {
  auto made = GlesRenderer::Create(ctx, options);
  GlesRenderer* renderer = made.get();
  ctx.renderer = std::move(made);
  return renderer;
}

}  // namespace rebound::testing
