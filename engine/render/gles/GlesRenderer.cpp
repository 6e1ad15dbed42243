// GLES renderer over SDL2. Sections:
//   1. small matrix helpers
//   2. built-in meshes
//   3. shaders
//   4. textures (PNG files, text and glyphs through SDL2_ttf)
//   5. window, context and framebuffer
//   6. the frame: scene pass, UI pass, present
//   7. read-back and PNG output
//   8. window input
#include "engine/render/gles/GlesRenderer.h"

#include <GLES3/gl3.h>
#include <SDL.h>
#include <SDL_ttf.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "engine/core/Context.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Files.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/gles/WindowIcon.h"
#include "engine/ui/Pointer.h"
#include "engine/ui/Widgets.h"

namespace rebound {
namespace {

// Asset paths (the build copies them into the generated assets), indexed by Label::bold.
constexpr const char* kFontPaths[2] = {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans-Bold.ttf"};

// ---- 1. matrices (column-major, as GL reads them) ----
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(i, k) * o.at(k, j);
        r.at(i, j) = s;
      }
    return r;
  }
};

Mat4 ModelMatrix(const GameObject* go) {
  const Mat3 r = go->rotation();
  const Vec3 s = go->lossyScale();
  const Vec3 p = go->position();
  const float sc[3] = {s.x, s.y, s.z};
  Mat4 out;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out.at(row, col) = r.m[row][col] * sc[col];
  out.at(0, 3) = p.x;
  out.at(1, 3) = p.y;
  out.at(2, 3) = p.z;
  return out;
}

float Determinant3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

// World to camera space; the camera looks along its +z with +y up.
Mat4 ViewMatrix(const GameObject* cam) {
  const Mat3 r = cam->rotation();
  const Vec3 p = cam->position();
  Mat4 v;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) v.at(row, col) = r.m[col][row];
  const float pv[3] = {p.x, p.y, p.z};
  for (int row = 0; row < 3; ++row) {
    float s = 0;
    for (int k = 0; k < 3; ++k) s += r.m[k][row] * pv[k];
    v.at(row, 3) = -s;
  }
  return v;
}

Mat4 ProjectionMatrix(const Camera& c, float aspect) {
  Mat4 p;
  const float n = c.nearClip, f = c.farClip;
  if (c.orthographic) {
    p.at(0, 0) = 1 / (c.orthographicSize * aspect);
    p.at(1, 1) = 1 / c.orthographicSize;
    p.at(2, 2) = 2 / (f - n);
    p.at(2, 3) = -(f + n) / (f - n);
  } else {
    const float t = 1 / std::tan(c.fieldOfView * 3.14159265f / 360);
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    p.at(2, 2) = (f + n) / (f - n);
    p.at(2, 3) = -2 * f * n / (f - n);
    p.at(3, 2) = 1;
    p.at(3, 3) = 0;
  }
  return p;
}

// ---- 2. meshes: position, normal, uv ----
// Every closed mesh winds its triangles alike (counter-clockwise on screen seen from outside, as
// the box's faces come out), so that the scene pass can cull their far side.
struct Vertex {
  float px, py, pz, nx, ny, nz, u, v;
};

struct Mesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

void AddQuadFace(std::vector<Vertex>& v, std::vector<uint16_t>& idx, Vec3 c, Vec3 u, Vec3 w, Vec3 n) {
  const auto base = static_cast<uint16_t>(v.size());
  const Vec3 corners[4] = {c - u - w, c + u - w, c + u + w, c - u + w};
  const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int i = 0; i < 4; ++i)
    v.push_back({corners[i].x, corners[i].y, corners[i].z, n.x, n.y, n.z, uvs[i][0], uvs[i][1]});
  for (uint16_t k : {0, 1, 2, 0, 2, 3}) idx.push_back(static_cast<uint16_t>(base + k));
}

void BuildBox(std::vector<Vertex>& v, std::vector<uint16_t>& i) {
  const float h = 0.5f;
  AddQuadFace(v, i, {0, 0, -h}, {h, 0, 0}, {0, h, 0}, {0, 0, -1});
  AddQuadFace(v, i, {0, 0, h}, {-h, 0, 0}, {0, h, 0}, {0, 0, 1});
  AddQuadFace(v, i, {h, 0, 0}, {0, 0, h}, {0, h, 0}, {1, 0, 0});
  AddQuadFace(v, i, {-h, 0, 0}, {0, 0, -h}, {0, h, 0}, {-1, 0, 0});
  AddQuadFace(v, i, {0, h, 0}, {h, 0, 0}, {0, 0, h}, {0, 1, 0});
  AddQuadFace(v, i, {0, -h, 0}, {h, 0, 0}, {0, 0, -h}, {0, -1, 0});
}

