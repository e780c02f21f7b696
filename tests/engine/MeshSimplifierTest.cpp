#include "engine/MeshSimplifier.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "support/TestHost.hpp"

namespace bp {
namespace {

// A flat 2 x 2 m panel cut into an n x n grid (as a vehicle's panels are cut to carry baked
// shading), facing up, its grey at each vertex given by `shade`.
ModelMesh Panel(int n, const std::function<float(float, float)>& shade) {
  ModelMesh m;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      float x = -1 + 2.0f * i / n, z = -1 + 2.0f * j / n, g = shade(x, z);
      m.vertices.push_back({x, 0, z, 0, 1, 0, 0, 0, g, g, g, 1});
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      uint32_t a = i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  m.parts.push_back({0, static_cast<int>(m.indices.size()), -1});
  m.radius = std::sqrt(2.0f);
  return m;
}

// The grey the mesh shows at (x, z) on the panel, or -1 where no triangle covers it.
float ShownAt(const ModelMesh& m, float x, float z) {
  for (size_t k = 0; k < m.indices.size(); k += 3) {
    const auto &a = m.vertices[m.indices[k]], &b = m.vertices[m.indices[k + 1]],
               &c = m.vertices[m.indices[k + 2]];
    float d = (b.pz - c.pz) * (a.px - c.px) + (c.px - b.px) * (a.pz - c.pz);
    if (std::fabs(d) < 1e-12f) continue;
    float u = ((b.pz - c.pz) * (x - c.px) + (c.px - b.px) * (z - c.pz)) / d;
    float v = ((c.pz - a.pz) * (x - c.px) + (a.px - c.px) * (z - c.pz)) / d;
    float w = 1 - u - v;
    if (u >= -1e-4f && v >= -1e-4f && w >= -1e-4f) return u * a.r + v * b.r + w * c.r;
  }
  return -1;
}

// Flat panels lose their cuts where the shading is even or changes evenly; where it changes
// unevenly (a wheel's shadow) the cuts that carry it stay, and every original vertex still
// shows its grey within a few 255ths, the panel covered without a gap.
TEST(MeshSimplifierTest, FlatPanelsKeepTheShadingTheyCarry) {
  struct Case {
    const char* name;
    std::function<float(float, float)> shade;
    size_t maxTriangles;
  };
  const Case cases[] = {
      {"even", [](float, float) { return 0.8f; }, 2},
      {"ramp", [](float x, float) { return 0.5f + 0.2f * x; }, 2},
      {"shadow", [](float x, float z) { return 0.9f - 0.5f * std::exp(-4 * (x * x + z * z)); },
       2 * 12 * 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelMesh panel = Panel(12, c.shade);
    SimplifiedMesh s = SimplifyMesh(panel, 0.01f);
    ASSERT_TRUE(s.mesh);
    EXPECT_LE(s.mesh->indices.size() / 3, c.maxTriangles);
    EXPECT_LE(s.error, 0.01f);
    for (const auto& v : panel.vertices) {
      float shown = ShownAt(*s.mesh, v.px, v.pz);
      ASSERT_GE(shown, 0) << "a hole at " << v.px << ", " << v.pz;
      EXPECT_NEAR(shown, v.r, 3.5f / 255) << "at " << v.px << ", " << v.pz;
    }
  }
  ModelMesh shadow = Panel(12, cases[2].shade);
  EXPECT_LT(SimplifyMesh(shadow, 0.01f).mesh->indices.size(), shadow.indices.size());
}

// A vehicle's body: its small bevels and even panels go, its shape stays within the error
// (every vertex of the copy within reach of the original's), its parts and radius kept.
TEST(MeshSimplifierTest, AVehicleBodyLosesItsFineDetailWithinTheError) {
  ModelLibrary lib(test::GameAssets());
  const ModelMesh& body = lib.Mesh(lib.Model("models/truck.glb", "Body"));
  float maxError = 0.015f;
  SimplifiedMesh s = SimplifyMesh(body, maxError);
  EXPECT_LT(s.mesh->indices.size() * 10, body.indices.size() * 7);
  EXPECT_LE(s.error, maxError);
  EXPECT_EQ(s.mesh->radius, body.radius);
  EXPECT_EQ(s.mesh->parts.size(), body.parts.size());
  // A collapse moves a vertex onto one of the original's: the copy's corners are a subset.
  for (const auto& v : s.mesh->vertices) {
    bool found = false;
    for (const auto& o : body.vertices)
      if (o.px == v.px && o.py == v.py && o.pz == v.pz) found = true;
    EXPECT_TRUE(found);
  }
}

// An axis-aligned box from `lo` to `hi`, its faces turned out (or in: seen only from inside).
void AddBox(ModelMesh& m, Vec3 lo, Vec3 hi, bool inward = false) {
  const Vec3 corner[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z},
                          {hi.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                          {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 4, 6, 2},
                           {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}};
  Vec3 mid = (lo + hi) * 0.5f;
  for (const auto& f : faces) {
    auto base = static_cast<uint32_t>(m.vertices.size());
    Vec3 n = Normalize((corner[f[0]] + corner[f[2]]) * 0.5f - mid);
    for (int k : f) m.vertices.push_back({corner[k].x, corner[k].y, corner[k].z, n.x, n.y, n.z,
                                          0, 0, 1, 1, 1, 1});
    for (uint32_t t : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + t);
    // Wound so that the face's cross product points out, as the models' faces do.
    auto* tri = &m.indices[m.indices.size() - 6];
    for (int k = 0; k < 6; k += 3) {
      const auto &a = m.vertices[tri[k]], &b = m.vertices[tri[k + 1]], &c = m.vertices[tri[k + 2]];
      Vec3 cross = Cross(Vec3{b.px - a.px, b.py - a.py, b.pz - a.pz},
                         Vec3{c.px - a.px, c.py - a.py, c.pz - a.pz});
      if ((Dot(cross, n) < 0) != inward) std::swap(tri[k + 1], tri[k + 2]);
    }
  }
  m.parts = {{0, static_cast<int>(m.indices.size()), -1}};
  m.radius = std::max(m.radius, Length(hi));
}

// Which of a box's faces stay: those an eye outside the bounds sees. A box inside another goes,
// and so does the underside of a plate laid half sunk on the top; the top under the plate
// stays, since its corners show. Faces turned inwards hide nothing from outside (they are
// culled), so a box within them stays.
TEST(MeshSimplifierTest, FacesNoEyeOutsideSeesGo) {
  struct Case {
    const char* name;
    bool shellInward;
    size_t kept;
  };
  const Case cases[] = {{"shell", false, 12 + 10}, {"shell seen only from inside", true, 12 + 12 + 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelMesh m;
    AddBox(m, {-1, -1, -1}, {1, 1, 1}, c.shellInward);
    AddBox(m, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});  // inside: hidden behind the shell
    AddBox(m, {-0.3f, 0.95f, -0.3f}, {0.3f, 1.05f, 0.3f});  // the plate, half sunk in the top
    auto kept = WithoutHiddenFaces(m);
    EXPECT_EQ(kept->indices.size() / 3, c.kept);
    EXPECT_EQ(kept->radius, m.radius);
    // The plate's underside is one of the faces that went (its centre lies inside the shell).
    bool underside = false;
    for (size_t k = 0; k < kept->indices.size(); k += 3) {
      bool low = true;
      for (int j = 0; j < 3; ++j) low = low && kept->vertices[kept->indices[k + j]].py == 0.95f;
      underside = underside || low;
    }
    EXPECT_EQ(underside, c.shellInward);
  }
}

// A thin part laid on another (a window on a wall) keeps its thickness, even where that is
// under the error: sunk into the wall, it would vanish behind it.
TEST(MeshSimplifierTest, ThinPartsKeepTheirThickness) {
  ModelMesh m;
  AddBox(m, {-1, -1, -1}, {1, 0, 1});                     // the wall, its face up
  AddBox(m, {-0.3f, -0.01f, -0.3f}, {0.3f, 0.02f, 0.3f});  // the window, 2 cm proud of it
  SimplifiedMesh s = SimplifyMesh(m, 0.05f);
  int top = 0;  // the corners at the window's face: its own four and its sides' two each
  for (const auto& v : s.mesh->vertices) top += v.py == 0.02f;
  EXPECT_EQ(top, 12);
}

}  // namespace
}  // namespace bp
