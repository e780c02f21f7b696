#define GL_GLEXT_PROTOTYPES 1
#include "frontend/GlRenderer.hpp"

#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>

#include "engine/GlowShape.hpp"
#include "engine/Log.hpp"
#include "frontend/UnitMeshes.hpp"
#include "Shaders.hpp"

namespace bp {
namespace {

// Shader modes, one compiled program each: no per-fragment branching on the material.
// GLOW is unlit too; it differs in how it is blended.
const char* const kModeNames[7] = {"LIT",    "UNLIT",   "TRANSPARENT", "WATER",
                                   "STRIPES", "CHECKER", "UNLIT"};

constexpr int kSkyColumns = 8, kSkyRows = 16;  // as in sky.vert.glsl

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

Vec3 Rgb(Color c) {
  return {c.r, c.g, c.b};
}

// Textures' minifying filter; software GL takes one mip level a pixel, no blend between levels.
GLint MinFilter(bool software) {
  return software ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
}

// What the shader's uTiling says: a model's own UVs (0), repeats per metre in world space, or
// (a material tiling of 0 on a unit mesh) once over the mesh in its own space (-1).
float TilingUniform(const DrawBatch& b) {
  if (b.mesh >= kUnitMeshCount) return 0.0f;
  return b.tiling > 0 ? b.tiling : -1.0f;
}

}  // namespace

unsigned LinkGlProgram(const char* vertex, const char* fragment, const std::string& defines,
                       Log& log) {
  return Link(vertex, fragment, defines, log);
}

template <class Vertex, class Index>
void GlRenderer::UploadMesh(Mesh& mesh, const std::vector<Vertex>& vertices,
                            const std::vector<Index>& indices) {
  static_assert(sizeof(Index) == 2 || sizeof(Index) == 4);
  mesh.indexType = sizeof(Index) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(Vertex), vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, nx)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(Index), indices.data(),
               GL_STATIC_DRAW);
  mesh.indexCount = static_cast<int>(indices.size());
  for (int a = 2; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
}

bool GlRenderer::Init(Log& log, int shadowMapSize) {
  // Shadows are cast by coarser copies of the round meshes: silhouettes hardly show the difference.
  meshes_.assign(kUnitMeshCount, Mesh{});
  meshRadius_.assign(kUnitMeshCount, 1.0f);
  lods_.assign(kUnitMeshCount, MeshLod{});
  copiesKnown_.assign(kUnitMeshCount, true);
  // Capsules (cactus limbs, people) are small wherever they stand: ten sides do for them.
  for (int k = 0; k < 14; ++k) {
    MeshKind kind = static_cast<MeshKind>(k % 7);
    MeshData data = BuildUnitMesh(kind, k >= 7 ? 8 : kind == MeshKind::Capsule ? 10 : 16);
    UploadMesh(k < 7 ? meshes_[k] : shadowMeshes_[k - 7], data.vertices, data.indices);
  }
  glBindVertexArray(0);
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &pieceBuffer_);
  // The unit meshes have no UVs and no material colour of their own: the constant values of
  // the attributes they leave off.
  glVertexAttrib2f(7, 0, 0);
  glVertexAttrib4f(8, 1, 1, 1, 1);
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);

  log_ = &log;
  // The plain lit program up front, so a broken shader shows at start-up.
  if (!Variant(0, 0, 0, false, 0)) return false;
  shadowProgram_ = Link(shaders::kShader_shadow_vert, shaders::kShader_shadow_frag, "", log);
  if (!shadowProgram_) return false;
  shadowViewProjLoc_ = glGetUniformLocation(shadowProgram_, "uViewProj");
  for (int stars = 0; stars < 2; ++stars) {
    SkyProgram& sky = sky_[stars];
    sky.id = Link(shaders::kShader_sky_vert, shaders::kShader_sky_frag,
                  stars ? "#define STARS 1\n" : "#define STARS 0\n", log);
    if (!sky.id) return false;
    sky.basis = glGetUniformLocation(sky.id, "uBasis");
    sky.horizon = glGetUniformLocation(sky.id, "uHorizon");
    sky.zenith = glGetUniformLocation(sky.id, "uZenith");
    sky.sun = glGetUniformLocation(sky.id, "uSunDir");
    sky.sunColor = glGetUniformLocation(sky.id, "uSunColor");
  }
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