void BuildSphere(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int rings = 16, segs = 24;
  for (int r = 0; r <= rings; ++r) {
    const float phi = 3.14159265f * r / rings;
    for (int s = 0; s <= segs; ++s) {
      const float th = 2 * 3.14159265f * s / segs;
      const float x = std::sin(phi) * std::cos(th), y = std::cos(phi), z = std::sin(phi) * std::sin(th);
      v.push_back({x * 0.5f, y * 0.5f, z * 0.5f, x, y, z, static_cast<float>(s) / segs,
                   1 - static_cast<float>(r) / rings});
    }
  }
  // Each cell is two triangles; at the poles one of them has two corners on the pole and no area,
  // and is left out (it would still cost the rasteriser its set-up).
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      const auto a = static_cast<uint16_t>(r * (segs + 1) + s), b = static_cast<uint16_t>(a + segs + 1);
      if (r != 0)
        for (uint16_t k : {a, b, static_cast<uint16_t>(a + 1)}) idx.push_back(k);
      if (r != rings - 1)
        for (uint16_t k : {static_cast<uint16_t>(a + 1), b, static_cast<uint16_t>(b + 1)}) idx.push_back(k);
    }
}

void BuildCylinder(std::vector<Vertex>& v, std::vector<uint16_t>& idx) {
  const int segs = 24;
  for (int s = 0; s <= segs; ++s) {  // side
    const float th = 2 * 3.14159265f * s / segs, x = std::cos(th), z = std::sin(th);
    v.push_back({x * 0.5f, -1, z * 0.5f, x, 0, z, static_cast<float>(s) / segs, 0});
    v.push_back({x * 0.5f, 1, z * 0.5f, x, 0, z, static_cast<float>(s) / segs, 1});
  }
  for (int s = 0; s < segs; ++s) {
    const auto a = static_cast<uint16_t>(2 * s);
    for (int k : {0, 2, 1, 2, 3, 1}) idx.push_back(static_cast<uint16_t>(a + k));
  }
  for (float y : {-1.0f, 1.0f}) {  // caps
    const auto centre = static_cast<uint16_t>(v.size());
    v.push_back({0, y, 0, 0, y, 0, 0.5f, 0.5f});
    for (int s = 0; s <= segs; ++s) {
      const float th = 2 * 3.14159265f * s / segs, x = std::cos(th), z = std::sin(th);
      v.push_back({x * 0.5f, y, z * 0.5f, 0, y, 0, 0.5f + x / 2, 0.5f + z / 2});
    }
    for (int s = 0; s < segs; ++s)
      for (int k : {0, y < 0 ? s + 2 : s + 1, y < 0 ? s + 1 : s + 2})
        idx.push_back(static_cast<uint16_t>(centre + k));
  }
}

Mesh Upload(const std::vector<Vertex>& v, const std::vector<uint16_t>& idx) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glBindVertexArray(m.vao);
  glGenBuffers(1, &m.vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &m.ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
  glBindVertexArray(0);
  m.count = static_cast<GLsizei>(idx.size());
  return m;
}

// ---- 3. shaders ----
const char* kMeshVS = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProj;
uniform mat4 uModel;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUV;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  // Non-uniform scales are small and axis-aligned here; the inverse-transpose is not worth it.
  vNormal = mat3(uModel) * aNormal;
  vUV = aUV;
  gl_Position = uViewProj * w;
})";

// Built four ways (with or without TEXTURED and LIT), so that no draw pays for a branch it never
// takes. highp: Mesa's software rasteriser runs mediump as 16-bit floats, several times slower on
// the CPU (and its normalize() of a short normal then gives black dots); ES 3.0 GPUs have highp.
// The highlight's power of 40 and the rim's cube are products: the rasteriser's pow() is a log
// and an exponential per pixel.
const char* kMeshFS = R"(
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUV;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uCamPos;
out vec4 oColor;
void main() {
  vec4 c = uColor;
#if TEXTURED
  c *= texture(uTex, vUV);
#endif
#if LIT
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCamPos - vWorld);
  if (dot(n, v) < 0.0) n = -n;
  vec3 l = normalize(vec3(-0.35, 0.8, -0.5));
  float diff = max(dot(n, l), 0.0);
  float hemi = 0.5 + 0.5 * n.y;
  vec3 ambient = mix(vec3(0.32, 0.30, 0.36), vec3(0.55, 0.58, 0.66), hemi);
  float h = max(dot(n, normalize(l + v)), 0.0);
  float h2 = h * h, h4 = h2 * h2, h8 = h4 * h4, h32 = h8 * h8 * h8 * h8;
  float specular = h32 * h8 * 0.35;
  float r = 1.0 - max(dot(n, v), 0.0);
  float rim = r * r * r * 0.18;
  c.rgb = c.rgb * (ambient + 0.65 * diff) + vec3(specular + rim);
#endif
  oColor = c;
})";

