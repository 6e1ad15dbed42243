/*
 * Makes GL textures from image assets and from strings the first time each is asked for, and hands
 * out the kept one after that. File decodes, flips and uploads an image; Text takes a face from
 * Font, lets FitText choose size and line breaks through Metrics, and uploads only the coverage.
 * Font opens its faces over bytes that FontBytes loads once per weight. OpenFonts must come before
 * text is asked for, ReleaseGl needs a current context, and BeginFrame and EndFrame share the
 * frame counter that tells which texts are stale.
 */
#include "engine/render/gles/Textures.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "engine/core/Context.h"
#include "engine/render/TextLayout.h"

namespace rebound::gles {
namespace {

// Asset paths (the build copies them into the generated assets), indexed by Label::bold.
constexpr const char* kFontPaths[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};

}  // namespace

void Textures::OpenFonts() {
  if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  ttfOpen_ = true;
}

// The map entries stay behind with names GL has freed, so nothing may be drawn from them until
// ForgetGl clears both maps.
void Textures::ReleaseGl() {
  for (auto& [k, t] : texts_) glDeleteTextures(1, &t.id);
  for (auto& [k, t] : files_)
    if (t.id) glDeleteTextures(1, &t.id);
}

void Textures::CloseFonts() {
  // Faces are closed before TTF_Quit, which tears down the library they belong to.
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
  if (ttfOpen_) TTF_Quit();
  ttfOpen_ = false;
}

const Texture* Textures::File(const std::string& path) {
  auto it = files_.find(path);
  if (it == files_.end()) {
    Texture t;
    std::optional<std::string> bytes;
    std::string why = "not found";
    try {
      bytes = ctx_.resources.LoadBytes(path);
    } catch (const std::exception& e) {
      why = e.what();
    }
    int n = 0;
    stbi_uc* px = bytes ? stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &t.w, &t.h, &n, 4)
                        : nullptr;
    if (bytes && !px) why = stbi_failure_reason();
    if (px) {
      glGenTextures(1, &t.id);
      glBindTexture(GL_TEXTURE_2D, t.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Image rows are top-down; flip so that v = 0 is the bottom, as the meshes' uvs expect.
      std::vector<stbi_uc> flipped(static_cast<size_t>(t.w) * t.h * 4);
      // With t.h = 3, row 0 of the result is the image's row 2, and row 2 is its row 0.
      for (int y = 0; y < t.h; ++y)
        std::copy_n(px + static_cast<size_t>(t.h - 1 - y) * t.w * 4, t.w * 4,
                    flipped.data() + static_cast<size_t>(y) * t.w * 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      stbi_image_free(px);
    } else {
      ctx_.log.Error("texture " + path + ": " + why);
    }
    // A failure is stored too, with id 0, so a bad path is neither loaded nor logged again until
    // ForgetGl empties the map.
    it = files_.emplace(path, t).first;
  }
  return it->second.id ? &it->second : nullptr;
}

const std::string* Textures::FontBytes(bool bold) {
  FontFile& file = fontFiles_[bold ? 1 : 0];
  if (!file.tried) {
    file.tried = true;
    std::string why = "not found in the assets";
    try {
      file.bytes = ctx_.resources.LoadBytes(kFontPaths[bold ? 1 : 0]);
    } catch (const std::exception& e) {
      why = e.what();
    }
    if (!file.bytes) ctx_.log.Error(std::string("font ") + kFontPaths[bold ? 1 : 0] + ": " + why);
  }
  return file.bytes && !file.broken ? &*file.bytes : nullptr;
}

TextMetrics Textures::Metrics(bool bold, int px) {
  TextMetrics m;
  TTF_Font* font = Font(bold, px);
  m.width = [font](std::string_view line) {
    int w = 0, h = 0;
    if (!font || line.empty() || TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w);
  };
  m.lineHeight = font ? static_cast<float>(TTF_FontLineSkip(font)) : 0;
  m.height = font ? static_cast<float>(TTF_FontHeight(font)) : 0;
  return m;
}

// Null when the weight's file is missing or not a font: its labels then draw nothing.
TTF_Font* Textures::Font(bool bold, int px) {
  auto key = std::make_pair(bold, px);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = nullptr;
  if (const std::string* bytes = FontBytes(bold)) {
    // The memory is read in place, not copied, so file.bytes must neither change nor go away while
    // a face is open.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;  // 1: the face closes rw
    if (!f) {
      ctx_.log.Error(std::string("font ") + kFontPaths[bold ? 1 : 0] + ": " + TTF_GetError());
      fontFiles_[bold ? 1 : 0].broken = true;  // faces of other sizes may still read the bytes
    }
  }
  // A null face is kept as well, so a size that failed is not tried again.
  fonts_.emplace(key, f);
  return f;
}

const Texture* Textures::Text(const std::string& text, int px, bool bold, Label::Align align, TextBox box) {
  if (text.empty() || px <= 0) return nullptr;
  // Built from the size and box asked for, not the fitted ones, so a hit skips the fitting. The
  // separator keeps text and size apart: without it "Score 1" at 24 and "Score 12" at 4 would both
  // start "Score 124".
  const std::string key = text + '\x1f' + std::to_string(px) + (bold ? "b" : "r") + std::to_string(box.w) +
                          'x' + std::to_string(box.h) + (box.wrap ? "w" : "n") +
                          static_cast<char>('0' + static_cast<int>(align));
  if (auto it = texts_.find(key); it != texts_.end()) {
    it->second.lastUsed = frame_;
    return &it->second;
  }
  TTF_Font* font = Font(bold, px);
  if (!font) return nullptr;
  std::string lines = text;
  if (box.w > 0 || box.h > 0) {
    const TextSetting set = FitText(text, static_cast<float>(box.w), static_cast<float>(box.h), px, box.wrap,
                                    [&](int size) { return Metrics(bold, size); });
    // If the fitted size has no face, the first face and the unfitted text are used together.
    if (TTF_Font* fitted = Font(bold, set.px)) {
      font = fitted;
      lines.clear();
      for (size_t i = 0; i < set.lines.size(); ++i) lines += (i ? "\n" : "") + set.lines[i];
    }
  }
  if (lines.empty()) return nullptr;
  // Alignment is state of the face, which labels of the same weight and size share, so it is set
  // before each render.
  TTF_SetFontWrappedAlign(font, align == Label::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == Label::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  // Wrapped at the lines' own breaks only: where they break is the layout's to say.
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, lines.c_str(), white, 0);
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) return nullptr;
  Texture t;
  t.w = argb->w;
  t.h = argb->h;
  std::vector<uint8_t> alpha(static_cast<size_t>(t.w) * t.h);
  const auto* bytes = static_cast<const uint8_t*>(argb->pixels);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      const uint32_t pixel =
          *reinterpret_cast<const uint32_t*>(bytes + static_cast<size_t>(y) * argb->pitch + x * 4);
      // ARGB8888 holds alpha in the top byte: 0x80FFFFFF gives 0x80. The colour is dropped here
      // and supplied when the quad is drawn.
      alpha[static_cast<size_t>(y) * t.w + x] = static_cast<uint8_t>(pixel >> 24);
    }
  SDL_FreeSurface(argb);
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Rows are packed one byte per pixel. At GL's default alignment of 4, a 5-pixel row would be
  // read as 8 bytes and the text would shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.w, t.h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.lastUsed = frame_;
  return &texts_.emplace(key, t).first->second;
}

void Textures::EndFrame() {
  // Text no longer shown (old scores) is dropped after a couple of seconds.
  for (auto it = texts_.begin(); it != texts_.end();)
    if (frame_ - it->second.lastUsed > 120) {
      glDeleteTextures(1, &it->second.id);
      it = texts_.erase(it);
    } else {
      ++it;
    }
}

}  // namespace rebound::gles
