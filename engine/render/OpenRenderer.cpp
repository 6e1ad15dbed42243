/*
 * Looks up the module's entry point by name and hands the renderer it returns to a unique_ptr.
 */
#include "engine/platform/Module.h"
#include "engine/render/Renderer.h"

namespace rebound {

std::unique_ptr<Renderer> OpenRenderer(Context& ctx, const RendererOptions& options) {
  using Open = Renderer* (*)(Context&, const RendererOptions&);
  const auto open = reinterpret_cast<Open>(ModuleEntry("librebound-gles.so", "rebound_open_renderer"));
  return std::unique_ptr<Renderer>(open(ctx, options));
}

}  // namespace rebound
