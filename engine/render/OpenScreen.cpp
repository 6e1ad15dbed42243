/*
 * Opens the app's screen through the module's entry point.
 */
#include "engine/platform/Module.h"
#include "engine/render/Screen.h"

namespace rebound {

std::unique_ptr<Screen> OpenScreen(Context& ctx, const RendererOptions& options) {
  using Open = Screen* (*)(Context&, const RendererOptions&);
  // The cast is unchecked, so Open must match rebound_open_screen's signature.
  const auto open = reinterpret_cast<Open>(ModuleEntry("rebound-gles.so", "rebound_open_screen"));
  return std::unique_ptr<Screen>(open(ctx, options));
}

}  // namespace rebound