const GlRenderer::Program* GlRenderer::Variant(int kind, int lightSlot, int spots, bool shadows,
                                               int look) {
  spots = std::clamp(spots, 0, lightSlot);
  look = std::clamp(look, 0, 2);
  Program& v = programs_[(((kind * kLightSlots + lightSlot) * kLightSlots + spots) * 2 +
                          (shadows ? 1 : 0)) * 3 + look];
  if (v.id) return &v;
  if (v.failed) return nullptr;
  std::string defines = std::string("#define ") + kModeNames[kind] + " 1\n#define GLOW " +
                        (kind == static_cast<int>(ShaderKind::Glow) ? "1" : "0") +
                        "\n#define NUM_LIGHTS " + std::to_string(lightSlot) +
                        "\n#define NUM_SPOTS " + std::to_string(spots) +
                        "\n#define SHADOWS " + (shadows ? "1" : "0") + "\n";
  bool plain = kind == static_cast<int>(ShaderKind::Lit) ||
               kind == static_cast<int>(ShaderKind::Unlit) ||
               kind == static_cast<int>(ShaderKind::Transparent) ||
               kind == static_cast<int>(ShaderKind::Glow);
  // Added light is unlit: it takes its colour per vertex whether the sun casts shadows or not.
  bool glow = kind == static_cast<int>(ShaderKind::Glow);
  defines += std::string("#define VERTEX_COLOR ") +
             (plain && (!shadows || glow) && lightSlot == 0 ? "1" : "0") + "\n";
  defines += std::string("#define TEXTURED ") + (look > 0 ? "1" : "0") + "\n";
  defines += std::string("#define ROUND_POOL ") + (look == 2 ? "1" : "0") + "\n";
  v.id = Link(shaders::kShader_lit_vert, shaders::kShader_lit_frag, defines, *log_);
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
  u.texture = glGetUniformLocation(p, "uTexture");
  u.tiling = glGetUniformLocation(p, "uTiling");
  u.glow = glGetUniformLocation(p, "uGlow");
  return &v;
}

void GlRenderer::Shutdown() {
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  meshes_.clear();
  meshRadius_.clear();
  for (unsigned& t : textures_)
    if (t) glDeleteTextures(1, &t);
  textures_.clear();
  FreeGlowShapes();
  models_ = nullptr;
  glDeleteTextures(1, &whiteTexture_);
  whiteTexture_ = 0;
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
  for (SkyProgram& sky : sky_) {
    if (sky.id) glDeleteProgram(sky.id);
    sky = {};
  }
  shadowProgram_ = 0;
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &pieceBuffer_);
  pieceBuffer_ = 0;
  pieceCapacity_ = 0;
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTexture_);
  skyVao_ = instanceBuffer_ = shadowFbo_ = shadowTexture_ = 0;
}

void GlRenderer::BindInstances(const Mesh& mesh, int first, unsigned buffer) {
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, buffer ? buffer : instanceBuffer_);
  size_t base = static_cast<size_t>(first) * sizeof(DrawInstance);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                          reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(DrawInstance),
                        reinterpret_cast<void*>(base + offsetof(DrawInstance, color)));
}

void GlRenderer::SetFrameUniforms(const Program& program, const RenderView& view, float seconds) {
  const RenderPlan& p = plan_;
  const Uniforms& u = program.u;
  glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, p.viewProj.m.data());
  // Shadow lookups in [0,1] texture space.
  Mat4 bias;
  bias.m = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1};
  Mat4 shadowMat = bias * p.shadowViewProj;
  glUniformMatrix4fv(u.shadowMat, 1, GL_FALSE, shadowMat.m.data());
  glUniform3f(u.sunDir, p.sunDir.x, p.sunDir.y, p.sunDir.z);
  glUniform3f(u.sunColor, p.sunColor.x, p.sunColor.y, p.sunColor.z);
  glUniform3f(u.ambient, view.ambient.r, view.ambient.g, view.ambient.b);
  glUniform3f(u.horizon, p.horizon.x, p.horizon.y, p.horizon.z);
  glUniform3f(u.camPos, p.eye.x, p.eye.y, p.eye.z);
  glUniform1i(u.shadowMap, 1);
  glUniform1f(u.shadowTexel, shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
  int slots = static_cast<int>(p.lightPos.size() / 4);
  if (slots) {
    glUniform4fv(u.lightPos, slots, p.lightPos.data());
    glUniform4fv(u.lightDir, slots, p.lightDir.data());
    glUniform4fv(u.lightColor, slots, p.lightColor.data());
  }
  glUniform1f(u.fog, view.fogDensity);
  glUniform1f(u.glow, p.glow);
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
      slabPos_.push_back(plan_.lightPos[i * 4 + c]);
      slabDir_.push_back(plan_.lightDir[i * 4 + c]);
      slabColor_.push_back(plan_.lightColor[i * 4 + c]);
    }
  int n = static_cast<int>(slots.size());
  if (n) {
    glUniform4fv(program.u.lightPos, n, slabPos_.data());
    glUniform4fv(program.u.lightDir, n, slabDir_.data());
    glUniform4fv(program.u.lightColor, n, slabColor_.data());
  }
}

