// The UI pass: each node's sprite, then its label, in the order CollectUi gives (drawn over what
// came before), through the quads the hold's notice draws with too.
#include <algorithm>
#include <cmath>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/render/gles/Passes.h"

namespace rebound::gles {

UiQuads::UiQuads(const Programs& programs, const Meshes& meshes, float pixel)
    : programs_(programs), pixel_(pixel) {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(meshes.uiQuad());
  glActiveTexture(GL_TEXTURE0);
}

UiQuads::~UiQuads() {
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

void UiQuads::Quad(float x, float y, float w, float h, Color c, UiMode mode, float radius, const float* uv) {
  if (c.a <= 0) return;  // every pixel would be discarded
  const UiProgram& p = programs_.ui(mode);
  if (mode != current_) {
    glUseProgram(p.id);
    current_ = mode;
    if (!pixelSet_[mode]) {
      pixelSet_[mode] = true;
      glUniform1f(p.uPixel, pixel_);
    }
  }
  glUniform4f(p.uRect, x, y, w, h);
  if (uv) glUniform4f(p.uUV, uv[0], uv[1], uv[2], uv[3]);
  glUniform4f(p.uColor, c.r, c.g, c.b, c.a);
  glUniform2f(p.uSize, w, h);
  glUniform1f(p.uRadius, std::min(radius, std::min(w, h) / 2));
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

void UiQuads::Text(const Texture* t, const UiRect& r, Label::Align align, Color c) {
  static constexpr float kWholeTexture[4] = {0, 0, 1, 1};
  // A text texture is made at screen resolution; placed in canvas units it is px / pixel big.
  const float w = t->w / pixel_, h = t->h / pixel_;
  float x = r.x + (r.w - w) / 2;
  if (align == Label::Align::Left)
    x = r.x;
  else if (align == Label::Align::Right)
    x = r.x + r.w - w;
  const float y = r.y + (r.h - h) / 2;
  glBindTexture(GL_TEXTURE_2D, t->id);
  Quad(std::round(x * pixel_) / pixel_, std::round(y * pixel_) / pixel_, w, h, c, kUiMask, 0, kWholeTexture);
}

void UiPass::Draw(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures,
                  float pixel) {
  CollectUi(ctx, nodes_);
  if (nodes_.empty()) return;
  UiQuads quads(programs, meshes, pixel);
  static constexpr float kBottomUpTexture[4] = {0, 1, 1, -1};  // uploaded bottom-up, drawn top-down
  for (const UiNode& n : nodes_) {
    const UiRect& r = n.rect;
    if (const Sprite* s = n.go->GetComponent<Sprite>(); s && s->isActiveAndEnabled()) {
      const float radius = s->shape == Sprite::Shape::Circle    ? std::min(r.w, r.h) / 2
                           : s->shape == Sprite::Shape::Rounded ? s->cornerRadius
                                                                : 0;
      if (!s->glyph.empty()) {
        const float size = s->glyphSize > 0 ? s->glyphSize : std::min(r.w, r.h) * 0.8f;
        if (const Texture* t = textures.Text(s->glyph, static_cast<int>(std::lround(size * pixel)), true, 0,
                                             Label::Align::Center))
          quads.Text(t, r, Label::Align::Center, s->color);
      } else if (const Texture* t = s->texture.empty() ? nullptr : textures.File(s->texture)) {
        glBindTexture(GL_TEXTURE_2D, t->id);
        quads.Quad(r.x, r.y, r.w, r.h, s->color, kUiShapeTexture, radius, kBottomUpTexture);
      } else {
        quads.Quad(r.x, r.y, r.w, r.h, s->color, kUiShape, radius, nullptr);
      }
    }
    if (const Label* l = n.go->GetComponent<Label>(); l && l->isActiveAndEnabled() && !l->text.empty()) {
      const int px = static_cast<int>(std::lround(l->fontSize * pixel));
      const int wrap = l->wrap ? static_cast<int>(r.w * pixel) : 0;
      if (const Texture* t = textures.Text(l->text, px, l->bold, wrap, l->alignment))
        quads.Text(t, r, l->alignment, l->color);
    }
  }
}

}  // namespace rebound::gles
