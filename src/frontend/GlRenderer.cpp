#define GL_GLEXT_PROTOTYPES 1
#include "frontend/GlRenderer.hpp"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/Log.hpp"
#include "frontend/UnitMeshes.hpp"

namespace bp {
namespace {

constexpr int kMaxLights = 8;            // point and spot lights shaded per frame
constexpr int kMaxLightsSoftware = 2;    // on software GL each costs ~4 ms of a 2-core frame
constexpr float kShadowHalfExtent = 32;  // metres covered around the shadow focus
constexpr float kShadowDepth = 240;
constexpr float kLargeRadius = 12;       // bounds beyond this are drawn after the small items

// Shader modes, one compiled program each: no per-fragment branching on the material.
const char* const kModeNames[6] = {"LIT", "UNLIT", "TRANSPARENT", "WATER", "STRIPES", "CHECKER"};

// Lighting that is constant over a flat face (ambient, sun diffuse) and the fog are worked out
// per vertex; per fragment there is only the shadow lookup, the patterns and the few local
// lights. Software GL shades a 720p frame several times faster that way. Without shadows the
// sun joins the ambient term, and plain materials with no local light (VERTEX_COLOR) get
// their final colour per vertex: software GL pays for every value interpolated per fragment.
const char* const kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
layout(location = 6) in vec4 aColor;
uniform mat4 uViewProj;
uniform mat4 uShadowMat;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec3 uHorizon;
uniform float uFog;
uniform vec4 uClip[2];
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vShadow;
out vec3 vAmbient;
out vec3 vSun;
out float vFog;
void main() {
  mat4 m = mat4(aM0, aM1, aM2, aM3);
  vec4 world = m * vec4(aPos, 1.0);
  // The cofactor matrix keeps normals right under non-uniform scale.
  vec3 c0 = m[0].xyz, c1 = m[1].xyz, c2 = m[2].xyz;
  vec3 x = cross(c1, c2);
  mat3 cof = mat3(x, cross(c2, c0), cross(c0, c1));
  vec3 n = normalize(cof * aNormal) * sign(dot(c0, x));
  vWorld = world.xyz;
  vNormal = n;
  vColor = aColor;
  vShadow = (uShadowMat * vec4(world.xyz + n * 0.06, 1.0)).xyz;
  vAmbient = uAmbient * (0.8 + 0.2 * n.y);
  vSun = uSunColor * max(dot(n, -uSunDir), 0.0);
#if !SHADOWS
  vAmbient += vSun;
#endif
  vFog = 1.0 - exp(-uFog * length(uCamPos - world.xyz));
#if VERTEX_COLOR
#if defined(UNLIT)
  vec3 col = aColor.rgb;
#else
  vec3 col = aColor.rgb * vAmbient;
#endif
  vColor = vec4(mix(col, uHorizon, vFog), aColor.a);
#endif
  // Only used while large items are drawn in slabs (software GL).
  gl_ClipDistance[0] = dot(uClip[0], vec4(world.xyz, 1.0));
  gl_ClipDistance[1] = dot(uClip[1], vec4(world.xyz, 1.0));
  gl_Position = uViewProj * world;
}
)";

const char* const kFragmentShader = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vShadow;
in vec3 vAmbient;
in vec3 vSun;
in float vFog;
out vec4 fragColor;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uHorizon;
uniform vec3 uCamPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform vec4 uLightPos[NUM_LIGHTS + 1];
uniform vec4 uLightDir[NUM_LIGHTS + 1];
uniform vec4 uLightColor[NUM_LIGHTS + 1];
uniform float uTime;

float Shadow() {
#if SHADOWS
  // One bilinear comparison (2x2 PCF); outside the map the border (depth 1) reads as lit.
  return texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0)));
#else
  return 1.0;
#endif
}

vec3 Alternate(vec3 base) {
  float lum = dot(base, vec3(0.3, 0.59, 0.11));
  return mix(mix(base, vec3(1.0), 0.8), base * 0.22, step(0.55, lum));
}