const char* kUiVS = R"(#version 300 es
layout(location = 0) in vec2 aPos;
uniform vec4 uRect;  // x, y, w, h in canvas pixels, y down
uniform vec4 uUVRect;
out vec2 vLocal;
out vec2 vUV;
void main() {
  vLocal = aPos;
  vUV = uUVRect.xy + aPos * uUVRect.zw;
  vec2 p = uRect.xy + aPos * uRect.zw;
  gl_Position = vec4(p.x / 360.0 - 1.0, 1.0 - p.y / 640.0, 0.0, 1.0);
})";

// Built once per MODE: 0 shape only, 1 shape x RGBA texture, 2 alpha mask (text, glyphs). highp
// as for meshes; mediump also quantises the edge of a shape a few hundred pixels across.
const char* kUiFS = R"(
precision highp float;
in vec2 vLocal;
in vec2 vUV;
uniform vec4 uColor;
uniform vec2 uSize;
uniform float uRadius;
uniform float uPixel;  // screen pixels per canvas pixel
uniform sampler2D uTex;
out vec4 oColor;
void main() {
  vec4 c = uColor;
#if MODE == 2
  c.a *= texture(uTex, vUV).r;
#else
  vec2 p = (vLocal - 0.5) * uSize;
  vec2 q = abs(p) - uSize * 0.5 + uRadius;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
  c.a *= clamp(0.5 - d * uPixel, 0.0, 1.0);
#if MODE == 1
  c *= texture(uTex, vUV);
#endif
#endif
  if (c.a <= 0.0) discard;
  oColor = c;
})";

GLuint Compile(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shader: ") + log);
  }
  return s;
}

GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint a = Compile(GL_VERTEX_SHADER, vs), b = Compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, a);
  glAttachShader(p, b);
  glLinkProgram(p);
  glDeleteShader(a);
  glDeleteShader(b);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) throw std::runtime_error("shader program failed to link");
  return p;
}

// A build of a fragment shader whose source starts below its #version and #define lines, with
// its sampler on texture unit 0.
GLuint LinkBuild(const char* vs, const std::string& defines, const char* fsBody) {
  const GLuint id = Link(vs, ("#version 300 es\n" + defines + fsBody).c_str());
  glUseProgram(id);
  glUniform1i(glGetUniformLocation(id, "uTex"), 0);
  glUseProgram(0);
  return id;
}

// One build of the UI shader, by mode, and where its uniforms are.
enum UiMode { kUiShape = 0, kUiShapeTexture = 1, kUiMask = 2 };
struct UiProgram {
  GLuint id = 0;
  GLint uRect = -1, uUV = -1, uColor = -1, uSize = -1, uRadius = -1, uPixel = -1;
};

// Where each named uniform of a program is.
void Locate(GLuint program, std::initializer_list<std::pair<GLint*, const char*>> uniforms) {
  for (const auto& [where, name] : uniforms) *where = glGetUniformLocation(program, name);
}

UiProgram LinkUiProgram(UiMode mode) {
  UiProgram p;
  p.id = LinkBuild(kUiVS, "#define MODE " + std::to_string(static_cast<int>(mode)) + "\n", kUiFS);
  Locate(p.id, {{&p.uRect, "uRect"},
                {&p.uUV, "uUVRect"},
                {&p.uColor, "uColor"},
                {&p.uSize, "uSize"},
                {&p.uRadius, "uRadius"},
                {&p.uPixel, "uPixel"}});
  return p;
}

// One build of the mesh shader and where its uniforms are.
struct MeshProgram {
  GLuint id = 0;
  GLint uViewProj = -1, uCamPos = -1, uModel = -1, uColor = -1;
};

int MeshProgramIndex(bool textured, bool lit) { return (textured ? 1 : 0) | (lit ? 2 : 0); }

MeshProgram LinkMeshProgram(bool textured, bool lit) {
  const std::string defines =
      std::string("#define TEXTURED ") + (textured ? "1" : "0") + "\n#define LIT " + (lit ? "1" : "0") + "\n";
  MeshProgram p;
  p.id = LinkBuild(kMeshVS, defines, kMeshFS);
  Locate(
      p.id,
      {{&p.uViewProj, "uViewProj"}, {&p.uCamPos, "uCamPos"}, {&p.uModel, "uModel"}, {&p.uColor, "uColor"}});
  return p;
}

// One draw of the scene pass, in the order they are drawn.
struct SceneItem {
  const MeshRenderer* r;
  const Material* m;
  int queue;
  float depth;
  bool blend;
};

// What the scene pass last set, so that a run of like draws changes nothing between them; -1 and
// 0 stand for "not set yet" at the start of each pass.
struct MeshState {
  int program = -1, cull = -1;
  int blend = -1;
  GLuint texture = 0, vao = 0;
};

