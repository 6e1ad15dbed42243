// Textures: PNG files by asset path, and text and glyphs rendered through SDL2_ttf in DejaVu Sans
// (loaded from the assets; a weight whose file is missing or not a font draws nothing). Files
// are kept for the renderer's life, a miss included; a text no longer drawn (an old score) is
// dropped a couple of seconds after its last frame. A label's text is set to fit its box as
// engine/render/TextLayout.h says, measured with the font it is drawn in.
#pragma once
#include <GLES3/gl3.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/render/TextLayout.h"
#include "engine/ui/Widgets.h"

namespace rebound {
class Context;
}  // namespace rebound

namespace rebound::gles {

struct Texture {
  GLuint id = 0;
  int w = 0, h = 0;
  uint64_t lastUsed = 0;
};

// The box a label's text is set in, in screen pixels: 0 is no limit that way.
struct TextBox {
  int w = 0, h = 0;
  bool wrap = false;  // wrapped at w, else a line for each of the text's own
};

class Textures {
 public:
  explicit Textures(Context& ctx) : ctx_(ctx) {}
  // Throws std::runtime_error when the font library does not start.
  void OpenFonts();
  // The GL side, while the context is still current; CloseFonts the font library's.
  void ReleaseGl();
  // The GL side is gone with a lost context: every texture is made again when next drawn.
  void ForgetGl() {
    files_.clear();
    texts_.clear();
  }
  void CloseFonts();

  // Null when the file is missing or not an image (logged once). RGBA, rows bottom-up, mipmapped.
  const Texture* File(const std::string& path);
  // An alpha mask (GL_R8) of the text at px pixels, or smaller to fit `box`; null for no text or
  // no font.
  const Texture* Text(const std::string& text, int px, bool bold, Label::Align align, TextBox box = {});
  // Around each frame's passes: counts the frame; drops the texts not drawn for a while.
  void BeginFrame() { ++frame_; }
  void EndFrame();

 private:
  TTF_Font* Font(bool bold, int px);
  TextMetrics Metrics(bool bold, int px);
  const std::string* FontBytes(bool bold);

  Context& ctx_;
  bool ttfOpen_ = false;
  std::map<std::pair<bool, int>, TTF_Font*> fonts_;
  // A face reads its file's bytes for as long as it is open: they live here, every size of a
  // weight shares them, and they outlive the faces (closed in CloseFonts).
  struct FontFile {
    bool tried = false;
    std::optional<std::string> bytes;  // nullopt: missing or unreadable, already logged
    bool broken = false;               // not a font: logged once, never opened again
  };
  FontFile fontFiles_[2];
  std::unordered_map<std::string, Texture> files_;  // by asset path; id 0 marks a miss
  std::unordered_map<std::string, Texture> texts_;
  uint64_t frame_ = 0;
};

}  // namespace rebound::gles