void main() {
#if VERTEX_COLOR
  fragColor = vColor;
#else
  vec3 base = vColor.rgb;
#if defined(STRIPES)
  // Diagonal bands a metre apart, smoothed over a pixel so they do not shimmer.
  float u = vWorld.x + vWorld.z + vWorld.y * step(abs(vNormal.y), 0.5);
  float tri = abs(fract(u) - 0.5) * 2.0;
  float w = fwidth(u) * 2.0;
  base = mix(base, Alternate(base), smoothstep(0.5 - w, 0.5 + w, tri));
#elif defined(CHECKER)
  vec3 an = abs(vNormal);
  vec2 p = mix(mix(vWorld.xy, vWorld.zy, step(0.5, an.x)), vWorld.xz, step(0.5, an.y));
  vec2 cell = floor(p + 0.001);
  base = mix(base, Alternate(base), step(0.5, mod(cell.x + cell.y, 2.0)));
#endif
#if defined(UNLIT)
  vec3 col = base;
#elif defined(WATER)
  // Moving ripples: a tilted normal for the sun's glitter and the sky's reflection.
  float a1 = vWorld.x * 0.9 + uTime * 1.6, a2 = vWorld.z * 1.3 - uTime * 1.1;
  float w2 = sin((vWorld.x + vWorld.z) * 2.1 + uTime * 2.3);
  vec3 n = normalize(vNormal + vec3(cos(a1), 0.0, cos(a2)) * 0.12);
  base *= 0.9 + 0.06 * (sin(a1) + sin(a2)) + 0.04 * w2;
  vec3 v = normalize(uCamPos - vWorld);
  float sh = Shadow();
  float glint = pow(max(dot(n, normalize(v - uSunDir)), 0.0), 90.0) * 0.9;
#if SHADOWS
  vec3 col = base * (vAmbient + vSun * sh) + uSunColor * (glint * sh);
#else
  vec3 col = base * vAmbient + uSunColor * glint;
#endif
  col = mix(col, uHorizon, pow(1.0 - abs(dot(v, n)), 4.0) * 0.5);
#elif SHADOWS
  vec3 col = base * (vAmbient + vSun * Shadow());
#else
  vec3 col = base * vAmbient;
#endif
#if NUM_LIGHTS > 0 && !defined(UNLIT)
  // Few operations per light: falloff on the squared distance, a linear cone edge.
  vec3 ln = vNormal * (gl_FrontFacing ? 1.0 : -1.0);
  for (int i = 0; i < NUM_LIGHTS; ++i) {
    vec3 d = uLightPos[i].xyz - vWorld;
    float d2 = dot(d, d);
    vec3 ld = d * inversesqrt(max(d2, 1e-8));
    float att = clamp(1.0 - d2 * uLightPos[i].w, 0.0, 1.0);
    float cone = clamp((dot(uLightDir[i].xyz, -ld) - uLightDir[i].w) * uLightColor[i].w, 0.0, 1.0);
    col += base * uLightColor[i].rgb * (max(dot(ln, ld), 0.0) * att * cone);
  }
#endif
  fragColor = vec4(mix(col, uHorizon, vFog), vColor.a);
#endif
}
)";

const char* const kShadowVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aM0;
layout(location = 3) in vec4 aM1;
layout(location = 4) in vec4 aM2;
layout(location = 5) in vec4 aM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(aM0, aM1, aM2, aM3) * vec4(aPos, 1.0)); }
)";

const char* const kShadowFragmentShader = R"(
void main() {}
)";

