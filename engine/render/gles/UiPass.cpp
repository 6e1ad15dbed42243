// The UI pass: each node's sprite, then its label, in the order CollectUi gives (drawn over what
// came before), a layer at a time: the trees drawn within the scene at their queues, then those
// over it; a held control and what it holds are drawn darker (kHeldShade). Its quads are the ones
// the hold's notice draws with too.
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

// A text texture is made at screen resolution; placed in canvas units it is px / pixel big. A
// label's text is set to fit its box, and clipping keeps what could not be set inside it anyway.
void UiQuads::Text(const Texture* t, const UiRect& r, Label::Align align, Color c, bool clip) {
  const float w = t->w / pixel_, h = t->h / pixel_;
  float x = r.x + (r.w - w) / 2;
  if (align == Label::Align::Left)
    x = r.x;
  else if (align == Label::Align::Right)
    x = r.x + r.w - w;
  x = std::round(x * pixel_) / pixel_;
  const float y = std::round((r.y + (r.h - h) / 2) * pixel_) / pixel_;
  float x0 = x, y0 = y, x1 = x + w, y1 = y + h;
  if (clip) {
    x0 = std::max(x0, r.x), y0 = std::max(y0, r.y);
    x1 = std::min(x1, r.x + r.w), y1 = std::min(y1, r.y + r.h);
    if (x1 <= x0 || y1 <= y0) return;
  }
  const float uv[4] = {(x0 - x) / w, (y0 - y) / h, (x1 - x0) / w, (y1 - y0) / h};
  glBindTexture(GL_TEXTURE_2D, t->id);
  Quad(x0, y0, x1 - x0, y1 - y0, c, kUiMask, 0, uv);
}

void UiPass::Collect(Context& ctx) {
  CollectUi(ctx, nodes_);
  sceneQueues_.clear();
  for (const UiNode& n : nodes_)
    if (n.sceneQueue != 0) sceneQueues_.push_back(n.sceneQueue);
  std::sort(sceneQueues_.begin(), sceneQueues_.end());
  sceneQueues_.erase(std::unique(sceneQueues_.begin(), sceneQueues_.end()), sceneQueues_.end());
}

void UiPass::Draw(const Programs& programs, const Meshes& meshes, Textures& textures, float pixel,
                  int sceneQueue) {
  if (std::none_of(nodes_.begin(), nodes_.end(), [&](const UiNode& n) { return n.sceneQueue == sceneQueue; }))
    return;
  UiQuads quads(programs, meshes, pixel);
  static constexpr float kBottomUpTexture[4] = {0, 1, 1, -1};  // uploaded bottom-up, drawn top-down
  const auto shade = [](Color c, bool held) {
    return held ? Color{c.r * kHeldShade, c.g * kHeldShade, c.b * kHeldShade, c.a} : c;
  };
  for (const UiNode& n : nodes_) {
    if (n.sceneQueue != sceneQueue) continue;
    const UiRect& r = n.rect;
    if (const Sprite* s = n.go->GetComponent<Sprite>(); s && s->isActiveAndEnabled()) {
      const Color color = shade(s->color, n.held);
      const float radius = s->shape == Sprite::Shape::Circle    ? std::min(r.w, r.h) / 2
                           : s->shape == Sprite::Shape::Rounded ? s->cornerRadius
                                                                : 0;
      if (!s->glyph.empty()) {
        const float size = s->glyphSize > 0 ? s->glyphSize : std::min(r.w, r.h) * 0.8f;
        if (const Texture* t = textures.Text(s->glyph, static_cast<int>(std::lround(size * pixel)), true,
                                             Label::Align::Center))
          quads.Text(t, r, Label::Align::Center, color);
      } else if (const Texture* t = s->texture.empty() ? nullptr : textures.File(s->texture)) {
        glBindTexture(GL_TEXTURE_2D, t->id);
        quads.Quad(r.x, r.y, r.w, r.h, color, kUiShapeTexture, radius, kBottomUpTexture);
      } else {
        quads.Quad(r.x, r.y, r.w, r.h, color, kUiShape, radius, nullptr);
      }
    }
    if (const Label* l = n.go->GetComponent<Label>(); l && l->isActiveAndEnabled() && !l->text.empty()) {
      const int px = static_cast<int>(std::lround(l->fontSize * pixel));
      const TextBox box{static_cast<int>(r.w * pixel), static_cast<int>(r.h * pixel), l->wrap};
      if (const Texture* t = textures.Text(l->text, px, l->bold, l->alignment, box))
        quads.Text(t, r, l->alignment, shade(l->color, n.held), true);
    }
  }
}

}  // namespace rebound::gles