// Level ground with its texture laid in world space (aprons, grass, roads), on software GL:
// the plan's texture bands for it, each band to sample only the one mip level it needs, into
// bands_. llvmpipe picking a level for every pixel costs more than the lookup itself, and a
// small level stays in the cache. False for anything else.
bool GlRenderer::TextureBandsFor(const bp::DrawBatch& b, Vec3& axis) {
  if (!software_ || !b.large || b.texture < 0 || b.tiling <= 0 || !models_ ||
      b.texture >= models_->Textures())
    return false;
  bool box = b.mesh == static_cast<int>(MeshKind::Box);
  if (!box && b.mesh != static_cast<int>(MeshKind::Plane)) return false;
  // Every piece lies flat, its top within a metre of the first's.
  float surfaceY = 0;
  for (int i = b.first; i < b.first + b.count; ++i) {
    const float* m = plan_.instances[i].world;
    Vec3 c0{m[0], m[1], m[2]}, c1{m[4], m[5], m[6]}, c2{m[8], m[9], m[10]};
    float h = Length(c1);
    if (h <= 0 || std::fabs(c1.y) < 0.95f * h) return false;
    if (box && h > 0.25f * std::min(Length(c0), Length(c2))) return false;
    float top = m[13] + (box ? 0.5f * std::fabs(c1.y) : 0.0f);
    if (i == b.first) surfaceY = top;
    else if (std::fabs(top - surfaceY) > 1) return false;
  }
  const ModelImage& image = models_->Image(b.texture);
  plan_.TextureBands(static_cast<float>(std::max(image.width, image.height)) * b.tiling,
                     1 + static_cast<int>(image.mips.size()), surfaceY, bands_, axis);
  return true;
}

// Clip distances that keep from <= u.p <= to; an open end (+-1e30) clips nothing.
void GlRenderer::SetSlabPlanes(const Program& p, Vec3 u, float from, float to) {
  float planes[8] = {u.x, u.y, u.z, -from, -u.x, -u.y, -u.z, to};
  if (from < -1e29f) planes[0] = planes[1] = planes[2] = 0, planes[3] = 1;
  if (to > 1e29f) planes[4] = planes[5] = planes[6] = 0, planes[7] = 1;
  glUniform4fv(p.u.clip, 2, planes);
}

// Large items drawn in pieces along the view direction, each clipped to its piece. Items that
// local lights reach (ground, roads) go in the plan's slabs, each shaded with only the lights
// that reach into it: most of the ground then pays for one light or none. Level textured
// ground goes in texture bands (above), split further where slabs and bands cross. False,
// drawing nothing, where neither applies.
bool GlRenderer::DrawInPieces(const bp::DrawBatch& b,
                              const std::function<const Program*(int, int)>& use) {
  bool lit = software_ && b.large && b.lights;
  Vec3 u;
  bool banded = TextureBandsFor(b, u);
  if (!lit && !banded) return false;
  if (lit) {
    plan_.Slabs(slabs_, u);
  } else {
    slabs_.clear();
    slabs_.push_back({-1e30f, 1e30f, {}});
  }
  if (!banded) {
    bands_.clear();
    bands_.push_back({-1e30f, 1e30f, 0});
  }
  if (banded) {
    glBindTexture(GL_TEXTURE_2D, TextureObject(b.texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  ReachAlong(b, u);
  glEnable(GL_CLIP_DISTANCE0);
  glEnable(GL_CLIP_DISTANCE1);
  for (const RenderPlan::Slab& slab : slabs_) {
    const Program* p = nullptr;
    for (const RenderPlan::TextureBand& band : bands_) {
      float from = std::max(slab.from, band.from), to = std::min(slab.to, band.to);
      if (from >= to) continue;
      if (!p) {
        int spots = static_cast<int>(std::count_if(slab.lights.begin(), slab.lights.end(),
                                                   [&](int i) { return i < plan_.spots; }));
        p = use(static_cast<int>(slab.lights.size()), spots);
        if (!p) break;
        SetLights(*p, slab.lights);
      }
      // DrawOne binds this same texture, so it stays bound between the pieces.
      if (banded) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, band.level);
      SetSlabPlanes(*p, u, from, to);
      DrawPiece(b, from, to);
    }
  }
  glDisable(GL_CLIP_DISTANCE0);
  glDisable(GL_CLIP_DISTANCE1);
  if (banded) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(software_));
  }
  return true;
}

