#include "engine/MeshSimplifier.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>
#include <unordered_map>
#include <vector>

namespace bp {

namespace {

// How far what a triangle shows at an original vertex under it may stray from what that
// vertex showed: colours (baked shading) by 3/255 a channel, normals by 0.03 a component (the
// sun's light is worked out per vertex, so a normal's error is a shade's), texture
// coordinates by a 256th of the texture.
constexpr float kColourTolerance = 3.0f / 255;
constexpr float kNormalTolerance = 0.03f;
constexpr float kUvTolerance = 1.0f / 256;
// The cosine between a move and a face's normal beyond which the move goes through the face.
constexpr float kOffTheFace = 0.9f;
// The cosine below which a sample's normal is of another surface than a triangle's.
constexpr float kSameSurface = 0.9f;

struct Plane {
  Vec3 n;
  float d;
  float Distance(Vec3 p) const { return std::fabs(Dot(n, p) + d); }
};

void Attributes(const ModelMesh::Vertex& v, float out[9]) {
  const float a[9] = {v.nx, v.ny, v.nz, v.r, v.g, v.b, v.a, v.u, v.v};
  std::memcpy(out, a, sizeof a);
}

// An original vertex that collapsed away: where it was and what it looked like there. The
// triangles that come to cover it must still show that, interpolated.
struct Sample {
  Vec3 at;
  float attr[9];                     // normal xyz, colour rgba, uv
};

// A vertex of the output: attributes at one point. Several wedges share a point where the
// surface's normal or colour jumps (a sharp edge, a material's edge).
struct Wedge {
  uint32_t point;
  ModelMesh::Vertex v;
  bool textured;
  std::vector<Sample> samples;       // itself, and the vertices it took the place of
};

// Beyond this many samples a wedge takes no more: checking them would cost too much.
constexpr size_t kMaxSamples = 96;

struct Triangle {
  uint32_t w[3];
  int part;
  bool dead = false;
};

struct Candidate {
  float cost;
  uint32_t p, q, version;
  bool operator<(const Candidate& o) const { return cost > o.cost; }  // the cheapest on top
};

struct PositionHash {
  size_t operator()(const Vec3& p) const {
    uint32_t b[3];
    std::memcpy(b, &p, sizeof b);
    return (size_t(b[0]) * 73856093u) ^ (size_t(b[1]) * 19349663u) ^ (size_t(b[2]) * 83492791u);
  }
};

class Simplifier {
 public:
  Simplifier(const ModelMesh& mesh, float maxError) : maxError_(maxError) { Build(mesh); }

  SimplifiedMesh Run(const ModelMesh& mesh) {
    for (uint32_t p = 0; p < pos_.size(); ++p) Consider(p);
    float reached = 0;
    // The cheapest collapse first; the checks beyond its cost only for the one on top. A
    // candidate is stale once anything round p changed (its version moved on).
    while (!heap_.empty()) {
      Candidate c = heap_.top();
      heap_.pop();
      if (c.version != version_[c.p] || !Allowed(c.p, c.q)) continue;
      Collapse(c.p, c.q);
      reached = std::max(reached, c.cost);
    }
    return {Output(mesh), reached};
  }

 private:
  static constexpr uint32_t kNone = ~0u;