// Sky: a screen-filling grid drawn first; the gradient is worked out at the grid's corners.
constexpr int kSkyColumns = 8, kSkyRows = 16;
const char* const kSkyVertexShader = R"(
uniform mat3 uBasis;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec3 vColor;
const int kColumns = 8, kRows = 16;
void main() {
  int quad = gl_VertexID / 6, corner = gl_VertexID % 6;
  int dx = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int dy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 p = vec2(float(quad % kColumns + dx) / float(kColumns), float(quad / kColumns + dy) / float(kRows)) * 2.0 - 1.0;
  vec3 dir = normalize(uBasis * vec3(p, 1.0));
  float t = dir.y;
  vec3 col = t > 0.0 ? mix(uHorizon, uZenith, pow(t, 0.55)) : mix(uHorizon, uHorizon * 0.75, min(-t * 4.0, 1.0));
  col += uSunColor * pow(max(dot(dir, -uSunDir), 0.0), 12.0) * 0.3;
  vColor = col;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragmentShader = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

unsigned Compile(GLenum type, const std::string& source, Log& log) {
  unsigned shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  int ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char info[2048];
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    log.Error(std::string("Renderer: shader does not compile: ") + info);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

unsigned Link(const char* vertex, const char* fragment, const std::string& defines, Log& log) {
  std::string head = "#version 330 core\n" + defines;
  unsigned vs = Compile(GL_VERTEX_SHADER, head + vertex, log);
  unsigned fs = Compile(GL_FRAGMENT_SHADER, head + fragment, log);
  if (!vs || !fs) return 0;
  unsigned program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  int ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[2048];
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    log.Error(std::string("Renderer: shader does not link: ") + info);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// World to camera, the camera looking along its +Z.
Mat4 ViewMatrix(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
  Mat4 v;
  Vec3 rows[3] = {right, up, forward};
  for (int r = 0; r < 3; ++r) {
    v.at(r, 0) = rows[r].x;
    v.at(r, 1) = rows[r].y;
    v.at(r, 2) = rows[r].z;
    v.at(r, 3) = -Dot(rows[r], eye);
  }
  return v;
}

// Left-handed perspective: camera +Z goes into the screen, depth -1 at near, 1 at far.
Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  Mat4 p;
  p.m = {f / aspect,
         0,
         0,
         0,
         0,
         f,
         0,
         0,
         0,
         0,
         (farZ + nearZ) / (farZ - nearZ),
         1,
         0,
         0,
         -2 * farZ * nearZ / (farZ - nearZ),
         0};
  return p;
}

Mat4 Orthographic(float halfW, float halfH, float nearZ, float farZ) {
  Mat4 p;
  p.m = {1 / halfW,
         0,
         0,
         0,
         0,
         1 / halfH,
         0,
         0,
         0,
         0,
         2 / (farZ - nearZ),
         0,
         0,
         0,
         -(farZ + nearZ) / (farZ - nearZ),
         1};
  return p;
}

void Basis(Vec3 forward, Vec3& right, Vec3& up) {
  Vec3 hint = std::fabs(forward.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  right = Normalize(Cross(hint, forward));
  up = Cross(forward, right);
}

Vec3 Rgb(Color c) {
  return {c.r, c.g, c.b};
}

}  // namespace

bool GlRenderer::Init(Log& log, int shadowMapSize) {
  // Shadows are cast by coarser copies of the round meshes: silhouettes hardly show the difference.
  for (int k = 0; k < 14; ++k) {
    MeshData data = BuildUnitMesh(static_cast<MeshKind>(k % 7), k < 7 ? 16 : 8);
    Mesh& mesh = k < 7 ? meshes_[k] : shadowMeshes_[k - 7];
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vbo);
    glGenBuffers(1, &mesh.ibo);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
    glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(MeshVertex), data.vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * sizeof(uint16_t),
                 data.indices.data(), GL_STATIC_DRAW);
    mesh.indexCount = static_cast<int>(data.indices.size());
    for (int a = 2; a <= 6; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
  }
  glBindVertexArray(0);
  glGenBuffers(1, &instanceBuffer_);

  log_ = &log;
  // The plain lit program up front, so a broken shader shows at start-up.
  if (!Variant(0, 0, false)) return false;
  shadowProgram_ = Link(kShadowVertexShader, kShadowFragmentShader, "", log);
  skyProgram_ = Link(kSkyVertexShader, kSkyFragmentShader, "", log);
  if (!shadowProgram_ || !skyProgram_) return false;
  shadowViewProjLoc_ = glGetUniformLocation(shadowProgram_, "uViewProj");
  skyInvLoc_ = glGetUniformLocation(skyProgram_, "uBasis");
  skyHorizonLoc_ = glGetUniformLocation(skyProgram_, "uHorizon");
  skyZenithLoc_ = glGetUniformLocation(skyProgram_, "uZenith");
  skySunLoc_ = glGetUniformLocation(skyProgram_, "uSunDir");
  skySunColorLoc_ = glGetUniformLocation(skyProgram_, "uSunColor");
  glGenVertexArrays(1, &skyVao_);

  // The shadow map; a 1x1 stand-in when shadows are off keeps the sampler valid.
  // Software GL pays four times for a filtered shadow lookup and for every texel cleared.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::string name = renderer ? renderer : "";
  software_ = name.find("llvmpipe") != std::string::npos ||
              name.find("softpipe") != std::string::npos ||
              name.find("SwiftShader") != std::string::npos;
  if (shadowMapSize < 0) shadowMapSize = software_ ? 0 : 2048;
  shadowSize_ = shadowMapSize;
  if (software_) shadowSize_ = std::min(shadowSize_, 1024);
  int size = std::max(shadowSize_, 1);
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  GLint filter = software_ ? GL_NEAREST : GL_LINEAR;  // linear: 2x2 PCF in one lookup
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float border[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (shadowSize_ > 0) {
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      log.Warning("Renderer: shadow map framebuffer incomplete; drawing without shadows");
      shadowSize_ = 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  return true;
}

const GlRenderer::Program* GlRenderer::Variant(int kind, int lightSlot, bool shadows) {
  Program& v = programs_[(kind * kLightSlots + lightSlot) * 2 + (shadows ? 1 : 0)];
  if (v.id) return &v;
  if (v.failed) return nullptr;
  std::string defines = std::string("#define ") + kModeNames[kind] + " 1\n#define NUM_LIGHTS " +
                        std::to_string(lightSlot) + "\n#define SHADOWS " + (shadows ? "1" : "0") +
                        "\n";
  bool plain = kind == static_cast<int>(ShaderKind::Lit) ||
               kind == static_cast<int>(ShaderKind::Unlit) ||
               kind == static_cast<int>(ShaderKind::Transparent);
  defines += std::string("#define VERTEX_COLOR ") +
             (plain && !shadows && lightSlot == 0 ? "1" : "0") + "\n";
  v.id = Link(kVertexShader, kFragmentShader, defines, *log_);
  if (!v.id) {
    v.failed = true;
    return nullptr;
  }
  unsigned p = v.id;
  Uniforms& u = v.u;
  u.viewProj = glGetUniformLocation(p, "uViewProj");
  u.shadowMat = glGetUniformLocation(p, "uShadowMat");
  u.sunDir = glGetUniformLocation(p, "uSunDir");
  u.sunColor = glGetUniformLocation(p, "uSunColor");
  u.ambient = glGetUniformLocation(p, "uAmbient");
  u.horizon = glGetUniformLocation(p, "uHorizon");
  u.shadowMap = glGetUniformLocation(p, "uShadowMap");
  u.shadowTexel = glGetUniformLocation(p, "uShadowTexel");
  u.lightPos = glGetUniformLocation(p, "uLightPos");
  u.lightDir = glGetUniformLocation(p, "uLightDir");
  u.lightColor = glGetUniformLocation(p, "uLightColor");
  u.camPos = glGetUniformLocation(p, "uCamPos");
  u.fog = glGetUniformLocation(p, "uFog");
  u.time = glGetUniformLocation(p, "uTime");
  u.clip = glGetUniformLocation(p, "uClip");
  return &v;
}

void GlRenderer::Shutdown() {
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
  }
  for (Mesh& m : shadowMeshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
    m = {};
  }
  for (Program& p : programs_) {
    if (p.id) glDeleteProgram(p.id);
    p = {};
  }
  if (shadowProgram_) glDeleteProgram(shadowProgram_);
  if (skyProgram_) glDeleteProgram(skyProgram_);
  shadowProgram_ = skyProgram_ = 0;
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTexture_);
  skyVao_ = instanceBuffer_ = shadowFbo_ = shadowTexture_ = 0;
}

namespace {

// Six planes (a, b, c, d) of a view-projection's clip volume, pointing inwards.
GlRenderer::Frustum FrustumOf(const Mat4& m) {
  GlRenderer::Frustum f;
  for (int i = 0; i < 6; ++i) {
    int axis = i / 2;
    float sign = i % 2 ? -1.0f : 1.0f;
    float p[4];
    for (int c = 0; c < 4; ++c) p[c] = m.at(3, c) + sign * m.at(axis, c);
    float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int c = 0; c < 4; ++c) f[i * 4 + c] = len > 0 ? p[c] / len : 0;
  }
  return f;
}

bool Sees(const GlRenderer::Frustum& f, Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (f[i * 4] * c.x + f[i * 4 + 1] * c.y + f[i * 4 + 2] * c.z + f[i * 4 + 3] < -r) return false;
  return true;
}

// Centre and radius of a sphere round a unit mesh under this matrix.
void Bounds(const Mat4& w, Vec3& c, float& r) {
  c = {w.m[12], w.m[13], w.m[14]};
  Vec3 c0{w.m[0], w.m[1], w.m[2]}, c1{w.m[4], w.m[5], w.m[6]}, c2{w.m[8], w.m[9], w.m[10]};
  r = 0.5f * std::sqrt(Dot(c0, c0) + Dot(c1, c1) + Dot(c2, c2));
}

}  // namespace

