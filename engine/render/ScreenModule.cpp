// The entry point of rebound-gles.so: the GLES renderer behind the app's Screen.
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"

namespace rebound {
namespace {

class GlesScreen : public Screen {
 public:
  explicit GlesScreen(std::unique_ptr<GlesRenderer> r) : r_(std::move(r)) {}
  void Draw() override { r_->Draw(); }
  void SetDrawEachFrame(bool on) override { r_->SetDrawEachFrame(on); }
  void Render() override { r_->Render(); }
  Image ReadFrame() const override { return r_->ReadFrame(); }
  void SaveScreenshot(const std::string& path) const override { r_->SaveScreenshot(path); }
  InputSource& windowInput() override { return r_->windowInput(); }

 private:
  std::unique_ptr<GlesRenderer> r_;
};

}  // namespace
}  // namespace rebound

// Throws as GlesRenderer::Create does; the caller owns the result.
extern "C" rebound::Screen* rebound_open_screen(rebound::Context& ctx,
                                                const rebound::RendererOptions& options) {
  return new rebound::GlesScreen(rebound::GlesRenderer::Create(ctx, options));
}
