#include "engine/RenderPlan.hpp"

#include <algorithm>
#include <cmath>

namespace bp {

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

// Left-handed: camera +Z goes into the screen.
Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
  float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
  Mat4 p;
  p.m = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farZ + nearZ) / (farZ - nearZ), 1,
         0, 0, -2 * farZ * nearZ / (farZ - nearZ), 0};
  return p;
}

Mat4 Orthographic(float halfW, float halfH, float nearZ, float farZ) {
  Mat4 p;
  p.m = {1 / halfW, 0, 0, 0, 0, 1 / halfH, 0, 0, 0, 0, 2 / (farZ - nearZ), 0,
         0, 0, -(farZ + nearZ) / (farZ - nearZ), 1};
  return p;
}

Frustum FrustumOf(const Mat4& m) {
  Frustum f;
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

bool Sees(const Frustum& f, Vec3 c, float r) {
  for (int i = 0; i < 6; ++i)
    if (f[i * 4] * c.x + f[i * 4 + 1] * c.y + f[i * 4 + 2] * c.z + f[i * 4 + 3] < -r) return false;
  return true;
}

namespace {

void Basis(Vec3 forward, Vec3& right, Vec3& up) {
  Vec3 hint = std::fabs(forward.y) > 0.99f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  right = Normalize(Cross(hint, forward));
  up = Cross(forward, right);
}

Vec3 Rgb(Color c) { return {c.r, c.g, c.b}; }

// How much `w` stretches its mesh at most: a model's sphere round its origin grows by this.
float LargestScale(const Mat4& w) {
  Vec3 c0{w.m[0], w.m[1], w.m[2]}, c1{w.m[4], w.m[5], w.m[6]}, c2{w.m[8], w.m[9], w.m[10]};
  return std::sqrt(std::max({Dot(c0, c0), Dot(c1, c1), Dot(c2, c2)}));
}

}  // namespace

void RenderPlan::Build(const RenderView& view, const PlanSettings& s) {
  // Camera; without one, a view from behind and above the origin.
  camera = view.camera;
  if (!view.hasCamera) {
    camera.position = {0, 8, -14};
    camera.rotation = Quat::Euler({25, 0, 0});
  }
  eye = camera.position;
  forward = camera.rotation.Forward();
  right = camera.rotation.Right();
  up = camera.rotation.Up();
  aspect = s.height > 0 ? static_cast<float>(s.width) / s.height : 1.0f;
  width = s.width;
  height = s.height;
  Mat4 proj = camera.orthographic ? Orthographic(camera.orthoSize * aspect, camera.orthoSize,
                                                 camera.nearZ, camera.farZ)
                                  : Perspective(camera.fovY, aspect, camera.nearZ, camera.farZ);
  viewProj = proj * ViewMatrix(eye, right, up, forward);

  PickLights(view, s.software);
  Vec3 sky = Rgb(view.sky);
  // A paler band at the horizon by day; a dark night sky stays dark.
  float bright = std::clamp(std::max({sky.x, sky.y, sky.z}) * 1.2f, 0.0f, 1.0f);
  horizon = sky + (Vec3{1, 1, 1} - sky) * (0.35f * bright * bright);
  zenith = sky * 0.72f;
  glow = std::clamp(1.3f - 4 * std::max({zenith.x, zenith.y, zenith.z}), 0.0f, 1.0f);

  shadows = ShadowBox(s.shadowSize);
  Batch(view, s);
}

void RenderPlan::PickLights(const RenderView& view, bool software) {
  // Sun: the first directional light that casts shadows, else the first directional light.
  sun = nullptr;
  for (const LightItem& l : view.lights)
    if (l.kind == LightItem::Kind::Directional && (!sun || (l.shadows && !sun->shadows))) sun = &l;
  sunDir = sun ? Normalize(sun->direction) : Vec3{0, -1, 0};
  sunColor = sun ? Rgb(sun->color) * sun->intensity : Vec3{};
  // A pair of lamps (a vehicle's headlights) is two lights of half the intensity side by side
  // where the GPU shades many; software GL, which shades two a frame, shades it as one.
  lamps_.clear();
  if (!software)
    for (const LightItem& l : view.lights)
      if (l.twin > 0 && l.kind != LightItem::Kind::Directional && l.intensity > 0) {
        Vec3 r, u;
        Basis(Normalize(l.direction), r, u);
        for (float side : {-0.5f, 0.5f}) {
          LightItem& lamp = lamps_.emplace_back(l);
          lamp.position = l.position + r * (side * l.twin);
          lamp.intensity = l.intensity * 0.5f;
          lamp.twin = 0;
        }
      }
  // Point and spot lights nearest the camera.
  std::vector<std::pair<float, const LightItem*>> near;
  auto consider = [&](const LightItem& l) {
    if (l.kind != LightItem::Kind::Directional && l.intensity > 0)
      near.push_back({Distance(l.position, eye) - l.range, &l});
  };
  for (const LightItem& l : view.lights)
    if (software || l.twin <= 0) consider(l);
  for (const LightItem& l : lamps_) consider(l);
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t count = std::min<size_t>(near.size(), software ? kMaxLightsSoftware : kMaxLights);
  locals.clear();
  for (size_t i = 0; i < count; ++i) locals.push_back(near[i].second);
  // Spots first: the shader skips the cone of the point lights after them.
  auto points = std::stable_partition(locals.begin(), locals.end(), [](const LightItem* l) {
    return l->kind == LightItem::Kind::Spot;
  });
  spots = static_cast<int>(points - locals.begin());
  lightPos.clear();
  lightDir.clear();
  lightColor.clear();
  for (const LightItem* light : locals) {
    const LightItem& l = *light;
    bool spot = l.kind == LightItem::Kind::Spot;
    float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
    Vec3 d = Normalize(l.direction);
    float range = std::max(l.range, 0.01f);
    float outer = spot ? std::cos(half) : -2.0f, inner = spot ? std::cos(half * 0.75f) : -1.0f;
    float sharp = 1 / std::max(inner - outer, 1e-3f);
    lightPos.insert(lightPos.end(), {l.position.x, l.position.y, l.position.z, 1 / (range * range)});
    // The cone's edge, (cos(to the axis) - outer) * sharp, is one dot product with the
    // unnormalised way to the light: (-d * sharp) . way / |way| - outer * sharp.
    lightDir.insert(lightDir.end(), {-d.x * sharp, -d.y * sharp, -d.z * sharp, -outer * sharp});
    lightColor.insert(lightColor.end(),
                      {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 1});
  }
}

bool RenderPlan::ShadowBox(int shadowSize) {
  if (!sun || !sun->shadows || shadowSize <= 0) return false;
  // Focus where the camera looks at the ground, not too far away.
  Vec3 focus = eye + forward * 20.0f;
  if (forward.y < -0.05f) {
    float t = -eye.y / forward.y;
    if (t > 0 && t < 60) focus = eye + forward * t;
  }
  Vec3 dir = Normalize(sun->direction);
  if (Length(dir) < 0.5f) return false;
  Vec3 r, u;
  Basis(dir, r, u);
  // Snap the focus to whole texels so shadow edges do not crawl as the camera moves.
  float texel = 2 * kShadowHalfExtent / shadowSize;
  float x = std::floor(Dot(r, focus) / texel) * texel;
  float y = std::floor(Dot(u, focus) / texel) * texel;
  Vec3 centre = r * x + u * y + dir * Dot(dir, focus);
  Mat4 lightView = ViewMatrix(centre - dir * (kShadowDepth * 0.5f), r, u, dir);
  shadowViewProj = Orthographic(kShadowHalfExtent, kShadowHalfExtent, 0, kShadowDepth) * lightView;
  return true;
}

// Whether the eye lies outside a mesh's box, placed by `w`, by more than the near plane's
// corners reach. Faces no eye outside a mesh's bounding sphere sees are just as hidden from an
// eye outside its box: the way from a face to such an eye, carried on, leaves the sphere
// without meeting the box again (a box is convex). `outsideSphere` answers for a mesh with
// no box.
bool RenderPlan::OutsideOf(const MeshLod& lod, const Mat4& w, bool outsideSphere) const {
  if (lod.lo.x > lod.hi.x) return outsideSphere;
  Vec3 c0{w.m[0], w.m[1], w.m[2]}, c1{w.m[4], w.m[5], w.m[6]}, c2{w.m[8], w.m[9], w.m[10]};
  Vec3 r0 = Cross(c1, c2), r1 = Cross(c2, c0), r2 = Cross(c0, c1);
  float det = Dot(c0, r0);
  if (std::fabs(det) < 1e-12f) return false;
  Vec3 d = eye - Vec3{w.m[12], w.m[13], w.m[14]};
  Vec3 local = Vec3{Dot(r0, d), Dot(r1, d), Dot(r2, d)} * (1 / det);  // the inverse's rows
  // The near plane's corners lie within twice its distance of the eye for any field of view
  // up to ~120 degrees across the diagonal.
  float reach = 2 * camera.nearZ;
  Vec3 m{reach / Length(c0), reach / Length(c1), reach / Length(c2)};
  return local.x < lod.lo.x - m.x || local.x > lod.hi.x + m.x || local.y < lod.lo.y - m.y ||
         local.y > lod.hi.y + m.y || local.z < lod.lo.z - m.z || local.z > lod.hi.z + m.z;
}

// Sorts the frame's items into instanced batches: what the camera sees by (size, shader, mesh,
// texture, the local lights reaching them), transparent items back to front, and the shadow
// casters in the sun's box by mesh.
void RenderPlan::Batch(const RenderView& view, const PlanSettings& s) {
  const int meshes = std::max(s.meshCount, kUnitMeshCount);
  if (casterBuckets_.size() != static_cast<size_t>(meshes)) casterBuckets_.assign(meshes, {});
  for (auto& b : casterBuckets_) b.clear();
  keyed_.clear();
  instances.clear();
  opaque.clear();
  transparent.clear();
  casters.clear();
  sortedTransparent_.clear();
  culled = 0;
  Frustum cameraBox = FrustumOf(viewProj);
  Frustum sunBox = FrustumOf(shadowViewProj);
  // Pixels a metre covers at a distance of one metre (0 for a flat projection: no far meshes).
  float pixelsPerMetre = camera.orthographic ? 0.0f
                         : s.height * 0.5f / std::tan(camera.fovY * kDegToRad * 0.5f);

  int cab = CabOf(view, s);  // its own items seen from within
  // The key's two lowest bits: the lights reaching an item (software GL shades at most two),
  // or whether any does.
  static_assert(kMaxLightsSoftware <= 2);
  auto LitKey = [&](unsigned reach) -> uint64_t { return s.software ? reach : reach ? 1 : 0; };
  for (size_t i = 0; i < view.draws.size(); ++i) {
    const DrawItem& d = view.draws[i];
    if (d.shader == ShaderKind::Glow && glow <= 0) continue;  // added light shows only in the dark
    int mesh = d.model >= 0 ? kUnitMeshCount + d.model : static_cast<int>(d.mesh);
    int shader = static_cast<int>(d.shader);
    if (mesh < 0 || mesh >= meshes || shader < 0 || shader >= kShaderCount) continue;
    const Mat4& w = d.world;
    Vec3 c{w.m[12], w.m[13], w.m[14]};
    float r, scale = 1;
    if (d.model >= 0) {
      // A model's sphere round its origin, under the largest scale.
      float own = s.meshRadius && mesh < static_cast<int>(s.meshRadius->size())
                      ? (*s.meshRadius)[mesh] : 1.0f;
      scale = LargestScale(w);
      r = own * scale;
    } else {
      Vec3 c0{w.m[0], w.m[1], w.m[2]}, c1{w.m[4], w.m[5], w.m[6]}, c2{w.m[8], w.m[9], w.m[10]};
      r = 0.5f * std::sqrt(Dot(c0, c0) + Dot(c1, c1) + Dot(c2, c2));  // round the unit box
    }
    bool see = d.shader == ShaderKind::Transparent || d.shader == ShaderKind::Glow;
    if (shadows && d.castsShadow && !see && d.mesh != MeshKind::Plane && Sees(sunBox, c, r))
      casterBuckets_[mesh].push_back(static_cast<int>(i));
    float dist = Length(c - eye);
    if (!Sees(cameraBox, c, r) || (d.inside && dist > r)) {
      ++culled;
      continue;
    }
    if (see) {
      sortedTransparent_.push_back({dist, static_cast<int>(i)});
      continue;
    }
    if (s.lods && pixelsPerMetre > 0 && mesh < static_cast<int>(s.lods->size())) {
      const MeshLod& lod = (*s.lods)[mesh];
      if (lod.far >= 0 && r * pixelsPerMetre < kFarPixels * dist) {
        mesh = lod.far;
      } else if (OutsideOf(lod, w, dist > r)) {
        for (auto copy = lod.copies.rbegin(); copy != lod.copies.rend(); ++copy)
          if (copy->error * scale * pixelsPerMetre <= kLodErrorPixels * dist) {
            mesh = copy->mesh;
            break;
          }
      }
    }
    // Near to far by the far side of the bounds, and the large pieces (ground, roads,
    // buildings) after everything small: the depth test then rejects hidden fragments
    // before they are shaded.
    uint64_t big = r > kLargeRadius ? 1 : 0;
    uint64_t texture = static_cast<uint64_t>(d.texture + 1) & 0xffff;
    uint64_t tiling = static_cast<uint64_t>(std::clamp(d.tiling, 0.0f, 600.0f) * 100) & 0xffff;
    uint64_t key = big << 62 | uint64_t(shader) << 56 | uint64_t(mesh) << 34 | texture << 18 |
                   tiling << 2 | LitKey(Reach(c, r, d.vehicle, d.inside || (cab && d.vehicle == cab)));
    keyed_.push_back({key, dist + r, static_cast<int>(i)});
  }
  auto push = [&](const DrawItem& d) {
    DrawInstance in;
    std::copy(d.world.m.begin(), d.world.m.end(), in.world);
    in.color[0] = d.color.r;
    in.color[1] = d.color.g;
    in.color[2] = d.color.b;
    in.color[3] = d.color.a;
    instances.push_back(in);
  };
  std::sort(keyed_.begin(), keyed_.end(), [](const Keyed& a, const Keyed& b) {
    return a.key != b.key ? a.key < b.key : a.dist < b.dist;
  });
  for (size_t k = 0; k < keyed_.size(); ++k) {
    const DrawItem& d = view.draws[keyed_[k].index];
    if (k == 0 || keyed_[k].key != keyed_[k - 1].key) {
      DrawBatch b;
      b.shader = static_cast<int>(d.shader);
      b.mesh = static_cast<int>(keyed_[k].key >> 34 & 0x3fffff);  // the far one, if so
      b.first = static_cast<int>(instances.size());
      // Software GL shades each batch with the lights reaching it; the GPU with them all.
      b.reach = static_cast<unsigned>(keyed_[k].key & 3);
      if (!s.software && b.reach) b.reach = (1u << locals.size()) - 1;
      b.lights = b.reach != 0;
      b.large = keyed_[k].key >> 62;
      b.texture = d.texture;
      b.tiling = d.tiling;
      opaque.push_back(b);
    }
    ++opaque.back().count;
    push(d);
  }
  // Back to front; neighbours with the same mesh and texture share a draw.
  std::stable_sort(sortedTransparent_.begin(), sortedTransparent_.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [dist, i] : sortedTransparent_) {
    const DrawItem& d = view.draws[i];
    int mesh = d.model >= 0 ? kUnitMeshCount + d.model : static_cast<int>(d.mesh);
    int shader = static_cast<int>(d.shader);
    if (!transparent.empty() && transparent.back().mesh == mesh &&
        transparent.back().shader == shader && transparent.back().texture == d.texture &&
        transparent.back().tiling == d.tiling) {
      ++transparent.back().count;
    } else {
      DrawBatch b;
      b.shader = shader;
      b.mesh = mesh;
      b.first = static_cast<int>(instances.size());
      b.lights = true;
      b.texture = d.texture;
      b.tiling = d.tiling;
      b.count = 1;
      transparent.push_back(b);
    }
    push(d);
  }
  for (int mesh = 0; mesh < meshes; ++mesh) {
    if (casterBuckets_[mesh].empty()) continue;
    casters.push_back({0, mesh, static_cast<int>(instances.size()),
                       static_cast<int>(casterBuckets_[mesh].size()), false});
    for (int i : casterBuckets_[mesh]) push(view.draws[i]);
  }
}

// The vehicle whose cab the eye is in, 0 for none: its insides are drawn (the eye within
// their sphere) and the eye is within the box of one of its models (software GL, where the
// plan knows the models' boxes). The chase camera of a tall vehicle may be within its body's
// box, but never so near its insides.
int RenderPlan::CabOf(const RenderView& view, const PlanSettings& s) const {
  if (!s.lods) return 0;
  auto within = [&](const DrawItem& d) {
    int mesh = kUnitMeshCount + d.model;
    if (d.model < 0 || mesh >= static_cast<int>(s.lods->size())) return false;
    const MeshLod& lod = (*s.lods)[mesh];
    return lod.lo.x <= lod.hi.x && !OutsideOf(lod, d.world, true);
  };
  auto seen = [&](const DrawItem& d) {
    int mesh = kUnitMeshCount + d.model;
    if (d.model < 0 || !s.meshRadius || mesh >= static_cast<int>(s.meshRadius->size()))
      return false;
    const Mat4& w = d.world;
    return Length(Vec3{w.m[12], w.m[13], w.m[14]} - eye) <= (*s.meshRadius)[mesh] * LargestScale(w);
  };
  for (const DrawItem& inside : view.draws) {
    if (!inside.inside || !inside.vehicle || !seen(inside)) continue;
    for (const DrawItem& d : view.draws)
      if (d.vehicle == inside.vehicle && within(d)) return d.vehicle;
  }
  return 0;
}

// Which of the frame's local lights can reach the bounding sphere (bit i: locals[i]).
unsigned RenderPlan::Reach(Vec3 c, float r, int vehicle, bool fromWithin) const {
  unsigned reach = 0;
  for (size_t i = 0; i < locals.size(); ++i) {
    const LightItem* l = locals[i];
    unsigned bit = 1u << i;
    // A vehicle's head lamps sit on its front and shine ahead, away from its own body.
    if (vehicle && l->vehicle == vehicle && l->kind == LightItem::Kind::Spot) continue;
    // From the driver's seat, what shows of a vehicle is its insides and the inner side of its
    // shell, in the shade of its roof from the street lamps over it; another vehicle's lamps
    // shine in through its windows.
    if (fromWithin && !l->vehicle) continue;
    Vec3 to = c - l->position;
    float dist = Length(to);
    if (dist > l->range + r) continue;
    if (l->kind != LightItem::Kind::Spot || dist <= r) {
      reach |= bit;
      continue;
    }
    float half = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDegToRad;
    float widen = std::asin(std::min(r / dist, 1.0f));
    if (Dot(to / dist, Normalize(l->direction)) >= std::cos(std::min(half + widen, kPi)))
      reach |= bit;
  }
  return reach;
}

// The lights' reach ends exactly at their range and cone, so shading each slab with only the
// lights reaching into it gives the same picture.
void RenderPlan::Slabs(std::vector<Slab>& out, Vec3& axis) const {
  out.clear();
  Vec3 u{forward.x, 0, forward.z};
  u = Length(u) > 0.1f ? Normalize(u) : Vec3{0, 0, 1};
  axis = u;
  // Each light's extent along u: a sphere for a point light, the solid cone for a spot.
  std::vector<std::pair<float, float>> reach;
  std::vector<float> cuts;
  for (const LightItem* l : locals) {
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
  auto reaching = [&](float a, float b, std::vector<int>& lights) {
    lights.clear();
    for (size_t i = 0; i < reach.size(); ++i)
      if (reach[i].first < b && reach[i].second > a) lights.push_back(static_cast<int>(i));
  };
  std::vector<int> lights, after;
  float from = -1e30f;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    float to = k < cuts.size() ? cuts[k] : 1e30f;
    reaching(from, to, lights);
    float end = to;
    while (k < cuts.size()) {
      float next = k + 1 < cuts.size() ? cuts[k + 1] : 1e30f;
      reaching(end, next, after);
      if (after != lights) break;
      end = next;
      ++k;
    }
    out.push_back({from, end, lights});
    from = end;
  }
}

void RenderPlan::TextureBands(float texelsPerMetre, int levels, float surfaceY,
                              std::vector<TextureBand>& out, Vec3& axis) const {
  out.clear();
  Vec3 u{forward.x, 0, forward.z};
  u = Length(u) > 0.1f ? Normalize(u) : Vec3{0, 0, 1};
  axis = u;
  Vec3 side = Normalize(Cross(Vec3{0, 1, 0}, u));
  auto onScreen = [&](Vec3 p, float& x, float& y) {
    const auto& m = viewProj.m;
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (w <= 1e-3f) return false;
    x = (m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12]) / w * 0.5f * width;
    y = (m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13]) / w * 0.5f * height;
    return true;
  };
  // The mip level at the surface's point `s` ahead of the eye along u: texels per pixel, from
  // how far the point moves on screen for a step along the surface each way. -1: not in front.
  const float step = 0.05f;
  auto level = [&](float s) {
    Vec3 g{eye.x + u.x * s, surfaceY, eye.z + u.z * s};
    float x0, y0, x1, y1, x2, y2;
    if (!onScreen(g, x0, y0) || !onScreen(g + u * step, x1, y1) ||
        !onScreen(g + side * step, x2, y2))
      return -1;
    float moved = std::min(std::hypot(x1 - x0, y1 - y0), std::hypot(x2 - x0, y2 - y0));
    float texels = texelsPerMetre * step / std::max(moved, 1e-6f);
    int l = static_cast<int>(std::floor(std::log2(std::max(texels, 1e-6f)) + 0.5f + 0.2f));
    return std::clamp(l, 0, levels - 1);
  };
  if (camera.orthographic || width <= 0 || height <= 0 || levels <= 1 || texelsPerMetre <= 0) {
    out.push_back({-1e30f, 1e30f, 0});
    return;
  }
  // Levels along u at distances a sixth apart, each change then placed to within a centimetre.
  // Each cut costs the rasteriser the screen tiles it crosses twice, so a band thinner than
  // kMinBandPixels on screen joins the next one out, taking its coarser level.
  float base = Dot(eye, u), from = -1e30f, fromY = -1e30f;
  int current = -1;
  for (float s = 0.25f; s < camera.farZ * 1.5f; s *= 1.18f) {
    int l = level(s);
    if (l < 0) continue;
    if (current < 0) {
      current = l;
      continue;
    }
    if (l == current) continue;
    float lo = s / 1.18f, hi = s;
    while (hi - lo > 0.01f) {
      float mid = 0.5f * (lo + hi);
      (level(mid) == current ? lo : hi) = mid;
    }
    float x, y;
    Vec3 cut{eye.x + u.x * hi, surfaceY, eye.z + u.z * hi};
    if (onScreen(cut, x, y) && std::fabs(y - fromY) >= kMinBandPixels) {
      out.push_back({from, base + hi, current});
      from = base + hi;
      fromY = y;
    }
    current = l;
  }
  out.push_back({from, 1e30f, std::max(current, 0)});
}

int RenderPlan::PlainSkyRows(int columns, int rows) const {
  float tanY = camera.orthographic ? 0.6f : std::tan(camera.fovY * kDegToRad * 0.5f);
  Vec3 bx = right * (tanY * aspect), by = up * tanY;
  Vec3 glow = sun ? Rgb(sun->color) * std::min(sun->intensity, 1.0f) : Vec3{};
  auto plain = [&](int column, int row) {
    Vec3 d = Normalize(bx * (2.0f * column / columns - 1) + by * (2.0f * row / rows - 1) + forward);
    return d.y <= -0.25f && (Length(glow) <= 0 || Dot(d, -sunDir) <= 0.6f);
  };
  auto plainRow = [&](int row) {
    for (int column = 0; column <= columns; ++column)
      if (!plain(column, row)) return false;
    return true;
  };
  int from = 0;
  while (from < rows && plainRow(from) && plainRow(from + 1)) ++from;
  return from;
}

}  // namespace bp