// Where each instance's bounds begin and end along `u`: a unit mesh lies within its unit cube,
// a model within its sphere round the origin.
void GlRenderer::ReachAlong(const bp::DrawBatch& b, Vec3 u) {
  reach_.clear();
  const bool unit = b.mesh < kUnitMeshCount;
  const float radius = unit ? 0 : meshRadius_[b.mesh];
  for (int i = b.first; i < b.first + b.count; ++i) {
    const float* m = plan_.instances[i].world;
    float ax = m[0] * u.x + m[1] * u.y + m[2] * u.z, ay = m[4] * u.x + m[5] * u.y + m[6] * u.z,
          az = m[8] * u.x + m[9] * u.y + m[10] * u.z;
    float at = m[12] * u.x + m[13] * u.y + m[14] * u.z;
    float half = unit ? 0.5f * (std::fabs(ax) + std::fabs(ay) + std::fabs(az))
                      : radius * std::sqrt(ax * ax + ay * ay + az * az);
    reach_.push_back({at - half, at + half});
  }
}

// A piece's clip planes keep nothing of an instance that ends before it or starts after it, so
// only those reaching into it are drawn (the same pixels, in the same order): of a road's or a
// ground's many boxes most lie in one or two pieces. With a margin well above the rounding of
// the shader's own distances.
void GlRenderer::DrawPiece(const bp::DrawBatch& b, float from, float to) {
  pieceInstances_.clear();
  for (int k = 0; k < b.count; ++k) {
    auto [lo, hi] = reach_[k];
    float margin = 0.01f + 1e-4f * (std::fabs(lo) + std::fabs(hi));
    if (hi + margin >= from && lo - margin <= to)
      pieceInstances_.push_back(plan_.instances[b.first + k]);
  }
  if (pieceInstances_.empty()) return;
  if (pieceInstances_.size() == static_cast<size_t>(b.count)) {
    DrawOne(b, false);
    return;
  }
  // Appended to the frame's piece buffer, so that no draw's instances are written over.
  const size_t n = pieceInstances_.size();
  glBindBuffer(GL_ARRAY_BUFFER, pieceBuffer_);
  if (pieceUsed_ + n > pieceCapacity_) {
    pieceCapacity_ = std::max(2 * pieceCapacity_, std::max<size_t>(n, 256));
    glBufferData(GL_ARRAY_BUFFER, pieceCapacity_ * sizeof(DrawInstance), nullptr, GL_STREAM_DRAW);
    pieceUsed_ = 0;
  }
  glBufferSubData(GL_ARRAY_BUFFER, pieceUsed_ * sizeof(DrawInstance), n * sizeof(DrawInstance),
                  pieceInstances_.data());
  bp::DrawBatch part = b;
  part.first = static_cast<int>(pieceUsed_);
  part.count = static_cast<int>(n);
  pieceUsed_ += n;
  DrawOne(part, false, pieceBuffer_);
}