struct Texture {
  GLuint id = 0;
  int w = 0, h = 0;
  uint64_t lastUsed = 0;
};

}  // namespace

// ---- 5. window, context, framebuffer ----
struct GlesRenderer::Impl : public InputSource {
  Context* ctx = nullptr;
  RendererOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool ttfOpen = false;
  GLuint fbo = 0, fboColor = 0, fboDepth = 0;
  MeshProgram meshPrograms[4];  // by MeshProgramIndex
  UiProgram uiPrograms[3];      // by UiMode
  GLuint uiVao = 0, uiVbo = 0;
  Mesh meshes[5];
  std::map<std::pair<bool, int>, TTF_Font*> fonts;
  // A face reads its file's bytes for as long as it is open: they live here, every size of a
  // weight shares them, and they outlive the faces (closed in ~Impl).
  struct FontFile {
    bool tried = false;
    std::optional<std::string> bytes;  // nullopt: missing or unreadable, already logged
    bool broken = false;               // not a font: logged once, never opened again
  };
  FontFile fontFiles[2];
  std::unordered_map<std::string, Texture> files;  // by asset path; id 0 marks a miss
  std::unordered_map<std::string, Texture> texts;
  uint64_t frame = 0;
  // Canvas placement in the drawable, in drawable pixels (origin bottom-left for GL).
  int vx = 0, vy = 0, vw = kCanvasWidth, vh = kCanvasHeight;
  bool letterboxed = false;  // the canvas leaves bars of the drawable uncovered
  Pointer pointer;           // mouse or touch as the finger; taps on controls
  std::vector<UiNode> nodes;
  // The scene pass's lists, kept between frames so that drawing allocates nothing once warm.
  std::vector<SceneItem> sceneItems;
  std::vector<MeshRenderer*> foundRenderers;
  // The last place the window had while neither full screen nor maximised: what is kept for the
  // next run, whatever state the window is in when it closes.
  std::optional<WindowGeometry> windowed;
  bool restoreAfterFullscreen = false;

  ~Impl() override;
  void Open();
  std::optional<WindowGeometry> StoredGeometry() const;
  bool Normal() const;  // neither full screen nor maximised
  WindowGeometry Placement() const;
  void SaveGeometry();
  void ToggleFullscreen();
  void OnWindowEvent(Input& input, const SDL_WindowEvent& e);
  void Feed(Input& input, const Time& time) override;
  void ComputeViewport();
  void RenderFrame();
  void DrawScene();
  void DrawUi();
  const Texture* FileTexture(const std::string& path);
  const Texture* TextTexture(const std::string& text, int px, bool bold, int wrapPx, Label::Align align);
  TTF_Font* Font(bool bold, int px);
  const std::string* FontBytes(bool bold);
  Vec2 ToCanvas(float windowX, float windowY) const;
};

