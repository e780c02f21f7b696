// What the renderer draws this frame, worked out without GL: the camera's matrices, the sun
// and the few local lights shaded, the shadow box, and the frame's items culled and sorted
// into instanced batches. The GL side (frontend/GlRenderer) only uploads and draws it, so
// this part runs, is tested and is measured headless.
//
//   RenderPlan::Build     one frame's plan from a RenderView
//   RenderPlan::Slabs     slabs along the view for a large lit batch (software GL)
//   RenderPlan::PlainSkyRows  rows of the sky grid that a clear can fill
//   ViewMatrix, Perspective, Orthographic, FrustumOf, Sees   camera helpers
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/RenderView.hpp"

namespace bp {

using Frustum = std::array<float, 24>;  // six inward planes (a, b, c, d)

Mat4 ViewMatrix(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward);  // world to camera (+Z ahead)
Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);  // depth -1..1
Mat4 Orthographic(float halfW, float halfH, float nearZ, float farZ);
Frustum FrustumOf(const Mat4& viewProj);      // the clip volume's planes, pointing inwards
bool Sees(const Frustum& f, Vec3 centre, float radius);  // sphere not wholly outside

// Number of meshes a batch can name: the seven unit meshes, then the models (DrawItem::model).
constexpr int kUnitMeshCount = 7;
constexpr int kShaderCount = 7;

// A mesh's coarser copies: the far one where its bounds are under kFarPixels on screen, else
// the coarsest of the others whose error is under kLodErrorPixels there. The others lack faces
// that only an eye within the mesh's bounds sees: they stand in for it where the eye is outside
// its box (with the near plane's reach), or outside its sphere when it has no box.
struct MeshLod {
  struct Copy {
    int mesh;
    float error;                     // how far its surfaces stray from the mesh's, in its units
  };
  int far = -1;
  std::vector<Copy> copies;          // finest first
  Vec3 lo{1, 1, 1}, hi{-1, -1, -1};  // the mesh's box in its own units; none while lo > hi
};

struct PlanSettings {
  int width = 1280, height = 720;    // of the target, in pixels
  bool software = false;             // software GL: fewer local lights
  int shadowSize = 0;                // shadow map texels a side; 0 no shadows
  int meshCount = kUnitMeshCount;    // unit meshes plus the models the GL side holds
  // Bounding sphere radius of each mesh in its own units, by mesh index; the unit meshes'
  // when empty or short.
  const std::vector<float>* meshRadius = nullptr;
  // By mesh index, what may be drawn in its place where it is seen small (software GL: a small
  // tree costs the same per triangle as a large one); the unit meshes' none when short.
  const std::vector<MeshLod>* lods = nullptr;
};

struct DrawInstance {
  float world[16];
  float color[4];
};

struct DrawBatch {
  int shader = 0, mesh = 0, first = 0, count = 0;  // instances [first, first + count)
  bool lights = false;                             // some local light reaches its items
  unsigned reach = 0;                              // which: bit i for RenderPlan::locals[i]
  bool large = false;                              // drawn after the small items
  int texture = -1;                                // the material's texture, or -1
  float tiling = 1;                                // its repeats per metre (unit meshes)
};

class RenderPlan {
 public:
  static constexpr int kMaxLights = 8;          // point and spot lights shaded per frame
  static constexpr int kMaxLightsSoftware = 2;  // on software GL each costs ~4 ms a frame
  static constexpr float kShadowHalfExtent = 32;  // metres covered around the shadow focus
  static constexpr float kShadowDepth = 240;
  static constexpr float kLargeRadius = 12;     // bounds beyond this go after the small items
  static constexpr float kFarPixels = 45;       // bounds' radius on screen below which the
                                                // far mesh is drawn (MeshLod)
  static constexpr float kLodErrorPixels = 1;   // a copy's error on screen, at most
  static constexpr float kMinBandPixels = 48;   // a texture band's height on screen, at least

  void Build(const RenderView& view, const PlanSettings& settings);

  struct Slab {
    float from, to;                  // along `slabAxis`; +-1e30 for the open ends
    std::vector<int> lights;         // indices into `locals`
  };
  // Slabs across the view direction where the set of local lights reaching in changes;
  // neighbours lit alike are merged. `axis` is the view direction flattened onto the ground.
  void Slabs(std::vector<Slab>& out, Vec3& axis) const;

  // Bands across the view over a level surface at height `surfaceY`, each with the one mip
  // level that a texture of `texelsPerMetre` (with `levels` levels) needs in it: the level a GPU
  // would pick at the middle of the view, a fifth of a level towards the coarser. Software GL
  // samples one level several times faster than it picks a level per pixel. One band (level 0)
  // for a flat projection.
  struct TextureBand {
    float from, to;                  // along `axis`, as Slabs; +-1e30 for the open ends
    int level;
  };
  void TextureBands(float texelsPerMetre, int levels, float surfaceY,
                    std::vector<TextureBand>& out, Vec3& axis) const;

  // The first rows (from the bottom) of a kColumns x kRows sky grid that lie well below the
  // horizon and away from the sun: one colour, filled by a clear.
  int PlainSkyRows(int columns, int rows) const;

  // Camera
  CameraItem camera;
  Vec3 eye, forward, right, up;
  float aspect = 1;
  int width = 0, height = 0;         // of the target, in pixels
  Mat4 viewProj;
  // Lights: the sun (or null) and the local lights shaded, packed for the shader:
  // position + 1/range²; for a spot, its direction and the cosine of its cone's edge, both
  // times -1/soft edge width (a point light's cone is not shaded); colour times intensity.
  const LightItem* sun = nullptr;
  Vec3 sunDir{0, -1, 0}, sunColor;
  std::vector<const LightItem*> locals;  // the spot lights first
  int spots = 0;                         // how many of `locals` are spot lights
  std::vector<float> lightPos, lightDir, lightColor;
  Vec3 horizon, zenith;
  float glow = 0;                    // how much added light (Glow) shows: 0 by day, 1 at night
  // Shadows
  bool shadows = false;
  Mat4 shadowViewProj;
  // Items
  std::vector<DrawInstance> instances;
  std::vector<DrawBatch> opaque, transparent, casters;
  int culled = 0;                    // items outside the camera's view this frame

 private:
  void PickLights(const RenderView& view, bool software);
  bool ShadowBox(int shadowSize);
  void Batch(const RenderView& view, const PlanSettings& s);
  // The local lights reaching a bounding sphere, bit i for locals[i]; `fromWithin`: the item is
  // seen from the driver's seat of its vehicle.
  unsigned Reach(Vec3 centre, float radius, int vehicle, bool fromWithin) const;
  int CabOf(const RenderView& view, const PlanSettings& s) const;
  bool OutsideOf(const MeshLod& lod, const Mat4& world, bool outsideSphere) const;

  struct Keyed {
    uint64_t key;                    // size, shader, mesh, texture, tiling, lights reaching
    float dist;
    int index;
  };
  std::vector<LightItem> lamps_;     // this frame's pairs of lamps, each as two lights
  std::vector<Keyed> keyed_;
  std::vector<std::vector<int>> casterBuckets_;
  std::vector<std::pair<float, int>> sortedTransparent_;
};

}  // namespace bp