void GlRenderer::DrawOne(const bp::DrawBatch& b, bool shadowPass, unsigned buffer) {
  const Mesh& mesh =
      shadowPass && b.mesh < kUnitMeshCount ? shadowMeshes_[b.mesh] : meshes_[b.mesh];
  bool twoSided =
      b.mesh == static_cast<int>(MeshKind::Plane) || b.mesh == static_cast<int>(MeshKind::Quad);
  if (!shadowPass) {
    if (twoSided)
      glDisable(GL_CULL_FACE);
    else
      glEnable(GL_CULL_FACE);
  }
  BindInstances(mesh, b.first, buffer);
  if (shadowPass || mesh.parts.empty()) {
    if (!shadowPass) glBindTexture(GL_TEXTURE_2D, TextureObject(b.texture));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, mesh.indexType, nullptr, b.count);
    return;
  }
  // A model: each of its parts with its own texture, else the material's.
  for (const ModelMesh::Part& part : mesh.parts) {
    glBindTexture(GL_TEXTURE_2D, TextureObject(part.texture >= 0 ? part.texture : b.texture));
    glDrawElementsInstanced(GL_TRIANGLES, part.indexCount, mesh.indexType,
                            reinterpret_cast<void*>(size_t(part.firstIndex) * sizeof(uint32_t)),
                            b.count);
  }
}

// A texture lookup costs software GL as much as the rest of a plain fragment: items whose
// material and model parts carry no texture are drawn by the variant without one.
bool GlRenderer::Textured(const bp::DrawBatch& b) const {
  return b.texture >= 0 || (b.mesh < static_cast<int>(meshes_.size()) && meshes_[b.mesh].textured);
}

const GlRenderer::GlowShape* GlRenderer::ShapeOf(const bp::DrawBatch& b) {
  if (b.shader != static_cast<int>(ShaderKind::Glow) ||
      b.mesh != static_cast<int>(MeshKind::Plane) || TilingUniform(b) >= 0 || !models_ ||
      b.texture < 0 || b.texture >= models_->Textures())
    return nullptr;
  if (glowShapes_.size() < size_t(models_->Textures())) glowShapes_.resize(models_->Textures());
  GlowShape& shape = glowShapes_[b.texture];
  if (shape.known) return &shape;
  shape.known = true;
  const ModelImage& image = models_->Image(b.texture);
  shape.width = static_cast<float>(std::max(image.width, 1));
  shape.height = static_cast<float>(std::max(image.height, 1));
  shape.round = IsRoundPool(image);
  // The plane's texture coordinates are its own x and z plus a half (TilingUniform's -1).
  auto upload = [&](Mesh& mesh, const std::vector<UvPoint>& corners) {
    if (corners.size() < 3) return;
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    for (const UvPoint& c : corners) vertices.push_back({c.u - 0.5f, 0, c.v - 0.5f, 0, 1, 0});
    for (size_t k = 1; k + 1 < corners.size(); ++k)
      indices.insert(indices.end(), {0, static_cast<uint16_t>(k), static_cast<uint16_t>(k + 1)});
    UploadMesh(mesh, vertices, indices);
    glBindVertexArray(0);
  };
  GlowOutline outline = LitOutline(image);
  shape.levels = outline.levels;
  upload(shape.outline, outline.corners);
  if (shape.round) upload(shape.circle, RoundOutline());
  return &shape;
}

// The coarsest mip level a lookup can take on a flat decal: at its farthest corner, `h` above
// the decal's plane, a pixel spans pixelAngle * distance² / h along the view and pixelAngle *
// distance across it, each counted in texels that way. A flat projection, or an eye in the
// plane, counts as coarse.
float GlRenderer::DecalLevel(const DrawInstance& in, const GlowShape& shape) const {
  const RenderPlan& p = plan_;
  const float* m = in.world;
  Vec3 c0{m[0], m[1], m[2]}, c2{m[8], m[9], m[10]}, c{m[12], m[13], m[14]};
  Vec3 n = Cross(c2, c0);
  float su = Length(c0), sv = Length(c2);
  if (p.camera.orthographic || Length(n) <= 0 || su <= 0 || sv <= 0 || p.height <= 0) return 1e9f;
  n = Normalize(n);
  float h = std::fabs(Dot(p.eye - c, n));
  if (h < 1e-3f) return 1e9f;
  Vec3 far = c;
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.5f, 0.5f})
      if (Length(c + c0 * x + c2 * z - p.eye) > Length(far - p.eye)) far = c + c0 * x + c2 * z;
  float d = Length(far - p.eye);
  Vec3 along = far - p.eye - n * Dot(far - p.eye, n);
  along = Length(along) > 0 ? Normalize(along) : c0 / su;
  Vec3 across = Cross(n, along);
  // Texels a metre that way on the decal.
  auto texels = [&](Vec3 w) {
    return std::hypot(Dot(w, c0) / su * shape.width / su, Dot(w, c2) / sv * shape.height / sv);
  };
  float pixel = 2 * std::tan(p.camera.fovY * kDegToRad * 0.5f) / p.height;
  float rho = std::max(pixel * d * d / h * texels(along), pixel * d * texels(across));
  return std::log2(std::max(rho, 1e-6f));
}

