/*
 * Builds the vertex and index lists of the unit shapes. BuildUnitMesh picks a helper by kind, and
 * the helper fills a MeshBuilder and hands its lists over with Take. Round shapes sweep a profile
 * about the Y axis in Revolve, with Disc adding flat caps, while the box and the flat shapes are
 * made of quads. Triangle settles the winding, so callers supply only an outward direction.
 */
#include "frontend/UnitMeshes.hpp"

#include <algorithm>
#include <cmath>

namespace bp {
namespace {

class MeshBuilder {
 public:
  explicit MeshBuilder(int segments) : segments_(segments) {}
  int Segments() const { return segments_; }
  // The index returned is 16 bits wide, so one mesh must stay within 65536 vertices; a 16-segment
  // sphere takes 9 rings of 17, or 153.
  uint16_t Vertex(Vec3 p, Vec3 n) {
    data_.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
    return static_cast<uint16_t>(data_.vertices.size() - 1);
  }
  // Adds a triangle so that its geometric normal points along `outward`, whatever the order given.
  void Triangle(uint16_t a, uint16_t b, uint16_t c, Vec3 outward) {
    if (Dot(Cross(Pos(b) - Pos(a), Pos(c) - Pos(a)), outward) < 0) std::swap(b, c);
    data_.indices.insert(data_.indices.end(), {a, b, c});
  }
  // The corners must follow one another round the edge, since the split runs from a to c.
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, Vec3 outward) {
    Triangle(a, b, c, outward);
    Triangle(a, c, d, outward);
  }
  Vec3 Pos(uint16_t i) const {
    const MeshVertex& v = data_.vertices[i];
    return {v.px, v.py, v.pz};
  }
  Vec3 Normal(uint16_t i) const {
    const MeshVertex& v = data_.vertices[i];
    return {v.nx, v.ny, v.nz};
  }
  MeshData Take() { return std::move(data_); }

  // A flat disc facing `n` at height y (cylinder and cone caps).
  void Disc(float y, float radius, Vec3 n) {
    uint16_t centre = Vertex({0, y, 0}, n);
    for (int i = 0; i <= segments_; ++i) {
      // The last step stores the first rim point again, so the closing triangle needs no
      // wrap-around: 16 segments give 17 rim vertices and 16 triangles.
      float a = 2 * kPi * i / segments_;
      uint16_t v = Vertex({radius * std::cos(a), y, radius * std::sin(a)}, n);
      if (i > 0) Triangle(centre, static_cast<uint16_t>(v - 1), v, n);
    }
  }

  // Rings of a surface of revolution: profile points (radius, y) with their normals (nr, ny).
  void Revolve(const std::vector<Vec2>& profile, const std::vector<Vec2>& normals) {
    uint16_t base = static_cast<uint16_t>(data_.vertices.size());
    int cols = segments_ + 1;
    for (size_t r = 0; r < profile.size(); ++r)
      for (int i = 0; i < cols; ++i) {
        float a = 2 * kPi * i / segments_;
        float c = std::cos(a), s = std::sin(a);
        Vertex({profile[r].x * c, profile[r].y, profile[r].x * s},
               Normalize(Vec3{normals[r].x * c, normals[r].y, normals[r].x * s}));
      }
    for (size_t r = 0; r + 1 < profile.size(); ++r)
      for (int i = 0; i < segments_; ++i) {
        auto at = [&](size_t rr, int ii) { return static_cast<uint16_t>(base + rr * cols + ii); };
        uint16_t a = at(r, i), b = at(r, i + 1), c = at(r + 1, i + 1), d = at(r + 1, i);
        // Triangle uses only the sign of its dot product with this, so the sum needs no
        // normalising.
        Vec3 out = Normal(a) + Normal(b) + Normal(c) + Normal(d);
        // Degenerate triangles at the poles are harmless; skip them to keep the lists short.
        if (profile[r].x > 1e-6f) Triangle(a, b, c, out);
        // Here c and d lie on ring r + 1 and meet when its radius is near zero, as a and b do on
        // ring r. A sphere's top band thus keeps only this triangle, and its bottom band only the
        // other.
        if (profile[r + 1].x > 1e-6f) Triangle(a, c, d, out);
      }
  }