  void Build(const ModelMesh& mesh) {
    std::unordered_map<Vec3, uint32_t, PositionHash> points;
    for (const ModelMesh::Vertex& v : mesh.vertices) {
      Vec3 p{v.px, v.py, v.pz};
      auto [it, added] = points.try_emplace(p, static_cast<uint32_t>(pos_.size()));
      if (added) pos_.push_back(p);
      Wedge w{it->second, v, false, {Sample{p, {}}}};
      Attributes(v, w.samples[0].attr);
      wedges_.push_back(std::move(w));
    }
    size_t n = pos_.size();
    tris_of_.resize(n);
    planes_.resize(n);
    version_.assign(n, 0);
    stamp_.assign(n, 0);
    border_.assign(n, false);
    locked_.assign(n, false);
    for (size_t k = 0; k < mesh.parts.size(); ++k) {
      const ModelMesh::Part& part = mesh.parts[k];
      for (int i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
        Triangle t{{mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}, int(k)};
        uint32_t a = P(t, 0), b = P(t, 1), c = P(t, 2);
        if (a == b || b == c || a == c) continue;
        for (uint32_t w : t.w) wedges_[w].textured = part.texture >= 0;
        uint32_t id = static_cast<uint32_t>(tris_.size());
        tris_.push_back(t);
        for (uint32_t p : {a, b, c}) tris_of_[p].push_back(id);
        Vec3 normal = Cross(pos_[b] - pos_[a], pos_[c] - pos_[a]);
        if (Length(normal) > 1e-12f) {
          normal = Normalize(normal);
          Plane plane{normal, -Dot(normal, pos_[a])};
          for (uint32_t p : {a, b, c}) AddPlane(p, plane);
        }
      }
    }
    // Edges of one triangle are borders: planes across them keep the border's line; a
    // vertex on one moves only along it. Edges of more than two lock their ends.
    std::unordered_map<uint64_t, std::pair<int, uint32_t>> edges;
    for (uint32_t id = 0; id < tris_.size(); ++id)
      for (int e = 0; e < 3; ++e) {
        uint32_t a = P(tris_[id], e), b = P(tris_[id], (e + 1) % 3);
        auto& entry = edges[Key(a, b)];
        ++entry.first;
        entry.second = id;
      }
    for (const auto& [key, entry] : edges) {
      uint32_t a = static_cast<uint32_t>(key >> 32), b = static_cast<uint32_t>(key);
      if (entry.first > 2) locked_[a] = locked_[b] = true;
      if (entry.first != 1) continue;
      border_[a] = border_[b] = true;
      const Triangle& t = tris_[entry.second];
      Vec3 face = Cross(pos_[P(t, 1)] - pos_[P(t, 0)], pos_[P(t, 2)] - pos_[P(t, 0)]);
      Vec3 across = Normalize(Cross(pos_[b] - pos_[a], face));
      if (Length(across) > 0.5f) {
        Plane plane{across, -Dot(across, pos_[a])};
        AddPlane(a, plane);
        AddPlane(b, plane);
      }
    }
  }

  uint32_t P(const Triangle& t, int corner) const { return wedges_[t.w[corner]].point; }
  static uint64_t Key(uint32_t a, uint32_t b) {
    return a < b ? uint64_t(a) << 32 | b : uint64_t(b) << 32 | a;
  }

  void AddPlane(uint32_t p, const Plane& plane) {
    for (const Plane& o : planes_[p]) {
      float c = Dot(o.n, plane.n);
      if ((c > 0.99999f && std::fabs(o.d - plane.d) < 1e-5f) ||
          (c < -0.99999f && std::fabs(o.d + plane.d) < 1e-5f))
        return;
    }
    planes_[p].push_back(plane);
  }

  // The points p shares a triangle with, each once (stamped with a fresh tick).
  void Neighbours(uint32_t p, std::vector<uint32_t>& out) {
    out.clear();
    ++tick_;
    for (uint32_t id : tris_of_[p])
      for (int c = 0; c < 3; ++c) {
        uint32_t q = P(tris_[id], c);
        if (q != p && stamp_[q] != tick_) {
          stamp_[q] = tick_;
          out.push_back(q);
        }
      }
    neighboursOf_ = p;
  }

  // Each collapse of p into a neighbour within the error, by how far it moves p's surface.
  void Consider(uint32_t p) {
    if (locked_[p] || tris_of_[p].empty()) return;
    Neighbours(p, near_p_);
    for (uint32_t q : near_p_) {
      float cost = 0;
      for (const Plane& plane : planes_[p]) cost = std::max(cost, plane.Distance(pos_[q]));
      if (cost <= maxError_) heap_.push({cost, p, q, version_[p]});
    }
  }