// A glow batch in runs of instances drawn alike: over the circle and worked out where a lookup
// would take only the image's two finest levels; over the outline where it would take only
// the levels the outline holds; else over the plane's square like any decal. The plane is seen
// from both sides, and so are the polygons.
void GlRenderer::DrawGlowShape(
    const bp::DrawBatch& b, const GlowShape& shape,
    const std::function<const Program*(const bp::DrawBatch&, int)>& use) {
  enum How { Square, Outline, Circle, Nothing };
  auto how = [&](int i) {
    float level = DecalLevel(plan_.instances[i], shape);
    if (shape.round && level <= 1) return Circle;
    if (shape.levels > 0 && level <= shape.levels - 1)
      return shape.outline.indexCount ? Outline : Nothing;
    return Square;
  };
  int end = b.first + b.count;
  for (int i = b.first; i < end;) {
    How h = how(i);
    int j = i + 1;
    while (j < end && how(j) == h) ++j;
    bp::DrawBatch run = b;
    run.first = i;
    run.count = j - i;
    i = j;
    if (h == Nothing || !use(run, h == Circle ? 2 : 1)) continue;
    if (h == Square) {
      DrawOne(run, false);
      continue;
    }
    const Mesh& mesh = h == Circle ? shape.circle : shape.outline;
    glDisable(GL_CULL_FACE);
    BindInstances(mesh, run.first, 0);
    glBindTexture(GL_TEXTURE_2D, TextureObject(run.texture));
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, mesh.indexType, nullptr, run.count);
  }
}

void GlRenderer::FreeGlowShapes() {
  for (GlowShape& shape : glowShapes_)
    for (Mesh* m : {&shape.outline, &shape.circle}) {
      glDeleteVertexArrays(1, &m->vao);
      glDeleteBuffers(1, &m->vbo);
      glDeleteBuffers(1, &m->ibo);
    }
  glowShapes_.clear();
}

unsigned GlRenderer::TextureObject(int id) {
  if (id < 0 || !models_ || id >= models_->Textures()) return whiteTexture_;
  if (textures_.size() < size_t(models_->Textures())) textures_.resize(models_->Textures(), 0);
  unsigned& t = textures_[id];
  if (t) return t;
  const ModelImage& image = models_->Image(id);
  if (image.broken) log_->Warning("Renderer: texture " + models_->TextureName(id) + " cannot be decoded");
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, image.rgba.data());
  for (size_t k = 0; k < image.mips.size(); ++k) {
    const ModelImage::Level& level = image.mips[k];
    glTexImage2D(GL_TEXTURE_2D, static_cast<int>(k + 1), GL_RGBA8, level.width, level.height, 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, level.rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, MinFilter(software_));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (!software_) glTexParameterf(GL_TEXTURE_2D, 0x84FE /* GL_TEXTURE_MAX_ANISOTROPY */, 4.0f);
  return t;
}

// Models are uploaded the first time a frame names them; a different library (another host)
// starts the cache afresh.
void GlRenderer::SyncModels(ModelLibrary* models) {
  if (models != models_) {
    for (size_t i = kUnitMeshCount; i < meshes_.size(); ++i) {
      glDeleteVertexArrays(1, &meshes_[i].vao);
      glDeleteBuffers(1, &meshes_[i].vbo);
      glDeleteBuffers(1, &meshes_[i].ibo);
    }
    meshes_.resize(kUnitMeshCount);
    meshRadius_.resize(kUnitMeshCount);
    lods_.assign(kUnitMeshCount, MeshLod{});
    copiesKnown_.assign(kUnitMeshCount, true);
    for (unsigned& t : textures_)
      if (t) glDeleteTextures(1, &t);
    textures_.clear();
    FreeGlowShapes();
    models_ = models;
  }
  if (!models_) return;
  // Software GL draws small models coarse: their far copies join the library (and are uploaded
  // below with the rest) the first time a frame names the model.
  if (software_) {
    for (int id = static_cast<int>(lods_.size()) - kUnitMeshCount; id < models_->Models(); ++id) {
      int far = models_->Far(id);
      const ModelMesh& data = models_->Mesh(id);
      lods_.push_back({far >= 0 ? kUnitMeshCount + far : -1, {}, data.lo, data.hi});
      copiesKnown_.push_back(false);
    }
  }
  for (int id = static_cast<int>(meshes_.size()) - kUnitMeshCount; id < models_->Models(); ++id) {
    const ModelMesh& data = models_->Mesh(id);
    Mesh& mesh = meshes_.emplace_back();
    meshRadius_.push_back(data.radius);
    using V = ModelMesh::Vertex;
    UploadMesh(mesh, data.vertices, data.indices);
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, u)));
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, r)));
    mesh.parts = data.parts;
    for (const ModelMesh::Part& part : data.parts) mesh.textured |= part.texture >= 0;
  }
  glBindVertexArray(0);
}