GlesRenderer::Impl::~Impl() {
  if (gl) {
    for (auto& [k, t] : texts) glDeleteTextures(1, &t.id);
    for (auto& [k, t] : files)
      if (t.id) glDeleteTextures(1, &t.id);
    for (Mesh& m : meshes) {
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
      glDeleteVertexArrays(1, &m.vao);
    }
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    for (const MeshProgram& p : meshPrograms) glDeleteProgram(p.id);
    for (const UiProgram& p : uiPrograms) glDeleteProgram(p.id);
    if (fbo) {
      glDeleteFramebuffers(1, &fbo);
      glDeleteRenderbuffers(1, &fboColor);
      glDeleteRenderbuffers(1, &fboDepth);
    }
    SDL_GL_DeleteContext(gl);
  }
  for (auto& [k, f] : fonts) TTF_CloseFont(f);
  if (ttfOpen) TTF_Quit();
  if (window && !options.offscreen) SaveGeometry();
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlesRenderer::Impl::Open() {
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  int w = kCanvasWidth, h = kCanvasHeight;
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (options.offscreen) {
    flags |= SDL_WINDOW_HIDDEN;
  } else {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
    h = options.windowHeight;
    if (h <= 0) {
      SDL_Rect usable{0, 0, 0, 0};
      h = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? usable.h * 9 / 10 : 960;
      h = std::clamp(h, 480, kCanvasHeight);
    }
    w = h * kCanvasWidth / kCanvasHeight;
  }
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (!options.offscreen && options.windowHeight <= 0)
    if (const std::optional<WindowGeometry> g = StoredGeometry()) x = g->x, y = g->y, w = g->w, h = g->h;
  window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  if (!window && !options.offscreen) {  // no multisampling on this display: try without
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    window = SDL_CreateWindow(options.title.c_str(), x, y, w, h, flags);
  }
  if (!window) throw std::runtime_error(std::string("window: ") + SDL_GetError());
  if (!options.offscreen) windowed = Placement();
  if (!options.offscreen) SetDrawnWindowIcon(window);
  gl = SDL_GL_CreateContext(window);
  if (!gl) throw std::runtime_error(std::string("OpenGL ES 3.0 context: ") + SDL_GetError());
  SDL_GL_MakeCurrent(window, gl);
  if (!options.offscreen) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);

  if (options.offscreen) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &fboColor);
    glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kCanvasWidth, kCanvasHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
    glGenRenderbuffers(1, &fboDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kCanvasWidth, kCanvasHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      throw std::runtime_error("offscreen framebuffer is incomplete");
  }

  for (bool textured : {false, true})
    for (bool lit : {false, true})
      meshPrograms[MeshProgramIndex(textured, lit)] = LinkMeshProgram(textured, lit);
  for (UiMode m : {kUiShape, kUiShapeTexture, kUiMask}) uiPrograms[m] = LinkUiProgram(m);
  std::vector<Vertex> v;
  std::vector<uint16_t> idx;
  BuildBox(v, idx);
  meshes[static_cast<int>(MeshKind::Box)] = Upload(v, idx);
  v.clear(), idx.clear();
  BuildSphere(v, idx);
  meshes[static_cast<int>(MeshKind::Sphere)] = Upload(v, idx);
  v.clear(), idx.clear();
  AddQuadFace(v, idx, {0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
  meshes[static_cast<int>(MeshKind::Quad)] = Upload(v, idx);
  v.clear(), idx.clear();
  BuildCylinder(v, idx);
  meshes[static_cast<int>(MeshKind::Cylinder)] = Upload(v, idx);

  const float quad[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glGenVertexArrays(1, &uiVao);
  glBindVertexArray(uiVao);
  glGenBuffers(1, &uiVbo);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindVertexArray(0);

  if (TTF_Init() != 0) throw std::runtime_error(std::string("SDL_ttf: ") + TTF_GetError());
  ttfOpen = true;
}

// ---- 4. textures ----
const Texture* GlesRenderer::Impl::FileTexture(const std::string& path) {
  auto it = files.find(path);
  if (it == files.end()) {
    Texture t;
    const std::string file = ctx->resources.FindFile(path);
    int n = 0;
    stbi_uc* px = file.empty() ? nullptr : stbi_load(file.c_str(), &t.w, &t.h, &n, 4);
    if (px) {
      glGenTextures(1, &t.id);
      glBindTexture(GL_TEXTURE_2D, t.id);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      // Image rows are top-down; flip so that v = 0 is the bottom, as the meshes' uvs expect.
      std::vector<stbi_uc> flipped(static_cast<size_t>(t.w) * t.h * 4);
      for (int y = 0; y < t.h; ++y)
        std::copy_n(px + static_cast<size_t>(t.h - 1 - y) * t.w * 4, t.w * 4,
                    flipped.data() + static_cast<size_t>(y) * t.w * 4);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
      glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      stbi_image_free(px);
    } else {
      ctx->log.Error("texture " + path + ": " + (file.empty() ? "not found" : stbi_failure_reason()));
    }
    it = files.emplace(path, t).first;
  }
  return it->second.id ? &it->second : nullptr;
}

const std::string* GlesRenderer::Impl::FontBytes(bool bold) {
  FontFile& file = fontFiles[bold ? 1 : 0];
  if (!file.tried) {
    file.tried = true;
    file.bytes = ctx->resources.LoadBytes(kFontPaths[bold ? 1 : 0]);
    if (!file.bytes)
      ctx->log.Error(std::string("font ") + kFontPaths[bold ? 1 : 0] + ": not found in the assets");
  }
  return file.bytes && !file.broken ? &*file.bytes : nullptr;
}

// Null when the weight's file is missing or not a font: its labels then draw nothing.
TTF_Font* GlesRenderer::Impl::Font(bool bold, int px) {
  auto key = std::make_pair(bold, px);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  TTF_Font* f = nullptr;
  if (const std::string* bytes = FontBytes(bold)) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;  // 1: the face closes rw
    if (!f) {
      ctx->log.Error(std::string("font ") + kFontPaths[bold ? 1 : 0] + ": " + TTF_GetError());
      fontFiles[bold ? 1 : 0].broken = true;  // faces of other sizes may still read the bytes
    }
  }
  fonts.emplace(key, f);
  return f;
}

const Texture* GlesRenderer::Impl::TextTexture(const std::string& text, int px, bool bold, int wrapPx,
                                               Label::Align align) {
  if (text.empty() || px <= 0) return nullptr;
  const std::string key = text + '\x1f' + std::to_string(px) + (bold ? "b" : "r") + std::to_string(wrapPx) +
                          static_cast<char>('0' + static_cast<int>(align));
  if (auto it = texts.find(key); it != texts.end()) {
    it->second.lastUsed = frame;
    return &it->second;
  }
  TTF_Font* font = Font(bold, px);
  if (!font) return nullptr;
  TTF_SetFontWrappedAlign(font, align == Label::Align::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                : align == Label::Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s =
      TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapPx)));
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
      alpha[static_cast<size_t>(y) * t.w + x] = static_cast<uint8_t>(pixel >> 24);
    }
  SDL_FreeSurface(argb);
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, t.w, t.h, 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.lastUsed = frame;
  return &texts.emplace(key, t).first->second;
}