  // Whether p may collapse into q: the surface keeps its topology, no triangle turns over,
  // and the triangles that come to cover each sample round p still show it.
  bool Allowed(uint32_t p, uint32_t q) {
    if (border_[p]) {
      // Along a border edge only.
      int shared = 0;
      for (uint32_t id : tris_of_[p])
        for (int c = 0; c < 3; ++c)
          if (P(tris_[id], c) == q) ++shared;
      if (shared != 1) return false;
    }
    if (neighboursOf_ != p) Neighbours(p, near_p_);
    opposite_.clear();
    map_.clear();
    for (uint32_t id : tris_of_[p]) {
      const Triangle& t = tris_[id];
      int cp = -1, cq = -1;
      for (int c = 0; c < 3; ++c) {
        if (P(t, c) == p) cp = c;
        if (P(t, c) == q) cq = c;
      }
      if (cq < 0) continue;
      opposite_.push_back(P(t, 3 - cp - cq));
      uint32_t from = t.w[cp], to = t.w[cq];
      bool found = false;
      for (auto& [f, tw] : map_)
        if (f == from) {
          if (tw != to) return false;  // one wedge, two different ones to become
          found = true;
        }
      if (!found) map_.push_back({from, to});
    }
    // Link condition: p and q have no common neighbour but the far corners of their triangles.
    for (uint32_t id : tris_of_[q])
      for (int c = 0; c < 3; ++c) {
        uint32_t n = P(tris_[id], c);
        if (n != p && n != q && stamp_[n] == tick_ &&
            std::find(opposite_.begin(), opposite_.end(), n) == opposite_.end())
          return false;
      }
    for (const auto& [from, to] : map_)
      if (wedges_[from].samples.size() + wedges_[to].samples.size() > kMaxSamples) return false;
    // The samples that p's triangles cover: those of every wedge at their corners. After the
    // collapse the same area is covered by p's triangles, now q's.
    fan_.clear();
    for (uint32_t id : tris_of_[p])
      for (uint32_t w : tris_[id].w)
        if (std::find(fan_.begin(), fan_.end(), w) == fan_.end()) fan_.push_back(w);
    // No remaining triangle of p flips or collapses to a sliver, and each still shows what
    // the vertices under it showed.
    for (uint32_t id : tris_of_[p]) {
      const Triangle& t = tris_[id];
      Vec3 corner[3];
      const Wedge* shown[3];
      bool hasQ = false;
      for (int c = 0; c < 3; ++c) {
        corner[c] = pos_[P(t, c)];
        shown[c] = &wedges_[t.w[c]];
        hasQ = hasQ || P(t, c) == q;
      }
      if (hasQ) continue;
      Vec3 before = Cross(corner[1] - corner[0], corner[2] - corner[0]);
      // A vertex moving off its face, straight in or out: a thin part (a window laid on a
      // wall, a stripe on a body) would sink into what it lies on and vanish behind it.
      Vec3 move = pos_[q] - pos_[p];
      if (std::fabs(Dot(before, move)) > kOffTheFace * Length(before) * Length(move)) return false;
      for (int c = 0; c < 3; ++c)
        if (P(t, c) == p) {
          corner[c] = pos_[q];
          for (const auto& [from, to] : map_)
            if (from == t.w[c]) shown[c] = &wedges_[to];
        }
      Vec3 after = Cross(corner[1] - corner[0], corner[2] - corner[0]);
      float la = Length(after), lb = Length(before);
      if (la < 1e-12f || Dot(before, after) < 0.5f * la * lb) return false;
      for (uint32_t w : fan_)
        if (!Shows(corner, shown, wedges_[w].samples)) return false;
    }
    return true;
  }

  // Whether the triangle `corner` with the attributes of `shown` at its corners shows each
  // sample that lies on it as it was, within tolerance.
  // Where `at`, projected onto the triangle, lies in it: its weights for the three corners.
  static bool Inside(const Vec3 corner[3], Vec3 at, float weight[3]) {
    Vec3 e0 = corner[1] - corner[0], e1 = corner[2] - corner[0], e2 = at - corner[0];
    float d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1);
    float denom = d00 * d11 - d01 * d01;
    if (denom <= 0) return false;
    float d20 = Dot(e2, e0), d21 = Dot(e2, e1);
    weight[1] = (d11 * d20 - d01 * d21) / denom;
    weight[2] = (d00 * d21 - d01 * d20) / denom;
    weight[0] = 1 - weight[1] - weight[2];
    return weight[0] >= -1e-3f && weight[1] >= -1e-3f && weight[2] >= -1e-3f;
  }

  static bool Shows(const Vec3 corner[3], const Wedge* const shown[3],
                    const std::vector<Sample>& samples) {
    float a[3][9];
    for (int c = 0; c < 3; ++c) Attributes(shown[c]->v, a[c]);
    int count = shown[0]->textured ? 9 : 7;
    Vec3 face = Normalize(Cross(corner[1] - corner[0], corner[2] - corner[0]));
    for (const Sample& s : samples) {
      float weight[3];
      if (!Inside(corner, s.at, weight)) continue;  // another triangle covers it
      // A sample of a surface turned well away from this one (a collapsed bevel's) is gone
      // with it, within the error.
      if (Dot(face, Vec3{s.attr[0], s.attr[1], s.attr[2]}) < kSameSurface) continue;
      float u = weight[0], v = weight[1], w = weight[2];
      for (int i = 0; i < count; ++i) {
        float tol = i < 3 ? kNormalTolerance : i < 7 ? kColourTolerance : kUvTolerance;
        if (std::fabs(u * a[0][i] + v * a[1][i] + w * a[2][i] - s.attr[i]) > tol) return false;
      }
    }
    return true;
  }