// A model's other copies are made only for the models a frame draws (a level holds every
// vehicle of the fleet, and draws one), on a worker thread; until they are there the model
// draws in full. They join the library, and are uploaded by the next frame's SyncModels.
void GlRenderer::AskCopies(const std::vector<bp::DrawBatch>& batches) {
  for (const bp::DrawBatch& b : batches) {
    if (b.mesh >= static_cast<int>(copiesKnown_.size()) || copiesKnown_[b.mesh]) continue;
    const std::vector<ModelCopy>* copies = models_->Copies(b.mesh - kUnitMeshCount);
    if (!copies) continue;
    copiesKnown_[b.mesh] = true;
    for (const ModelCopy& copy : *copies)
      lods_[b.mesh].copies.push_back({kUnitMeshCount + copy.id, copy.error});
  }
}

void GlRenderer::DrawAll(const std::vector<bp::DrawBatch>& batches, bool shadowPass) {
  for (const bp::DrawBatch& b : batches) DrawOne(b, shadowPass);
}

// A day sky is drawn first, without depth test: on software GL a depth test costs more than
// its gradient. A night sky works out its stars per pixel, which costs several times more, so it
// is drawn after the world, at the far plane, only where nothing (a building, a wall) covers
// it. Rows well below the horizon and away from the sun's glow are all one colour,
// mostly hidden by the ground: a clear before the world fills them for a fraction of the cost.
bool GlRenderer::NightSky() const {
  const RenderPlan& p = plan_;
  return std::max({p.zenith.x, p.zenith.y, p.zenith.z}) < 0.2f;
}