// Sorts the frame's items into instanced batches: what the camera sees by (shader, mesh,
// reached by local lights), transparent items back to front, and the shadow casters that lie
// in the sun's box by mesh.
void GlRenderer::BuildBatches(const RenderView& view, Vec3 eye, const Frustum& camera,
                              const Frustum* sunBox) {
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  casters_.clear();
  for (auto& b : buckets_) b.clear();
  for (auto& b : casterBuckets_) b.clear();
  sortedTransparent_.clear();

  for (size_t i = 0; i < view.draws.size(); ++i) {
    const DrawItem& d = view.draws[i];
    int mesh = static_cast<int>(d.mesh), shader = static_cast<int>(d.shader);
    if (mesh < 0 || mesh > 6 || shader < 0 || shader > 5) continue;
    Vec3 c;
    float r;
    Bounds(d.world, c, r);
    bool transparent = d.shader == ShaderKind::Transparent;
    if (sunBox && d.castsShadow && !transparent && d.mesh != MeshKind::Plane && Sees(*sunBox, c, r))
      casterBuckets_[mesh].push_back(static_cast<int>(i));
    if (!Sees(camera, c, r)) continue;
    float dist = Length(c - eye);
    if (transparent) {
      sortedTransparent_.push_back({dist, static_cast<int>(i)});
    } else {
      // Near to far by the far side of the bounds, and the large pieces (ground, roads,
      // buildings) after everything small: the depth test then rejects hidden fragments
      // before they are shaded.
      int big = r > kLargeRadius ? 1 : 0;
      buckets_[((big * 6 + shader) * 7 + mesh) * 2 + (LitByLocals(c, r) ? 1 : 0)].push_back(
          {dist + r, static_cast<int>(i)});
    }
  }
  auto push = [&](const DrawItem& d) {
    Instance in;
    std::copy(d.world.m.begin(), d.world.m.end(), in.world);
    in.color[0] = d.color.r;
    in.color[1] = d.color.g;
    in.color[2] = d.color.b;
    in.color[3] = d.color.a;
    instances_.push_back(in);
  };
  for (int key = 0; key < kBuckets; ++key) {
    auto& bucket = buckets_[key];
    if (bucket.empty()) continue;
    std::sort(bucket.begin(), bucket.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    opaque_.push_back({key / 14 % 6, key / 2 % 7, static_cast<int>(instances_.size()),
                       static_cast<int>(bucket.size()), key % 2 == 1, key >= kBuckets / 2});
    for (const auto& entry : bucket) push(view.draws[entry.second]);
  }
  // Neighbours with the same mesh share a draw.
  std::sort(sortedTransparent_.begin(), sortedTransparent_.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [dist, i] : sortedTransparent_) {
    const DrawItem& d = view.draws[i];
    int mesh = static_cast<int>(d.mesh);
    if (!transparent_.empty() && transparent_.back().mesh == mesh)
      ++transparent_.back().count;
    else
      transparent_.push_back({2, mesh, static_cast<int>(instances_.size()), 1, true});
    push(d);
  }
  for (int mesh = 0; mesh < 7; ++mesh) {
    if (casterBuckets_[mesh].empty()) continue;
    casters_.push_back({0, mesh, static_cast<int>(instances_.size()),
                        static_cast<int>(casterBuckets_[mesh].size()), false});
    for (int i : casterBuckets_[mesh]) push(view.draws[i]);
  }
}

// Whether any of the frame's point or spot lights can reach the item's bounding sphere.
bool GlRenderer::LitByLocals(Vec3 c, float r) const {
  for (const LightItem* l : locals_) {
    Vec3 to = c - l->position;
    float dist = Length(to);
    if (dist > l->range + r) continue;
    if (l->kind != LightItem::Kind::Spot || dist <= r) return true;
    float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
    float widen = std::asin(std::min(r / dist, 1.0f));
    if (Dot(to / dist, Normalize(l->direction)) >= std::cos(std::min(half + widen, kPi)))
      return true;
  }
  return false;
}

void GlRenderer::BindInstances(const Mesh& mesh, int first) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  size_t base = static_cast<size_t>(first) * sizeof(Instance);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                        reinterpret_cast<void*>(base + offsetof(Instance, color)));
}