  void Collapse(uint32_t p, uint32_t q) {
    // Allowed(p, q), just called, left the wedges to map (map_) and those round p (fan_).
    for (const auto& [from, to] : map_) {
      const std::vector<Sample>& f = wedges_[from].samples;
      wedges_[to].samples.insert(wedges_[to].samples.end(), f.begin(), f.end());
    }
    // Wedges of p that no triangle across the edge pairs with q's keep their attributes and
    // move to q: a face beside a collapsed bevel grows to the bevel's far edge.
    moved_.clear();
    for (uint32_t id : tris_of_[p]) {
      Triangle& t = tris_[id];
      bool hasQ = false;
      for (int c = 0; c < 3; ++c) hasQ = hasQ || P(t, c) == q;
      if (hasQ) {
        t.dead = true;
        for (int c = 0; c < 3; ++c)
          if (uint32_t n = P(t, c); n != p) {
            auto& l = tris_of_[n];
            l.erase(std::remove(l.begin(), l.end(), id), l.end());
          }
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        if (P(t, c) != p) continue;
        uint32_t w = t.w[c], to = kNone;
        for (const auto& [f, tw] : map_)
          if (f == w) to = tw;
        for (const auto& [f, tw] : moved_)
          if (f == w) to = tw;
        if (to == kNone) {
          to = static_cast<uint32_t>(wedges_.size());
          Wedge copy = wedges_[w];
          copy.point = q;
          wedges_.push_back(copy);
          moved_.push_back({w, to});
        }
        t.w[c] = to;
      }
      tris_of_[q].push_back(id);
    }
    tris_of_[p].clear();
    // A sample now covered by a triangle away from its wedge's point goes to that triangle's
    // wedge at q, so that the samples under a triangle are always those of its corners.
    for (uint32_t w : fan_) {
      if (wedges_[w].point == p) continue;  // p's: handed over above, or moved along
      std::vector<Sample>& samples = wedges_[w].samples;
      for (size_t k = 0; k < samples.size();) {
        uint32_t to = Covering(wedges_[w].point, q, samples[k].at);
        if (to == kNone || to == w) {
          ++k;
          continue;
        }
        wedges_[to].samples.push_back(samples[k]);
        samples[k] = samples.back();
        samples.pop_back();
      }
    }
    for (const Plane& plane : planes_[p]) AddPlane(q, plane);
    planes_[p].clear();
    border_[q] = border_[q] || border_[p];
    // Everything round q may now collapse differently.
    Neighbours(q, near_q_);
    std::vector<uint32_t> around = near_q_;
    around.push_back(q);
    neighboursOf_ = kNone;
    ++version_[p];
    for (uint32_t n : around) {
      ++version_[n];
      Consider(n);
    }
  }

  // The wedge that should hold a sample at `at` of a wedge at `home`: kNone when a triangle
  // at `home` covers it (or nothing does), else the corner at q of q's triangle that does.
  uint32_t Covering(uint32_t home, uint32_t q, Vec3 at) {
    float weight[3];
    for (uint32_t id : tris_of_[home]) {
      Vec3 corner[3];
      for (int c = 0; c < 3; ++c) corner[c] = pos_[P(tris_[id], c)];
      if (Inside(corner, at, weight)) return kNone;
    }
    for (uint32_t id : tris_of_[q]) {
      Vec3 corner[3];
      for (int c = 0; c < 3; ++c) corner[c] = pos_[P(tris_[id], c)];
      if (!Inside(corner, at, weight)) continue;
      for (int c = 0; c < 3; ++c)
        if (P(tris_[id], c) == q) return tris_[id].w[c];
    }
    return kNone;
  }