void GlRenderer::DrawSky(bool behindWorld) {
  const RenderPlan& p = plan_;
  int from = p.PlainSkyRows(kSkyColumns, kSkyRows);
  if (!behindWorld && from > 0) {
    Vec3 below = p.horizon * 0.75f;
    glClearColor(below.x, below.y, below.z, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  bool drawNow = behindWorld == NightSky();
  if (!drawNow || from >= kSkyRows) return;
  glDisable(GL_CULL_FACE);
  if (behindWorld) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  const SkyProgram& sky = sky_[NightSky() ? 1 : 0];
  glUseProgram(sky.id);
  float tanY = p.camera.orthographic ? 0.6f : std::tan(p.camera.fovY * kDegToRad * 0.5f);
  Vec3 bx = p.right * (tanY * p.aspect), by = p.up * tanY;
  float basis[9] = {bx.x, bx.y, bx.z, by.x, by.y, by.z, p.forward.x, p.forward.y, p.forward.z};
  glUniformMatrix3fv(sky.basis, 1, GL_FALSE, basis);
  glUniform3f(sky.horizon, p.horizon.x, p.horizon.y, p.horizon.z);
  glUniform3f(sky.zenith, p.zenith.x, p.zenith.y, p.zenith.z);
  Vec3 glow = p.sun ? Rgb(p.sun->color) * std::min(p.sun->intensity, 1.0f) : Vec3{};
  glUniform3f(sky.sun, p.sunDir.x, p.sunDir.y, p.sunDir.z);
  glUniform3f(sky.sunColor, glow.x, glow.y, glow.z);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, from * kSkyColumns * 6, (kSkyRows - from) * kSkyColumns * 6);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void GlRenderer::Draw(const RenderView& view, int width, int height, float seconds) {
  if (width <= 0 || height <= 0) return;

  int boundFbo = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &boundFbo);

  SyncModels(view.models);
  PlanSettings settings;
  settings.width = width;
  settings.height = height;
  settings.software = software_;
  settings.shadowSize = shadowSize_;
  settings.meshCount = static_cast<int>(meshes_.size());
  settings.meshRadius = &meshRadius_;
  settings.lods = &lods_;
  plan_.Build(view, settings);
  AskCopies(plan_.opaque);
  const RenderPlan& p = plan_;
  const size_t count = p.instances.size();
  if (count > instanceCapacity_) {
    instanceCapacity_ = std::max(count, instanceCapacity_ * 2);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, instanceCapacity_ * sizeof(DrawInstance), nullptr,
                 GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferSubData(GL_ARRAY_BUFFER, 0, count * sizeof(DrawInstance), p.instances.data());
  if (pieceUsed_ > 0) {  // last frame's pieces: fresh storage rather than a wait for them
    glBindBuffer(GL_ARRAY_BUFFER, pieceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, pieceCapacity_ * sizeof(DrawInstance), nullptr, GL_STREAM_DRAW);
    pieceUsed_ = 0;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);

  if (p.shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadowProgram_);
    glUniformMatrix4fv(shadowViewProjLoc_, 1, GL_FALSE, p.shadowViewProj.m.data());
    DrawAll(p.casters, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  glBindFramebuffer(GL_FRAMEBUFFER, boundFbo);
  glViewport(0, 0, width, height);
  glClear(GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  glActiveTexture(GL_TEXTURE0);

  DrawSky(false);

  // One program per shader kind this frame, its uniforms set once.
  auto variant = [&](const bp::DrawBatch& b, int lights, int spots, int look) -> const Program* {
    const Program* program = Variant(b.shader, lights, spots, p.shadows, look);
    if (!program) return nullptr;
    glUseProgram(program->id);
    SetFrameUniforms(*program, view, seconds);
    glUniform1i(program->u.texture, 0);
    glUniform1f(program->u.tiling, TilingUniform(b));
    return program;
  };
  const int lightSlot = static_cast<int>(p.locals.size());
  const unsigned allLights = (1u << lightSlot) - 1;
  const Program* current = nullptr;
  float currentTiling = -1;
  unsigned currentReach = allLights;  // the lights the current program was given
  for (const bp::DrawBatch& b : p.opaque) {
    int look = Textured(b) ? 1 : 0;
    if (DrawInPieces(b, [&](int lights, int spots) { return variant(b, lights, spots, look); })) {
      current = nullptr;
      continue;
    }
    // Shaded with only the lights reaching its items (their reach ends exactly at their range
    // and cone, so the others would add nothing).
    unsigned reach = b.reach & allLights;
    int lights = std::popcount(reach), spots = std::popcount(reach & ((1u << p.spots) - 1));
    const Program* want = Variant(b.shader, lights, spots, p.shadows, look);
    float tiling = TilingUniform(b);
    if (want != current) {
      current = variant(b, lights, spots, look);
      currentTiling = tiling;
      currentReach = allLights;
    } else if (current && tiling != currentTiling) {
      glUniform1f(current->u.tiling, tiling);
      currentTiling = tiling;
    }
    if (current && lights && reach != currentReach) {
      reachSlots_.clear();
      for (int i = 0; i < lightSlot; ++i)
        if (reach >> i & 1) reachSlots_.push_back(i);
      SetLights(*current, reachSlots_);
      currentReach = reach;
    }
    if (current) DrawOne(b, false);
  }

  DrawSky(true);

  if (!p.transparent.empty()) {
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const bp::DrawBatch& b : p.transparent) {
      bool glow = b.shader == static_cast<int>(ShaderKind::Glow);
      glBlendFunc(GL_SRC_ALPHA, glow ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      if (const GlowShape* shape = glow ? ShapeOf(b) : nullptr) {
        DrawGlowShape(b, *shape, [&](const bp::DrawBatch& run, int look) {
          return variant(run, 0, 0, look);
        });
      } else if (variant(b, glow ? 0 : lightSlot, glow ? 0 : p.spots, Textured(b) ? 1 : 0)) {
        DrawOne(b, false);
      }
    }
    glDisable(GL_BLEND);
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glBindVertexArray(0);
  glUseProgram(0);
}

}  // namespace bp
