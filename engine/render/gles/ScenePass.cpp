// The scene pass: sorting the draws, then drawing them with as few state changes as the run of
// draws allows.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gles/Matrices.h"
#include "engine/render/gles/Passes.h"

namespace rebound::gles {
namespace {

// What the pass last set, so that a run of like draws changes nothing between them; -1 and 0
// stand for "not set yet" at the start of each pass.
struct MeshState {
  int program = -1, cull = -1;
  int blend = -1;
  GLuint texture = 0, vao = 0;
};

// The level of detail of a sphere drawn by `model`, by its largest radius on screen (its widest
// axis for a stretched one). In perspective the outline is wider than the middle's distance says:
// the sphere's angular radius is asin(r / d), and away from the axis the picture stretches by up to
// 1 / cos^2 of the angle off it. A sphere reaching the camera's plane gets the finest.
int SphereLevelOf(const Mat4& model, const Mat4& view, bool perspective, float pixelsPerUnit) {
  float widest = 0;
  for (int col = 0; col < 3; ++col)
    widest = std::max(widest, model.at(0, col) * model.at(0, col) + model.at(1, col) * model.at(1, col) +
                                  model.at(2, col) * model.at(2, col));
  const float r = 0.5f * std::sqrt(widest);
  if (!perspective) return SphereLevelFor(pixelsPerUnit * r);
  float at[3];
  for (int row = 0; row < 3; ++row)
    at[row] = view.at(row, 0) * model.at(0, 3) + view.at(row, 1) * model.at(1, 3) +
              view.at(row, 2) * model.at(2, 3) + view.at(row, 3);
  const float z = at[2], d2 = at[0] * at[0] + at[1] * at[1] + z * z;
  if (z <= r) return 0;
  return SphereLevelFor(pixelsPerUnit * r / std::sqrt(d2 - r * r) * d2 / (z * z));
}

}  // namespace

void ScenePass::Draw(Context& ctx, const Programs& programs, const Meshes& meshes, Textures& textures,
                     float pixelsHigh, const std::vector<int>& uiQueues,
                     const std::function<void(int)>& drawUi) {
  const Camera* cam = Camera::main(ctx.world);
  const Color bg = cam ? cam->background : Color{0.05f, 0.05f, 0.1f, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  triangles_ = 0;
  size_t nextUi = 0;
  // The UI trees due before a draw of `queue`. The UI pass leaves its own program, blending and
  // vertex array behind, so everything the run of draws kept is set again after it.
  auto uiBefore = [&](int queue, MeshState& state) {
    if (nextUi >= uiQueues.size() || uiQueues[nextUi] > queue) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    for (; nextUi < uiQueues.size() && uiQueues[nextUi] <= queue; ++nextUi) drawUi(uiQueues[nextUi]);
    glEnable(GL_DEPTH_TEST);
    state = MeshState{};
  };
  if (!cam) {
    MeshState none;
    uiBefore(std::numeric_limits<int>::max(), none);
    glDisable(GL_DEPTH_TEST);
    return;
  }
  const GameObject* camGo = cam->gameObject();
  const Mat4 view = ViewMatrix(camGo);
  const Mat4 projection = ProjectionMatrix(*cam, static_cast<float>(kCanvasWidth) / kCanvasHeight);
  const Mat4 viewProj = projection * view;
  // Screen pixels per unit: of the tangent of the angle off the axis in perspective, of length
  // orthographically.
  const float pixelsPerUnit = projection.at(1, 1) * pixelsHigh / 2;
  const bool perspective = projection.at(3, 2) != 0;

  items_.clear();
  static const Material kDefault{};
  for (GameObject* root : ctx.world.RootObjects()) {
    found_.clear();
    root->GetComponentsInChildren(found_, false);
    for (const MeshRenderer* r : found_) {
      if (!r->isActiveAndEnabled() || r->mesh == MeshKind::None) continue;
      const Material* m = r->sharedMaterial() ? r->sharedMaterial() : &kDefault;
      const Vec3 p = r->gameObject()->position();
      const float depth = view.at(2, 0) * p.x + view.at(2, 1) * p.y + view.at(2, 2) * p.z + view.at(2, 3);
      const bool blend = m->transparent || m->color.a < 0.999f || m->renderQueue >= 2500;
      items_.push_back({r, m, m->renderQueue, depth, blend});
    }
  }
  // Queue order; within a blended queue, far to near.
  std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.blend && b.blend) return a.depth > b.depth;
    return false;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const Vec3 cp = camGo->position();
  bool cameraSet[4] = {false, false, false, false};
  MeshState state;
  for (const Item& it : items_) {
    uiBefore(it.queue, state);
    const Texture* tex = it.m->texture.empty() ? nullptr : textures.File(it.m->texture);
    const int which = Programs::MeshIndex(tex != nullptr, !it.m->unlit);
    const MeshProgram& program = programs.mesh(which);
    if (which != state.program) {
      glUseProgram(program.id);
      state.program = which;
      if (!cameraSet[which]) {
        cameraSet[which] = true;
        glUniformMatrix4fv(program.uViewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(program.uCamPos, cp.x, cp.y, cp.z);
      }
    }
    const Mat4 model = ModelMatrix(it.r->gameObject());
    glUniformMatrix4fv(program.uModel, 1, GL_FALSE, model.m);
    glUniform4f(program.uColor, it.m->color.r, it.m->color.g, it.m->color.b, it.m->color.a);
    if (tex && tex->id != state.texture) {
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, state.texture = tex->id);
    }
    if (it.blend != state.blend) {
      state.blend = it.blend;
      if (it.blend) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      }
    }
    // The far side of a closed opaque mesh is always behind its near side: culling it halves the
    // triangles the rasteriser sets up. Blended meshes show their far side through the near one,
    // and a quad is seen from both sides. A mirroring scale turns the winding over.
    const MeshKind kind = it.r->mesh;
    const bool closed = kind != MeshKind::Quad;
    const int cull = !closed || it.blend ? 0 : Determinant3(model) < 0 ? 2 : 1;
    if (cull != state.cull) {
      if (cull == 0) glDisable(GL_CULL_FACE);
      if (state.cull <= 0 && cull != 0) glEnable(GL_CULL_FACE);
      if (cull != 0) glFrontFace(cull == 1 ? GL_CCW : GL_CW);
      state.cull = cull;
    }
    // A blended sphere shows its far side through the near one, drawn in the mesh's ring order:
    // with fewer rings that order shows as bands across it, so only opaque ones take a coarser
    // level.
    const Mesh& mesh = kind == MeshKind::Sphere && cull != 0
                           ? meshes.sphere(SphereLevelOf(model, view, perspective, pixelsPerUnit))
                           : meshes.of(kind);
    triangles_ += static_cast<uint64_t>(mesh.count / 3);
    if (mesh.vao != state.vao) glBindVertexArray(state.vao = mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr);
  }
  uiBefore(std::numeric_limits<int>::max(), state);
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

}  // namespace rebound::gles