bool GlRenderer::ComputeShadowMatrix(const LightItem* sun, Vec3 eye, Vec3 forward) {
  if (!sun || !sun->shadows || shadowSize_ <= 0) return false;
  // Focus where the camera looks at the ground, not too far away.
  Vec3 focus = eye + forward * 20.0f;
  if (forward.y < -0.05f) {
    float t = -eye.y / forward.y;
    if (t > 0 && t < 60) focus = eye + forward * t;
  }
  Vec3 dir = Normalize(sun->direction);
  if (Length(dir) < 0.5f) return false;
  Vec3 right, up;
  Basis(dir, right, up);
  // Snap the focus to whole texels so shadow edges do not crawl as the camera moves.
  float texel = 2 * kShadowHalfExtent / shadowSize_;
  float x = std::floor(Dot(right, focus) / texel) * texel;
  float y = std::floor(Dot(up, focus) / texel) * texel;
  Vec3 centre = right * x + up * y + dir * Dot(dir, focus);
  Mat4 lightView = ViewMatrix(centre - dir * (kShadowDepth * 0.5f), right, up, dir);
  shadowViewProj_ = Orthographic(kShadowHalfExtent, kShadowHalfExtent, 0, kShadowDepth) * lightView;
  return true;
}

void GlRenderer::SetFrameUniforms(const Program& program, const RenderView& view,
                                  const LightItem* sun, const Mat4& viewProj, Vec3 eye,
                                  float seconds) {
  const Uniforms& u = program.u;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj.m.data());
  // Shadow lookups in [0,1] texture space.
  Mat4 bias;
  bias.m = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  Mat4 shadowMat = bias * shadowViewProj_;
  glUniformMatrix4fv(u.shadowMat, 1, GL_FALSE, shadowMat.m.data());
  Vec3 sunDir = sun ? Normalize(sun->direction) : Vec3{0, -1, 0};
  Vec3 sunColor = sun ? Rgb(sun->color) * sun->intensity : Vec3{};
  glUniform3f(u.sunDir, sunDir.x, sunDir.y, sunDir.z);
  glUniform3f(u.sunColor, sunColor.x, sunColor.y, sunColor.z);
  glUniform3f(u.ambient, view.ambient.r, view.ambient.g, view.ambient.b);
  glUniform3f(u.horizon, horizon_.x, horizon_.y, horizon_.z);
  glUniform3f(u.camPos, eye.x, eye.y, eye.z);
  glUniform1i(u.shadowMap, 1);
  glUniform1f(u.shadowTexel, shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
  int slots = static_cast<int>(lightPos_.size() / 4);
  if (slots) {
    glUniform4fv(u.lightPos, slots, lightPos_.data());
    glUniform4fv(u.lightDir, slots, lightDir_.data());
    glUniform4fv(u.lightColor, slots, lightColor_.data());
  }
  glUniform1f(u.fog, view.fogDensity);
  glUniform1f(u.time, seconds);
  // Planes that keep everything: some drivers clip by the distances even when disabled.
  const float keep[8] = {0, 0, 0, 1, 0, 0, 0, 1};
  glUniform4fv(u.clip, 2, keep);
}