// ---- 6. the frame ----
void GlesRenderer::Impl::ComputeViewport() {
  if (options.offscreen) {
    vx = vy = 0, vw = kCanvasWidth, vh = kCanvasHeight;
    letterboxed = false;
    return;
  }
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  const float scale = std::min(static_cast<float>(dw) / kCanvasWidth, static_cast<float>(dh) / kCanvasHeight);
  vw = std::max(1, static_cast<int>(std::lround(kCanvasWidth * scale)));
  vh = std::max(1, static_cast<int>(std::lround(kCanvasHeight * scale)));
  vx = (dw - vw) / 2;
  vy = (dh - vh) / 2;
  letterboxed = vw != dw || vh != dh;
}

void GlesRenderer::Impl::RenderFrame() {
  ++frame;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  ComputeViewport();
  glDisable(GL_SCISSOR_TEST);
  if (letterboxed) {  // the bars; the scene pass clears the canvas itself
    glViewport(0, 0, 100000, 100000);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);
  glScissor(vx, vy, vw, vh);
  DrawScene();
  DrawUi();
  glDisable(GL_SCISSOR_TEST);
  // Text no longer shown (old scores) is dropped after a couple of seconds.
  for (auto it = texts.begin(); it != texts.end();)
    if (frame - it->second.lastUsed > 120) {
      glDeleteTextures(1, &it->second.id);
      it = texts.erase(it);
    } else {
      ++it;
    }
}

