// Draws the 3D part of a RenderView with OpenGL 3.3 core: sky gradient, sun with a shadow
// map, a few point and spot lights, and one instanced draw per (shader, mesh) batch.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/RenderView.hpp"

namespace bp {

class Log;

class GlRenderer {
 public:
  using Frustum = std::array<float, 24>;  // six inward planes (a, b, c, d)

  bool Init(Log& log, int shadowMapSize);  // needs a current GL context; false on a shader error
  void Draw(const RenderView& view, int width, int height,
            float seconds);  // into the bound framebuffer
  void Shutdown();           // frees the GL objects while the context is alive
  bool Software() const { return software_; }  // Mesa's or another CPU rasteriser

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
  };
  struct Instance {
    float world[16];
    float color[4];
  };
  struct Batch {
    int shader, mesh, first, count;
    bool lights;  // some point or spot light reaches its items
    bool large = false;
  };
  struct Uniforms {
    int viewProj = -1, shadowMat = -1, sunDir = -1, sunColor = -1, ambient = -1, horizon = -1,
        shadowMap = -1, shadowTexel = -1, lightPos = -1, lightDir = -1, lightColor = -1,
        camPos = -1, fog = -1, time = -1, clip = -1;
  };
  // A compiled shader variant: shader kind x light slots x shadows on/off. Software GL pays
  // for every branch and loop it cannot resolve at compile time, so these are compiled in.
  struct Program {
    unsigned id = 0;
    bool failed = false;
    Uniforms u;
  };
  static constexpr int kLightSlots = 9;  // 0 to 8 local lights, each count its own variant

  void BuildBatches(const RenderView& view, Vec3 eye, const Frustum& camera, const Frustum* sunBox);
  void DrawBatch(const Batch& batch, bool shadowPass);
  void DrawBatches(const std::vector<Batch>& batches, bool shadowPass);
  void BindInstances(const Mesh& mesh, int first);
  bool LitByLocals(Vec3 centre, float radius) const;
  bool ComputeShadowMatrix(const LightItem* sun, Vec3 eye, Vec3 forward);
  const Program* Variant(int kind, int lightSlot, bool shadows);  // compiled on first use
  void SetFrameUniforms(const Program& program, const RenderView& view, const LightItem* sun,
                        const Mat4& viewProj, Vec3 eye, float seconds);
  void SetLights(const Program& program, const std::vector<int>& slots);
  void DrawInSlabs(const Batch& batch, Vec3 forward, const std::function<const Program*(int)>& use);

  std::array<Mesh, 7> meshes_{}, shadowMeshes_{};
  std::array<Program, 6 * kLightSlots * 2> programs_{};
  Log* log_ = nullptr;
  int lightSlot_ = 0;
  int shadowViewProjLoc_ = -1, skyInvLoc_ = -1, skyHorizonLoc_ = -1, skyZenithLoc_ = -1,
      skySunLoc_ = -1, skySunColorLoc_ = -1;
  unsigned shadowProgram_ = 0, skyProgram_ = 0, skyVao_ = 0;
  unsigned instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  unsigned shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  bool shadowsThisFrame_ = false;
  Mat4 shadowViewProj_;
  std::vector<Instance> instances_;
  std::vector<Batch> opaque_, transparent_, casters_;
  // (distance key, draw index) by ((large * 6 + shader) * 7 + mesh) * 2 + lit
  static constexpr int kBuckets = 2 * 6 * 7 * 2;
  std::array<std::vector<std::pair<float, int>>, kBuckets> buckets_;
  std::array<std::vector<int>, 7> casterBuckets_;  // shadow casters by mesh
  std::vector<const LightItem*> locals_;           // point and spot lights shaded this frame
  bool software_ = false;
  std::vector<std::pair<float, int>> sortedTransparent_;
  Vec3 horizon_;
  std::vector<float> lightPos_, lightDir_, lightColor_, slabPos_, slabDir_, slabColor_;
};

}  // namespace bp