 private:
  int segments_;
  MeshData data_;
};

MeshData Box() {
  MeshBuilder b(4);
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    // Two axes spanning the face.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    // For n = (1, 0, 0), u is (0, 1, 0) and v is (0, 0, 1), which puts q0 at (0.5, -0.5, -0.5).
    Vec3 v = Cross(n, u);
    Vec3 c = n * 0.5f;
    uint16_t q0 = b.Vertex(c - u * 0.5f - v * 0.5f, n), q1 = b.Vertex(c + u * 0.5f - v * 0.5f, n);
    uint16_t q2 = b.Vertex(c + u * 0.5f + v * 0.5f, n), q3 = b.Vertex(c - u * 0.5f + v * 0.5f, n);
    b.Quad(q0, q1, q2, q3, n);
  }
  return b.Take();
}

MeshData Sphere(int segments, float radius, float yTop, float yBottom, bool capsule) {
  // A capsule is a sphere split at its equator with the halves moved apart.
  MeshBuilder b(segments);
  // Half as many rings as segments gives equal angles both ways: 16 segments make 8 bands of 22.5
  // degrees.
  const int rings = std::max(segments / 2, 2);
  std::vector<Vec2> profile, normals;
  for (int r = 0; r <= rings; ++r) {
    float t = kPi * r / rings;  // 0 at the top pole
    float nr = std::sin(t), ny = std::cos(t);
    float centreY = ny >= 0 ? yTop : yBottom;
    profile.push_back({radius * nr, centreY + radius * ny});
    normals.push_back({nr, ny});
    if (capsule && r == rings / 2) {
      profile.push_back({radius, yBottom});
      normals.push_back({1, 0});
    }
  }
  b.Revolve(profile, normals);
  return b.Take();
}

MeshData Cylinder(int segments) {
  MeshBuilder b(segments);
  b.Revolve({{0.5f, 0.5f}, {0.5f, -0.5f}}, {{1, 0}, {1, 0}});
  // The caps get their own rim vertices, because sharing the side's would smooth the shading over
  // the edge.
  b.Disc(0.5f, 0.5f, {0, 1, 0});
  b.Disc(-0.5f, 0.5f, {0, -1, 0});
  return b.Take();
}

MeshData Cone(int segments) {
  MeshBuilder b(segments);
  // Side normals tilt up by the slope: radius 0.5 over height 1.
  Vec2 n{1, 0.5f};
  // The tip's radius is below Revolve's 1e-6 limit, so each segment yields one triangle, while
  // every column keeps its own slanted normal at the tip.
  b.Revolve({{1e-7f, 0.5f}, {0.5f, -0.5f}}, {n, n});
  b.Disc(-0.5f, 0.5f, {0, -1, 0});
  return b.Take();
}

MeshData Flat(bool plane) {
  MeshBuilder b(4);
  Vec3 n = plane ? Vec3{0, 1, 0} : Vec3{0, 0, -1};
  auto p = [&](float u, float v) { return plane ? Vec3{u, 0, v} : Vec3{u, v, 0}; };
  uint16_t a = b.Vertex(p(-0.5f, -0.5f), n), c = b.Vertex(p(0.5f, -0.5f), n);
  uint16_t d = b.Vertex(p(0.5f, 0.5f), n), e = b.Vertex(p(-0.5f, 0.5f), n);
  b.Quad(a, c, d, e, n);
  return b.Take();
}

}  // namespace

MeshData BuildUnitMesh(MeshKind kind, int segments) {
  segments = std::max(segments, 4);
  switch (kind) {
    case MeshKind::Box:
      return Box();
    case MeshKind::Sphere:
      return Sphere(segments, 0.5f, 0, 0, false);
    case MeshKind::Cylinder:
      return Cylinder(segments);
    case MeshKind::Capsule:
      // Centres at 0.25 and -0.25 plus a radius of 0.25 reach from 0.5 to -0.5, a height of 1.
      return Sphere(segments, 0.25f, 0.25f, -0.25f, true);
    case MeshKind::Plane:
      return Flat(true);
    case MeshKind::Cone:
      return Cone(segments);
    case MeshKind::Quad:
      return Flat(false);
  }
  return Box();
}

}  // namespace bp