  std::unique_ptr<ModelMesh> Output(const ModelMesh& mesh) {
    auto out = std::make_unique<ModelMesh>();
    std::vector<uint32_t> index(wedges_.size(), kNone);
    for (size_t k = 0; k < mesh.parts.size(); ++k) {
      ModelMesh::Part part{static_cast<int>(out->indices.size()), 0, mesh.parts[k].texture};
      for (const Triangle& t : tris_) {
        if (t.dead || t.part != int(k)) continue;
        for (uint32_t w : t.w) {
          if (index[w] == kNone) {
            index[w] = static_cast<uint32_t>(out->vertices.size());
            ModelMesh::Vertex v = wedges_[w].v;
            Vec3 at = pos_[wedges_[w].point];
            v.px = at.x, v.py = at.y, v.pz = at.z;
            out->vertices.push_back(v);
          }
          out->indices.push_back(index[w]);
        }
      }
      part.indexCount = static_cast<int>(out->indices.size()) - part.firstIndex;
      if (part.indexCount > 0) out->parts.push_back(part);
    }
    out->radius = mesh.radius;
    out->lo = mesh.lo;
    out->hi = mesh.hi;
    return out;
  }

  float maxError_;
  std::vector<Vec3> pos_;
  std::vector<Wedge> wedges_;
  std::vector<Triangle> tris_;
  std::vector<std::vector<uint32_t>> tris_of_;
  std::vector<std::vector<Plane>> planes_;
  std::vector<uint32_t> version_, stamp_;
  uint32_t tick_ = 0, neighboursOf_ = kNone;
  std::vector<bool> border_, locked_;
  std::priority_queue<Candidate> heap_;
  std::vector<uint32_t> near_p_, near_q_, opposite_, fan_;
  std::vector<std::pair<uint32_t, uint32_t>> map_, moved_;
};

// Whether a face can be seen from outside the mesh's bounds: from points spread over it, rays
// in directions spread over the half it faces, each until a face turned towards the ray's far
// end (one that would hide it from an eye there: faces turned away are culled) or out of the
// bounds. Faces through a bounding volume hierarchy, so a ray tries a few dozen of them.
class Visibility {
 public:
  explicit Visibility(const ModelMesh& mesh) : mesh_(mesh) {
    size_t n = mesh.indices.size() / 3;
    tris_.resize(n);
    order_.resize(n);
    for (size_t k = 0; k < n; ++k) {
      for (int c = 0; c < 3; ++c) {
        const ModelMesh::Vertex& v = mesh.vertices[mesh.indices[3 * k + c]];
        tris_[k].p[c] = {v.px, v.py, v.pz};
      }
      tris_[k].n = Cross(tris_[k].p[1] - tris_[k].p[0], tris_[k].p[2] - tris_[k].p[0]);
      order_[k] = static_cast<uint32_t>(k);
    }
    if (n) Split(0, static_cast<uint32_t>(n));
    // Directions spread evenly over the sphere (a spiral), the same for every point.
    for (int i = 0; i < kDirections; ++i) {
      float y = 1 - (2.0f * i + 1) / kDirections, r = std::sqrt(1 - y * y);
      float a = 2.399963f * i;  // the golden angle
      dirs_.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
  }

  bool Seen(size_t k) const {
    const Tri& t = tris_[k];
    float len = Length(t.n);
    if (len < 1e-12f) return false;  // no area: draws nothing
    Vec3 n = t.n / len, centre = (t.p[0] + t.p[1] + t.p[2]) / 3.0f;
    // The centre and the corners, drawn a little in towards the centre and lifted off the face.
    Vec3 points[4] = {centre, t.p[0], t.p[1], t.p[2]};
    float lift = std::max(mesh_.radius * 1e-4f, 1e-5f);
    // Straight out first: a face in the open is seen at the first try.
    std::vector<std::pair<float, int>>& order = order_scratch_;
    order.clear();
    for (int i = 0; i < kDirections; ++i)
      if (float c = Dot(dirs_[i], n); c > 0.02f) order.push_back({-c, i});
    std::sort(order.begin(), order.end());
    for (const auto& [c, i] : order)
      for (Vec3 at : points)
        if (!Blocked(at + (centre - at) * 0.05f + n * lift, dirs_[i], k)) return true;
    return false;
  }

 private:
  static constexpr int kDirections = 96;
  struct Tri {
    Vec3 p[3], n;
  };
  struct Node {
    Vec3 lo, hi;
    uint32_t first, count, right;  // a leaf's triangles in order_, or the right child's index
    int axis;                        // a parent's split: the children lie along it, left first
  };

  uint32_t Split(uint32_t first, uint32_t count) {
    uint32_t index = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({});
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (uint32_t i = first; i < first + count; ++i)
      for (const Vec3& p : tris_[order_[i]].p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
      }
    nodes_[index] = {lo, hi, first, count, 0, 0};
    if (count <= 4) return index;
    Vec3 size = hi - lo;
    int axis = size.x > size.y && size.x > size.z ? 0 : size.y > size.z ? 1 : 2;
    auto key = [&](uint32_t k) {
      const Tri& t = tris_[k];
      Vec3 c = t.p[0] + t.p[1] + t.p[2];
      return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
    };
    uint32_t half = count / 2;
    std::nth_element(order_.begin() + first, order_.begin() + first + half,
                     order_.begin() + first + count,
                     [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    nodes_[index].count = 0;
    nodes_[index].axis = axis;
    Split(first, half);
    nodes_[index].right = Split(first + half, count - half);
    return index;
  }

  static bool Crosses(const Node& node, Vec3 from, Vec3 inv) {
    float t0 = 0, t1 = 1e30f;
    const float o[3] = {from.x, from.y, from.z}, iv[3] = {inv.x, inv.y, inv.z};
    const float lo[3] = {node.lo.x, node.lo.y, node.lo.z}, hi[3] = {node.hi.x, node.hi.y, node.hi.z};
    for (int a = 0; a < 3; ++a) {
      float ta = (lo[a] - o[a]) * iv[a], tb = (hi[a] - o[a]) * iv[a];
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) return false;
    }
    return true;
  }

  bool Blocked(Vec3 from, Vec3 d, size_t self) const {
    Vec3 inv{1 / (std::fabs(d.x) > 1e-9f ? d.x : 1e-9f), 1 / (std::fabs(d.y) > 1e-9f ? d.y : 1e-9f),
             1 / (std::fabs(d.z) > 1e-9f ? d.z : 1e-9f)};
    uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top) {
      const Node& node = nodes_[stack[--top]];
      if (!Crosses(node, from, inv)) continue;
      if (node.count == 0) {
        // The child nearer the ray's start first: a hidden face's ray meets a face soon.
        uint32_t left = static_cast<uint32_t>(&node - nodes_.data()) + 1, right = node.right;
        float along = node.axis == 0 ? d.x : node.axis == 1 ? d.y : d.z;
        if (along < 0) std::swap(left, right);
        if (top < 62) {
          stack[top++] = right;
          stack[top++] = left;
        }
        continue;
      }
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        uint32_t k = order_[i];
        const Tri& t = tris_[k];
        if (k == self || Dot(t.n, d) <= 0) continue;  // turned away from an eye down the ray
        Vec3 e1 = t.p[1] - t.p[0], e2 = t.p[2] - t.p[0], p = Cross(d, e2);
        float det = Dot(e1, p);
        if (std::fabs(det) < 1e-20f) continue;
        Vec3 o = from - t.p[0];
        float u = Dot(o, p) / det;
        if (u < 0 || u > 1) continue;
        Vec3 q = Cross(o, e1);
        float v = Dot(d, q) / det;
        if (v < 0 || u + v > 1) continue;
        if (Dot(e2, q) / det > 0) return true;
      }
    }
    return false;
  }