void GlRenderer::SetLights(const Program& program, const std::vector<int>& slots) {
  slabPos_.clear();
  slabDir_.clear();
  slabColor_.clear();
  for (int i : slots)
    for (int c = 0; c < 4; ++c) {
      slabPos_.push_back(lightPos_[i * 4 + c]);
      slabDir_.push_back(lightDir_[i * 4 + c]);
      slabColor_.push_back(lightColor_[i * 4 + c]);
    }
  int n = static_cast<int>(slots.size());
  if (n) {
    glUniform4fv(program.u.lightPos, n, slabPos_.data());
    glUniform4fv(program.u.lightDir, n, slabDir_.data());
    glUniform4fv(program.u.lightColor, n, slabColor_.data());
  }
}

// Large items (ground, roads) reached by local lights, drawn in slabs across the view
// direction, each clipped to its slab and shaded with only the lights that reach into it:
// most of the ground then pays for one light or none. The lights' reach ends exactly at their
// range and cone, so the picture is the same.
void GlRenderer::DrawInSlabs(const Batch& b, Vec3 forward,
                             const std::function<const Program*(int)>& use) {
  Vec3 u{forward.x, 0, forward.z};
  u = Length(u) > 0.1f ? Normalize(u) : Vec3{0, 0, 1};
  // Each light's extent along u: a sphere for a point light, the solid cone for a spot.
  std::vector<std::pair<float, float>> reach;
  std::vector<float> cuts;
  for (const LightItem* l : locals_) {
    float at = Dot(l->position, u), range = std::max(l->range, 0.01f);
    float lo = at - range, hi = at + range;
    if (l->kind == LightItem::Kind::Spot) {
      float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
      float theta = std::acos(std::clamp(Dot(Normalize(l->direction), u), -1.0f, 1.0f));
      lo = at + range * std::min(0.0f, std::cos(std::min(theta + half, kPi)));
      hi = at + range * std::max(0.0f, std::cos(std::max(theta - half, 0.0f)));
    }
    reach.push_back({lo, hi});
    cuts.push_back(lo);
    cuts.push_back(hi);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  glEnable(GL_CLIP_DISTANCE0);
  glEnable(GL_CLIP_DISTANCE1);
  std::vector<int> lights, after;
  float from = -1e30f;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    float to = k < cuts.size() ? cuts[k] : 1e30f;
    lights.clear();
    for (size_t i = 0; i < reach.size(); ++i)
      if (reach[i].first < to && reach[i].second > from) lights.push_back(static_cast<int>(i));
    // Neighbouring slabs lit alike are drawn as one.
    float end = to;
    while (k < cuts.size()) {
      float next = k + 1 < cuts.size() ? cuts[k + 1] : 1e30f;
      after.clear();
      for (size_t i = 0; i < reach.size(); ++i)
        if (reach[i].first < next && reach[i].second > end) after.push_back(static_cast<int>(i));
      if (after != lights) break;
      end = next;
      ++k;
    }
    if (const Program* p = use(static_cast<int>(lights.size()))) {
      SetLights(*p, lights);
      // Keep from <= u.p <= end; the open ends clip nothing.
      float planes[8] = {u.x, u.y, u.z, -from, -u.x, -u.y, -u.z, end};
      if (from < -1e29f) planes[0] = planes[1] = planes[2] = 0, planes[3] = 1;
      if (end > 1e29f) planes[4] = planes[5] = planes[6] = 0, planes[7] = 1;
      glUniform4fv(p->u.clip, 2, planes);
      DrawBatch(b, false);
    }
    from = end;
  }
  glDisable(GL_CLIP_DISTANCE0);
  glDisable(GL_CLIP_DISTANCE1);
}