void GlesRenderer::Impl::DrawScene() {
  const Camera* cam = Camera::main(ctx->world);
  const Color bg = cam ? cam->background : Color{0.05f, 0.05f, 0.1f, 1};
  glClearColor(bg.r, bg.g, bg.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;
  const GameObject* camGo = cam->gameObject();
  const Mat4 view = ViewMatrix(camGo);
  const Mat4 viewProj = ProjectionMatrix(*cam, static_cast<float>(kCanvasWidth) / kCanvasHeight) * view;

  sceneItems.clear();
  static const Material kDefault{};
  for (GameObject* root : ctx->world.RootObjects()) {
    foundRenderers.clear();
    root->GetComponentsInChildren(foundRenderers, false);
    for (const MeshRenderer* r : foundRenderers) {
      if (!r->isActiveAndEnabled() || r->mesh == MeshKind::None) continue;
      const Material* m = r->sharedMaterial() ? r->sharedMaterial() : &kDefault;
      const Vec3 p = r->gameObject()->position();
      const float depth = view.at(2, 0) * p.x + view.at(2, 1) * p.y + view.at(2, 2) * p.z + view.at(2, 3);
      const bool blend = m->transparent || m->color.a < 0.999f || m->renderQueue >= 2500;
      sceneItems.push_back({r, m, m->renderQueue, depth, blend});
    }
  }
  // Queue order; within a blended queue, far to near.
  std::stable_sort(sceneItems.begin(), sceneItems.end(), [](const SceneItem& a, const SceneItem& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.blend && b.blend) return a.depth > b.depth;
    return false;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  const Vec3 cp = camGo->position();
  bool cameraSet[4] = {false, false, false, false};
  MeshState state;
  for (const SceneItem& it : sceneItems) {
    const Texture* tex = it.m->texture.empty() ? nullptr : FileTexture(it.m->texture);
    const int which = MeshProgramIndex(tex != nullptr, !it.m->unlit);
    const MeshProgram& program = meshPrograms[which];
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
    const bool closed = kind == MeshKind::Box || kind == MeshKind::Sphere || kind == MeshKind::Cylinder;
    const int cull = !closed || it.blend ? 0 : Determinant3(model) < 0 ? 2 : 1;
    if (cull != state.cull) {
      if (cull == 0) glDisable(GL_CULL_FACE);
      if (state.cull <= 0 && cull != 0) glEnable(GL_CULL_FACE);
      if (cull != 0) glFrontFace(cull == 1 ? GL_CCW : GL_CW);
      state.cull = cull;
    }
    const Mesh& mesh = meshes[static_cast<int>(kind)];
    if (mesh.vao != state.vao) glBindVertexArray(state.vao = mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr);
  }
  glBindVertexArray(0);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

void GlesRenderer::Impl::DrawUi() {
  CollectUi(*ctx, nodes);
  if (nodes.empty()) return;
  const float pixel = static_cast<float>(vh) / kCanvasHeight;
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao);
  glActiveTexture(GL_TEXTURE0);
  int current = -1;
  bool pixelSet[3] = {false, false, false};
  // uv: where the quad's corners are in the bound texture (modes with a texture).
  auto quad = [&](float x, float y, float w, float h, Color c, UiMode mode, float radius, const float* uv) {
    if (c.a <= 0) return;  // every pixel would be discarded
    const UiProgram& p = uiPrograms[mode];
    if (mode != current) {
      glUseProgram(p.id);
      current = mode;
      if (!pixelSet[mode]) {
        pixelSet[mode] = true;
        glUniform1f(p.uPixel, pixel);
      }
    }
    glUniform4f(p.uRect, x, y, w, h);
    if (uv) glUniform4f(p.uUV, uv[0], uv[1], uv[2], uv[3]);
    glUniform4f(p.uColor, c.r, c.g, c.b, c.a);
    glUniform2f(p.uSize, w, h);
    glUniform1f(p.uRadius, std::min(radius, std::min(w, h) / 2));
    glDrawArrays(GL_TRIANGLES, 0, 6);
  };
  static constexpr float kWholeTexture[4] = {0, 0, 1, 1};
  static constexpr float kBottomUpTexture[4] = {0, 1, 1, -1};  // uploaded bottom-up, drawn top-down
  // A text texture is made at screen resolution; placed in canvas units it is px / pixel big.
  auto drawText = [&](const Texture* t, const UiRect& r, Label::Align align, Color c) {
    const float w = t->w / pixel, h = t->h / pixel;
    float x = r.x + (r.w - w) / 2;
    if (align == Label::Align::Left)
      x = r.x;
    else if (align == Label::Align::Right)
      x = r.x + r.w - w;
    const float y = r.y + (r.h - h) / 2;
    glBindTexture(GL_TEXTURE_2D, t->id);
    quad(std::round(x * pixel) / pixel, std::round(y * pixel) / pixel, w, h, c, kUiMask, 0, kWholeTexture);
  };
  for (const UiNode& n : nodes) {
    const UiRect& r = n.rect;
    if (const Sprite* s = n.go->GetComponent<Sprite>(); s && s->isActiveAndEnabled()) {
      const float radius = s->shape == Sprite::Shape::Circle    ? std::min(r.w, r.h) / 2
                           : s->shape == Sprite::Shape::Rounded ? s->cornerRadius
                                                                : 0;
      if (!s->glyph.empty()) {
        const float size = s->glyphSize > 0 ? s->glyphSize : std::min(r.w, r.h) * 0.8f;
        if (const Texture* t = TextTexture(s->glyph, static_cast<int>(std::lround(size * pixel)), true, 0,
                                           Label::Align::Center))
          drawText(t, r, Label::Align::Center, s->color);
      } else if (const Texture* t = s->texture.empty() ? nullptr : FileTexture(s->texture)) {
        glBindTexture(GL_TEXTURE_2D, t->id);
        quad(r.x, r.y, r.w, r.h, s->color, kUiShapeTexture, radius, kBottomUpTexture);
      } else {
        quad(r.x, r.y, r.w, r.h, s->color, kUiShape, radius, nullptr);
      }
    }
    if (const Label* l = n.go->GetComponent<Label>(); l && l->isActiveAndEnabled() && !l->text.empty()) {
      const int px = static_cast<int>(std::lround(l->fontSize * pixel));
      const int wrap = l->wrap ? static_cast<int>(r.w * pixel) : 0;
      if (const Texture* t = TextTexture(l->text, px, l->bold, wrap, l->alignment))
        drawText(t, r, l->alignment, l->color);
    }
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

Vec2 GlesRenderer::Impl::ToCanvas(float windowX, float windowY) const {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  const float sx = ww > 0 ? static_cast<float>(dw) / ww : 1, sy = wh > 0 ? static_cast<float>(dh) / wh : 1;
  const float px = windowX * sx, py = windowY * sy;
  const float topOfCanvas = static_cast<float>(dh - (vy + vh));
  return {(px - vx) * kCanvasWidth / vw, (py - topOfCanvas) * kCanvasHeight / vh};
}

std::optional<WindowGeometry> GlesRenderer::Impl::StoredGeometry() const {
  if (!ctx->prefs.HasKey(kWindowGeometryKey)) return std::nullopt;
  std::vector<WindowGeometry> displays;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
    if (SDL_Rect r; SDL_GetDisplayBounds(i, &r) == 0) displays.push_back({r.x, r.y, r.w, r.h});
  const std::string text = ctx->prefs.GetString(kWindowGeometryKey);
  std::optional<WindowGeometry> g = ParseWindowGeometry(text, displays);
  if (!g)
    ctx->log.Warning("window: the kept window place \"" + text +
                     "\" is damaged or off every display; ignored");
  return g;
}

bool GlesRenderer::Impl::Normal() const {
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) == 0;
}

WindowGeometry GlesRenderer::Impl::Placement() const {
  WindowGeometry g;
  SDL_GetWindowPosition(window, &g.x, &g.y);
  SDL_GetWindowSize(window, &g.w, &g.h);
  return g;
}

void GlesRenderer::Impl::SaveGeometry() {
  if (Normal()) windowed = Placement();
  if (!windowed) return;
  const std::string text = FormatWindowGeometry(*windowed);
  if (ctx->prefs.GetString(kWindowGeometryKey) == text) return;
  try {
    ctx->prefs.SetString(kWindowGeometryKey, text);
  } catch (const std::exception& e) {
    ctx->log.Warning(std::string("window: its place is not kept: ") + e.what());
  }
}

void GlesRenderer::Impl::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) {
    restoreAfterFullscreen = Normal();
    if (restoreAfterFullscreen) windowed = Placement();
  }
  if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    ctx->log.Warning(std::string("window: full screen: ") + SDL_GetError());
    return;
  }
  // Not every video driver gives the old place back by itself; a maximised window is left to it.
  if (full && restoreAfterFullscreen && windowed) {
    SDL_SetWindowSize(window, windowed->w, windowed->h);
    SDL_SetWindowPosition(window, windowed->x, windowed->y);
  }
}

