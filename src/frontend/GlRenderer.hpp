// Draws the 3D part of a RenderView with OpenGL 3.3 core: sky gradient, sun with a shadow
// map, a few point and spot lights, and one instanced draw per batch. What to draw (culling,
// batches, lights, shadow box) is the GL-free RenderPlan's work; this side uploads and draws.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/ModelLibrary.hpp"
#include "engine/RenderPlan.hpp"
#include "engine/RenderView.hpp"

namespace bp {

class Log;

// A program of a vertex and a fragment shader, each headed by the GLSL version and `defines`;
// 0 (logged) when either does not compile or they do not link.
unsigned LinkGlProgram(const char* vertex, const char* fragment, const std::string& defines,
                       Log& log);

class GlRenderer {
 public:
  bool Init(Log& log, int shadowMapSize);  // needs a current GL context; false on a shader error
  void Draw(const RenderView& view, int width, int height,
            float seconds);  // into the bound framebuffer
  void Shutdown();           // frees the GL objects while the context is alive
  bool Software() const { return software_; }  // Mesa's or another CPU rasteriser

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    unsigned indexType = 0;          // GL_UNSIGNED_SHORT or GL_UNSIGNED_INT
    std::vector<ModelMesh::Part> parts;  // a model's ranges by texture; empty for unit meshes
    bool textured = false;               // a part has a texture of its own
  };
  struct Uniforms {
    int viewProj = -1, shadowMat = -1, sunDir = -1, sunColor = -1, ambient = -1, horizon = -1,
        shadowMap = -1, shadowTexel = -1, lightPos = -1, lightDir = -1, lightColor = -1,
        camPos = -1, fog = -1, time = -1, clip = -1, texture = -1, tiling = -1, glow = -1;
  };
  // A compiled shader variant: shader kind x light slots x spot lights among them x shadows
  // on/off x look. Software GL pays for every branch and loop it cannot resolve at compile
  // time, so these are compiled in.
  struct Program {
    unsigned id = 0;
    bool failed = false;
    Uniforms u;
  };
  static constexpr int kLightSlots = RenderPlan::kMaxLights + 1;  // 0 to 8 local lights

  // The batch's instances, from `buffer` (0: the frame's instance buffer).
  void DrawOne(const bp::DrawBatch& batch, bool shadowPass, unsigned buffer = 0);
  bool Textured(const bp::DrawBatch& batch) const;
  // A light shape laid once over a plane as added light (the Glow shader's pools, beams and
  // brake glow), by texture id: the polygon round the light of its finer mip levels, drawn in
  // place of the plane's square where a lookup takes only those; and for the round pool, the
  // polygon round its circle, where the shader works the pool out itself.
  struct GlowShape {
    bool known = false, round = false;
    int levels = 0;                  // the mip levels whose light `outline` holds
    float width = 1, height = 1;     // the image's texels
    Mesh outline, circle;            // no indices: none
  };
  const GlowShape* ShapeOf(const bp::DrawBatch& batch);  // null: the batch is no such shape
  float DecalLevel(const DrawInstance& instance, const GlowShape& shape) const;
  // `use` readies the program for a run of the batch: textured (1) or worked out (2).
  void DrawGlowShape(const bp::DrawBatch& batch, const GlowShape& shape,
                     const std::function<const Program*(const bp::DrawBatch&, int)>& use);
  void FreeGlowShapes();
  void AskCopies(const std::vector<bp::DrawBatch>& batches);  // copies of what is drawn
  void DrawAll(const std::vector<bp::DrawBatch>& batches, bool shadowPass);
  void BindInstances(const Mesh& mesh, int first, unsigned buffer);
  // On first use; `spots` of the `lightSlot` lights are spot lights, which come first; `look`
  // is what the pixels take their colour from: 0 the colours alone, 1 a texture too, 2 the
  // round pool worked out in the shader.
  const Program* Variant(int kind, int lightSlot, int spots, bool shadows, int look);
  // A mesh's buffers with what every vertex type has: position (0), normal (1) and the
  // per-instance attributes (2..6); its vertex array stays bound for the caller's own.
  template <class Vertex, class Index>
  static void UploadMesh(Mesh& mesh, const std::vector<Vertex>& vertices,
                         const std::vector<Index>& indices);
  void SyncModels(ModelLibrary* models);  // uploads the models and textures not yet on the GPU
  unsigned TextureObject(int id);         // the GL texture of a library texture (or white)
  void SetFrameUniforms(const Program& program, const RenderView& view, float seconds);
  void SetLights(const Program& program, const std::vector<int>& slots);
  bool NightSky() const;
  void DrawSky(bool behindWorld);
  bool TextureBandsFor(const bp::DrawBatch& batch, Vec3& axis);
  void SetSlabPlanes(const Program& program, Vec3 axis, float from, float to);
  bool DrawInPieces(const bp::DrawBatch& batch,
                    const std::function<const Program*(int, int)>& use);
  void ReachAlong(const bp::DrawBatch& batch, Vec3 axis);  // each instance's extent into reach_
  // Draws the batch's instances reaching into [from, to] of reach_, none if none does.
  void DrawPiece(const bp::DrawBatch& batch, float from, float to);

  RenderPlan plan_;
  std::vector<Mesh> meshes_;         // the unit meshes, then the library's models by id
  std::array<Mesh, kUnitMeshCount> shadowMeshes_{};
  std::vector<float> meshRadius_;
  std::vector<MeshLod> lods_;        // by mesh: its coarser copies (software GL only)
  std::vector<bool> copiesKnown_;    // by mesh: its copies are in lods_ (or it has none)
  std::array<Program, kShaderCount * kLightSlots * kLightSlots * 2 * 3> programs_{};
  ModelLibrary* models_ = nullptr;   // whose models meshes_ and textures_ hold
  std::vector<unsigned> textures_;   // by library texture id; 0 not uploaded yet
  std::vector<GlowShape> glowShapes_;  // by library texture id
  unsigned whiteTexture_ = 0;
  Log* log_ = nullptr;
  struct SkyProgram {
    unsigned id = 0;
    int basis = -1, horizon = -1, zenith = -1, sun = -1, sunColor = -1;
  };
  int shadowViewProjLoc_ = -1;
  std::array<SkyProgram, 2> sky_{};  // by day; a dark sky with stars
  unsigned shadowProgram_ = 0, skyVao_ = 0;
  unsigned instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  unsigned pieceBuffer_ = 0;             // a frame's pieces' instances, where not all reach
  size_t pieceCapacity_ = 0, pieceUsed_ = 0;
  std::vector<std::pair<float, float>> reach_;  // by instance of a batch drawn in pieces
  std::vector<DrawInstance> pieceInstances_;
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  bool software_ = false;
  std::vector<RenderPlan::Slab> slabs_;
  std::vector<RenderPlan::TextureBand> bands_;
  std::vector<float> slabPos_, slabDir_, slabColor_;
  std::vector<int> reachSlots_;      // the lights a batch is shaded with, by index in locals
};

}  // namespace bp