  const ModelMesh& mesh_;
  std::vector<Tri> tris_;
  std::vector<uint32_t> order_;
  std::vector<Node> nodes_;
  std::vector<Vec3> dirs_;
  mutable std::vector<std::pair<float, int>> order_scratch_;
};

}  // namespace

SimplifiedMesh SimplifyMesh(const ModelMesh& mesh, float maxError) {
  Simplifier s(mesh, maxError);
  return s.Run(mesh);
}

}  // namespace bp

namespace bp {

std::unique_ptr<ModelMesh> WithoutHiddenFaces(const ModelMesh& mesh) {
  Visibility visibility(mesh);
  auto out = std::make_unique<ModelMesh>();
  out->vertices = mesh.vertices;
  out->radius = mesh.radius;
  out->lo = mesh.lo;
  out->hi = mesh.hi;
  for (const ModelMesh::Part& part : mesh.parts) {
    ModelMesh::Part kept{static_cast<int>(out->indices.size()), 0, part.texture};
    for (int i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3)
      if (visibility.Seen(static_cast<size_t>(i / 3)))
        out->indices.insert(out->indices.end(), mesh.indices.begin() + i, mesh.indices.begin() + i + 3);
    kept.indexCount = static_cast<int>(out->indices.size()) - kept.firstIndex;
    if (kept.indexCount > 0) out->parts.push_back(kept);
  }
  return out;
}

}  // namespace bp