void GlesRenderer::Impl::OnWindowEvent(Input& input, const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
      ctx->device.paused = true;
      pointer.Cancel(input);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      ctx->device.paused = false;
      break;
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (!options.offscreen && Normal()) windowed = Placement();
      break;
    default:
      break;
  }
}

namespace {
// The keys that stand in for the finger.
bool IsFingerKey(SDL_Keycode k) {
  return k == SDLK_SPACE || k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_UP;
}
}  // namespace

// ---- 8. window input ----
void GlesRenderer::Impl::Feed(Input& input, const Time&) {
  pointer.BeginPoll(input);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        ctx->device.Quit();
        break;
      case SDL_WINDOWEVENT:
        OnWindowEvent(input, e.window);
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)
          input.PressBack();
        else if (IsFingerKey(e.key.keysym.sym))
          pointer.KeyPress(input, e.key.keysym.sym);
        else if (e.key.keysym.sym == SDLK_F11 && !options.offscreen)
          ToggleFullscreen();
        break;
      case SDL_KEYUP:
        if (IsFingerKey(e.key.keysym.sym)) pointer.KeyRelease(input, e.key.keysym.sym);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer.Press(*ctx, input,
                        ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          pointer.Release(*ctx, input,
                          ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
          pointer.Move(*ctx, input, ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        const Vec2 p = ToCanvas(e.tfinger.x * ww, e.tfinger.y * wh);
        if (e.type == SDL_FINGERDOWN)
          pointer.Press(*ctx, input, p);
        else if (e.type == SDL_FINGERUP)
          pointer.Release(*ctx, input, p);
        else
          pointer.Move(*ctx, input, p);
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace rebound

namespace rebound {

GlesRenderer::GlesRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
GlesRenderer::~GlesRenderer() = default;

std::unique_ptr<GlesRenderer> GlesRenderer::Create(Context& ctx, const RendererOptions& options) {
  auto impl = std::make_unique<Impl>();
  impl->ctx = &ctx;
  impl->options = options;
  impl->Open();  // on failure the Impl's destructor closes whatever opened
  return std::unique_ptr<GlesRenderer>(new GlesRenderer(std::move(impl)));
}

void GlesRenderer::Draw() {
  if (!drawEachFrame_) return;
  Render();
  if (!impl_->options.offscreen) SDL_GL_SwapWindow(impl_->window);
  ++presented_;
}

void GlesRenderer::Render() {
  SDL_GL_MakeCurrent(impl_->window, impl_->gl);
  impl_->RenderFrame();
}

InputSource& GlesRenderer::windowInput() { return *impl_; }

WindowGeometry GlesRenderer::placement() const { return impl_->Placement(); }

bool GlesRenderer::fullscreen() const {
  return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// ---- 7. read-back ----
void GlesRenderer::ReadFrame(Image& img) const {
  img.width = impl_->vw;
  img.height = impl_->vh;
  img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, impl_->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(impl_->vx, impl_->vy, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL rows are bottom-up: swap them in place, a row at a time.
  const size_t stride = static_cast<size_t>(img.width) * 4;
  for (int top = 0, bottom = img.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(img.rgba.begin() + static_cast<std::ptrdiff_t>(top * stride),
                     img.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * stride),
                     img.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * stride));
}

void GlesRenderer::SaveScreenshot(const std::string& path) const { WritePng(path, ReadFrame()); }

}  // namespace rebound
