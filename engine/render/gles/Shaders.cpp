#include "engine/render/gles/Shaders.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace rebound::gles {
namespace {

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

// The 4x multisampled offscreen picture averaged into the plain one, as a resolve blit does (OpenGL
// ES 3.1: a multisample texture read sample by sample). A full-screen triangle from gl_VertexID.
const char* kResolveVS = R"(#version 310 es
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
const char* kResolveFS = R"(#version 310 es
precision highp float;
uniform highp sampler2DMS uTex;
out vec4 oColor;
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  oColor = 0.25 * (texelFetch(uTex, at, 0) + texelFetch(uTex, at, 1) + texelFetch(uTex, at, 2) +
                   texelFetch(uTex, at, 3));
})";

}  // namespace

GLuint LinkResolveProgram() {
  const GLuint id = Link(kResolveVS, kResolveFS);
  glUseProgram(id);
  glUniform1i(glGetUniformLocation(id, "uTex"), 0);
  glUseProgram(0);
  return id;
}

void Programs::Link() {
  for (bool textured : {false, true})
    for (bool lit : {false, true}) mesh_[MeshIndex(textured, lit)] = LinkMeshProgram(textured, lit);
  for (UiMode m : {kUiShape, kUiShapeTexture, kUiMask}) ui_[m] = LinkUiProgram(m);
}

void Programs::Release() {
  for (const MeshProgram& p : mesh_) glDeleteProgram(p.id);
  for (const UiProgram& p : ui_) glDeleteProgram(p.id);
}

}  // namespace rebound::gles