void GlRenderer::DrawBatch(const Batch& b, bool shadowPass) {
  const Mesh& mesh = shadowPass ? shadowMeshes_[b.mesh] : meshes_[b.mesh];
  bool twoSided =
      b.mesh == static_cast<int>(MeshKind::Plane) || b.mesh == static_cast<int>(MeshKind::Quad);
  if (!shadowPass) {
    if (twoSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
  }
  BindInstances(mesh, b.first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, nullptr, b.count);
}

void GlRenderer::DrawBatches(const std::vector<Batch>& batches, bool shadowPass) {
  for (const Batch& b : batches) DrawBatch(b, shadowPass);
}

void GlRenderer::Draw(const RenderView& view, int width, int height, float seconds) {
  if (width <= 0 || height <= 0) return;

  int boundFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundFbo);

  // Camera; without one, a view from behind and above the origin.
  CameraItem cam = view.camera;
  if (!view.hasCamera) {
    cam.position = {0, 8, -14};
    cam.rotation = Quat::Euler({25, 0, 0});
  }
  Vec3 eye = cam.position, forward = cam.rotation.Forward(), right = cam.rotation.Right(),
       up = cam.rotation.Up();
  float aspect = static_cast<float>(width) / height;
  Mat4 proj = cam.orthographic
                  ? Orthographic(cam.orthoSize * aspect, cam.orthoSize, cam.nearZ, cam.farZ)
                  : Perspective(cam.fovY, aspect, cam.nearZ, cam.farZ);
  Mat4 viewProj = proj * ViewMatrix(eye, right, up, forward);

  // Sun: the first directional light that casts shadows, else the first directional light.
  const LightItem* sun = nullptr;
  for (const LightItem& l : view.lights)
    if (l.kind == LightItem::Kind::Directional && (!sun || (l.shadows && !sun->shadows))) sun = &l;
  // Point and spot lights nearest the camera.
  std::vector<std::pair<float, const LightItem*>> locals;
  for (const LightItem& l : view.lights)
    if (l.kind != LightItem::Kind::Directional && l.intensity > 0)
      locals.push_back({Distance(l.position, eye) - l.range, &l});
  std::sort(locals.begin(), locals.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t lightCount = std::min<size_t>(locals.size(), software_ ? kMaxLightsSoftware : kMaxLights);
  locals_.clear();
  for (size_t i = 0; i < lightCount; ++i) locals_.push_back(locals[i].second);
  lightSlot_ = static_cast<int>(lightCount);
  lightPos_.clear();
  lightDir_.clear();
  lightColor_.clear();
  for (size_t i = 0; i < lightCount; ++i) {
    const LightItem& l = *locals[i].second;
    bool spot = l.kind == LightItem::Kind::Spot;
    float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
    Vec3 d = Normalize(l.direction);
    // w: 1/range², cosine of the cone's edge, 1/(width of the soft edge in cosine).
    float range = std::max(l.range, 0.01f);
    float outer = spot ? std::cos(half) : -2.0f, inner = spot ? std::cos(half * 0.75f) : -1.0f;
    lightPos_.insert(lightPos_.end(),
                     {l.position.x, l.position.y, l.position.z, 1 / (range * range)});
    lightDir_.insert(lightDir_.end(), {d.x, d.y, d.z, outer});
    lightColor_.insert(lightColor_.end(),
                       {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity,
                        1 / std::max(inner - outer, 1e-3f)});
  }
  Vec3 sky = Rgb(view.sky);
  // A paler band at the horizon by day; a dark night sky stays dark.
  float bright = std::clamp(std::max({sky.x, sky.y, sky.z}) * 1.2f, 0.0f, 1.0f);
  horizon_ = sky + (Vec3{1, 1, 1} - sky) * (0.35f * bright * bright);
  Vec3 zenith = sky * 0.72f;

  shadowsThisFrame_ = ComputeShadowMatrix(sun, eye, forward);
  Frustum sunBox = FrustumOf(shadowViewProj_);
  BuildBatches(view, eye, FrustumOf(viewProj), shadowsThisFrame_ ? &sunBox : nullptr);
  if (instances_.size() > instanceCapacity_) {
    instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_ * sizeof(Instance), nullptr, GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, instances_.size() * sizeof(Instance), instances_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  if (shadowsThisFrame_) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowViewProjLoc_, 1, GL_FALSE, shadowViewProj_.m.data());
    DrawBatches(casters_, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, boundFbo);
  glViewport(0, 0, width, height);
  glClear(GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glActiveTexture(GL_TEXTURE0);

  // Sky first, without depth test: on software GL a depth test costs more than the sky.
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glUseProgram(skyProgram_);
  float tanY = cam.orthographic ? 0.6f : std::tan(cam.fovY * kDegToRad * 0.5f);
  Vec3 bx = right * (tanY * aspect), by = up * tanY;
  float basis[9] = {bx.x, bx.y, bx.z, by.x, by.y, by.z, forward.x, forward.y, forward.z};
  glUniformMatrix3fv(skyInvLoc_, 1, GL_FALSE, basis);
  glUniform3f(skyHorizonLoc_, horizon_.x, horizon_.y, horizon_.z);
  glUniform3f(skyZenithLoc_, zenith.x, zenith.y, zenith.z);
  Vec3 sunDir = sun ? Normalize(sun->direction) : Vec3{0, -1, 0};
  Vec3 sunColor = sun ? Rgb(sun->color) * std::min(sun->intensity, 1.0f) : Vec3{};
  glUniform3f(skySunLoc_, sunDir.x, sunDir.y, sunDir.z);
  glUniform3f(skySunColorLoc_, sunColor.x, sunColor.y, sunColor.z);
  glBindVertexArray(skyVao_);
  // Rows of the grid well below the horizon and away from the sun's glow are all one colour,
  // mostly hidden by the ground: a clear fills them for a fraction of the sky's cost.
  auto plainCorner = [&](int column, int row) {
    Vec3 d = Normalize(bx * (2.0f * column / kSkyColumns - 1) + by * (2.0f * row / kSkyRows - 1) +
                       forward);
    return d.y <= -0.25f && (Length(sunColor) <= 0 || Dot(d, -sunDir) <= 0.6f);
  };
  bool plainRow[kSkyRows + 1];
  for (int row = 0; row <= kSkyRows; ++row) {
    plainRow[row] = true;
    for (int column = 0; column <= kSkyColumns && plainRow[row]; ++column)
      plainRow[row] = plainCorner(column, row);
  }
  int from = 0;
  while (from < kSkyRows && plainRow[from] && plainRow[from + 1]) ++from;
  if (from > 0) {
    Vec3 below = horizon_ * 0.75f;
    glClearColor(below.x, below.y, below.z, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  if (from < kSkyRows)
    glDrawArrays(GL_TRIANGLES, from * kSkyColumns * 6, (kSkyRows - from) * kSkyColumns * 6);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);

  // One program per shader kind this frame, its uniforms set once.
  auto use = [&](int kind, bool lights) {
    const Program* p = Variant(kind, lights ? lightSlot_ : 0, shadowsThisFrame_);
    if (!p) return false;
    glUseProgram(p->id);
    SetFrameUniforms(*p, view, sun, viewProj, eye, seconds);
    return true;
  };
  int current = -1;
  bool usable = false;
  for (const Batch& b : opaque_) {
    if (software_ && b.large && b.lights) {
      DrawInSlabs(b, forward, [&](int lights) -> const Program* {
        const Program* p = Variant(b.shader, lights, shadowsThisFrame_);
        if (!p) return nullptr;
        glUseProgram(p->id);
        SetFrameUniforms(*p, view, sun, viewProj, eye, seconds);
        return p;
      });
      current = -1;
      continue;
    }
    int key = b.shader * 2 + (b.lights ? 1 : 0);
    if (key != current) usable = use(b.shader, b.lights);
    current = key;
    if (usable) DrawBatch(b, false);
  }

  if (!transparent_.empty()) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (use(static_cast<int>(ShaderKind::Transparent), true)) DrawBatches(transparent_, false);
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace bp
