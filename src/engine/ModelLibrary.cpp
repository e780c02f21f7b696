/*
 * Loads glTF binaries and plain image files from an assets folder and turns them into triangle
 * meshes and RGBA textures, which callers name by id. Model() has Open() parse a file once, then
 * AppendMesh() gathers the triangles by texture so that each texture becomes one part of one index
 * list. Ids are positions in models_ and textures_, and lookups by name go first, so asking again
 * gives the same id. Two kinds of coarser mesh join models_ as entries of their own: Far() makes
 * its copy at once by clustering, while Copies() queues work for a single background task. That
 * task only reads a mesh; PollCopies() takes its result and adds the entries on the calling
 * thread.
 */
#include "engine/ModelLibrary.hpp"

#include "engine/MeshSimplifier.hpp"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <tuple>
#include <stb_image.h>
#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace bp {

// A parsed file, kept for as long as the library so that several models can be cut from it. nodes
// and world run parallel to gltf.nodes, so one index serves all three.
struct ModelLibrary::File {
  tinygltf::Model gltf;
  std::vector<ModelNode> nodes;
  std::vector<Mat4> world;           // each node's placement in the file, our axes
  // Unnamed nodes are left out, and where two nodes share a name the first one in the file keeps
  // it.
  std::map<std::string, int> byName;
  std::vector<int> imageTexture;     // glTF image -> Texture id
};

namespace {

// The file's axes are right-handed; ours are left-handed: mirror x.
Vec3 Mirror(const double* v) { return {static_cast<float>(-v[0]), static_cast<float>(v[1]),
                                       static_cast<float>(v[2])}; }

// Reads accessor `index` as floats, `want` per element (missing ones 0).
bool ReadFloats(const tinygltf::Model& m, int index, int want, std::vector<float>& out) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
  const tinygltf::Accessor& a = m.accessors[index];
  // Only plain float data is read: an accessor without a buffer view, or one holding integers,
  // makes the caller fail or fall back.
  if (a.bufferView < 0 || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return false;
  const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
  const tinygltf::Buffer& buffer = m.buffers[view.buffer];
  int comps = tinygltf::GetNumComponentsInType(a.type);
  if (comps < 1) return false;
  // A byteStride of 0 means the elements lie packed one after another.
  size_t stride = view.byteStride ? view.byteStride : comps * sizeof(float);
  size_t start = view.byteOffset + a.byteOffset;
  // The last element needs only its own bytes, not a whole stride: three 12-byte positions at
  // stride 32 need 2 * 32 + 12 = 76 bytes past start. The count test comes first because count - 1
  // would wrap round at 0.
  if (a.count > 0 && start + (a.count - 1) * stride + comps * sizeof(float) > buffer.data.size())
    return false;
  // The zero fill is what gives the components the accessor lacks their value, as the loop copies
  // only those it has.
  out.assign(a.count * want, 0.0f);
  for (size_t i = 0; i < a.count; ++i)
    for (int c = 0; c < std::min(comps, want); ++c)
      std::memcpy(&out[i * want + c], &buffer.data[start + i * stride + c * sizeof(float)],
                  sizeof(float));
  return true;
}

// Reads a COLOR_0 accessor as RGBA floats: float, or normalised unsigned byte or short; RGB or
// RGBA (alpha 1 when missing).
bool ReadColors(const tinygltf::Model& m, int index, std::vector<float>& out) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
  const tinygltf::Accessor& a = m.accessors[index];
  int comps = tinygltf::GetNumComponentsInType(a.type);
  if (comps != 3 && comps != 4) return false;
  if (a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
    // Asking for four components of RGB data leaves alpha at 0, so it is set to 1 afterwards.
    if (!ReadFloats(m, index, 4, out)) return false;
    if (comps == 3)
      for (size_t i = 0; i < a.count; ++i) out[i * 4 + 3] = 1.0f;
    return true;
  }
  size_t size = tinygltf::GetComponentSizeInBytes(a.componentType);
  bool byte = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
  // Integer colours count only when marked normalised, since the division below maps their full
  // range to 0..1.
  if (a.bufferView < 0 || !a.normalized ||
      (!byte && a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT))
    return false;
  const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
  const tinygltf::Buffer& buffer = m.buffers[view.buffer];
  size_t stride = view.byteStride ? view.byteStride : comps * size;
  size_t start = view.byteOffset + a.byteOffset;
  if (a.count > 0 && start + (a.count - 1) * stride + comps * size > buffer.data.size())
    return false;
  // Filled with 1 so that RGB data, whose loop stops after three components, comes out opaque.
  out.assign(a.count * 4, 1.0f);
  for (size_t i = 0; i < a.count; ++i)
    for (int c = 0; c < comps; ++c) {
      const unsigned char* p = &buffer.data[start + i * stride + c * size];
      uint16_t s = p[0];
      // Copied rather than read through a cast pointer, because the data need not be aligned for a
      // 16-bit read.
      if (!byte) std::memcpy(&s, p, 2);
      // A byte of 51 gives 51 / 255 = 0.2, and the largest value of either type gives exactly 1.
      out[i * 4 + c] = static_cast<float>(s) / (byte ? 255.0f : 65535.0f);
    }
  return true;
}

// Widens 1, 2 or 4 byte indices to 32 bits. The values are not compared with the vertex count
// here; AppendMesh() does that before it uses them.
bool ReadIndices(const tinygltf::Model& m, int index, std::vector<uint32_t>& out) {
  if (index < 0 || index >= static_cast<int>(m.accessors.size())) return false;
  const tinygltf::Accessor& a = m.accessors[index];
  if (a.bufferView < 0) return false;
  const tinygltf::BufferView& view = m.bufferViews[a.bufferView];
  const tinygltf::Buffer& buffer = m.buffers[view.buffer];
  size_t size = tinygltf::GetComponentSizeInBytes(a.componentType);
  if (size != 1 && size != 2 && size != 4) return false;
  size_t stride = view.byteStride ? view.byteStride : size;
  size_t start = view.byteOffset + a.byteOffset;
  if (a.count > 0 && start + (a.count - 1) * stride + size > buffer.data.size()) return false;
  out.resize(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    const unsigned char* p = &buffer.data[start + i * stride];
    uint32_t v = 0;
    if (size == 1) v = p[0];
    else if (size == 2) { uint16_t s; std::memcpy(&s, p, 2); v = s; }
    else std::memcpy(&v, p, 4);
    out[i] = v;
  }
  return true;
}

// Appends a glTF mesh's triangles, placed by `place`.
void AppendMesh(const tinygltf::Model& m, const std::vector<int>& imageTexture,
                const std::string& file, int meshIndex, const MaterialColors& colors,
                const Mat4& place, std::vector<ModelMesh::Vertex>& vertices,
                std::vector<std::pair<int, std::vector<uint32_t>>>& byTexture) {
  const tinygltf::Mesh& mesh = m.meshes[meshIndex];
  // Normals under the placement's cofactor, so mirrored or stretched parts stay right.
  Vec3 c0{place.m[0], place.m[1], place.m[2]}, c1{place.m[4], place.m[5], place.m[6]},
      c2{place.m[8], place.m[9], place.m[10]};
  // These are the columns of the cofactor matrix, the inverse transpose times the determinant,
  // which keeps normals square to stretched surfaces. Under a scale of (2, 1, 1) they are (1,0,0),
  // (0,2,0) and (0,0,2), so a normal along (1,1,0) turns towards (1,2,0). Lengths are put right by
  // Normalize() below.
  Vec3 n0 = Cross(c1, c2), n1 = Cross(c2, c0), n2 = Cross(c0, c1);
  // This dot product is the placement's determinant, negative when it mirrors. The cofactor
  // carries that sign too and would turn the normals inwards, so flip negates them again below; it
  // also decides the winding.
  bool flip = Dot(c0, n0) < 0;
  for (const tinygltf::Primitive& prim : mesh.primitives) {
    // A mode of -1 is tinygltf's value for one that was not set, and glTF's default is triangles.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
      throw ModelError(file + ": mesh \"" + mesh.name + "\" has a primitive that is not triangles");
    auto pos = prim.attributes.find("POSITION");
    std::vector<float> p, n, uv;
    if (pos == prim.attributes.end() || !ReadFloats(m, pos->second, 3, p))
      throw ModelError(file + ": mesh \"" + mesh.name + "\" has no readable positions");
    size_t count = p.size() / 3;
    auto nor = prim.attributes.find("NORMAL");
    // Normals are required and must match the positions one to one, since the vertex loop reads
    // both with the same index.
    if (nor == prim.attributes.end() || !ReadFloats(m, nor->second, 3, n) || n.size() != p.size())
      throw ModelError(file + ": mesh \"" + mesh.name + "\" has no readable normals");
    // Vertex colours (baked shading) multiply the material's colour.
    std::vector<float> shade;
    auto col = prim.attributes.find("COLOR_0");
    if (col != prim.attributes.end() && (!ReadColors(m, col->second, shade) || shade.size() != count * 4))
      throw ModelError(file + ": mesh \"" + mesh.name + "\" has unreadable vertex colours");
    auto tex = prim.attributes.find("TEXCOORD_0");
    // Texture coordinates are optional: when missing, not float or of another count they all
    // become 0, where bad positions, normals or colours throw.
    if (tex == prim.attributes.end() || !ReadFloats(m, tex->second, 2, uv) ||
        uv.size() != count * 2)
      uv.assign(count * 2, 0.0f);
    std::vector<uint32_t> idx;
    if (prim.indices >= 0) {
      if (!ReadIndices(m, prim.indices, idx))
        throw ModelError(file + ": mesh \"" + mesh.name + "\" has unreadable indices");
    } else {
      // Without an index list the vertices are the triangles in order, so 0, 1, 2 and so on stands
      // in for it.
      idx.resize(count);
      for (size_t i = 0; i < count; ++i) idx[i] = static_cast<uint32_t>(i);
    }
    Color base;
    int texture = -1;
    if (prim.material >= 0 && prim.material < static_cast<int>(m.materials.size())) {
      const auto& pbr = m.materials[prim.material].pbrMetallicRoughness;
      if (pbr.baseColorFactor.size() == 4)
        base = {static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
      const std::string& name = m.materials[prim.material].name;
      // A colour given by the caller replaces the file's whole factor, alpha included; it is not
      // multiplied with it. If a material is listed twice, the last entry wins.
      for (const auto& [material, color] : colors)
        if (material == name) base = color;
      int t = pbr.baseColorTexture.index;
      if (t >= 0 && t < static_cast<int>(m.textures.size())) {
        int source = m.textures[t].source;
        if (source >= 0 && source < static_cast<int>(imageTexture.size()))
          texture = imageTexture[source];
      }
    }
    // A primitive's indices count from its own first vertex, so they are shifted by what earlier
    // primitives, from this call or previous ones, already added.
    uint32_t first = static_cast<uint32_t>(vertices.size());
    for (size_t i = 0; i < count; ++i) {
      double dp[3] = {p[i * 3], p[i * 3 + 1], p[i * 3 + 2]};
      double dn[3] = {n[i * 3], n[i * 3 + 1], n[i * 3 + 2]};
      Vec3 q = place.TransformPoint(Mirror(dp)), l = Mirror(dn);
      Vec3 w = Normalize(n0 * l.x + n1 * l.y + n2 * l.z) * (flip ? -1.0f : 1.0f);
      Color c = base;
      if (!shade.empty())
        c = {c.r * shade[i * 4], c.g * shade[i * 4 + 1], c.b * shade[i * 4 + 2], c.a * shade[i * 4 + 3]};
      vertices.push_back({q.x, q.y, q.z, w.x, w.y, w.z, uv[i * 2], uv[i * 2 + 1], c.r, c.g, c.b, c.a});
    }
    // Primitives with the same texture share one list, even across calls, so they end up in one
    // part. -1 stands for no texture and has a list of its own; lists keep the order of first use.
    auto it = std::find_if(byTexture.begin(), byTexture.end(),
                           [&](const auto& e) { return e.first == texture; });
    if (it == byTexture.end()) it = byTexture.insert(byTexture.end(), {texture, {}});
    // Checked before the loop, which reads three indices at each step.
    if (idx.size() % 3) throw ModelError(file + ": mesh \"" + mesh.name + "\" has a broken triangle list");
    for (size_t i = 0; i < idx.size(); i += 3) {
      if (idx[i] >= count || idx[i + 1] >= count || idx[i + 2] >= count)
        throw ModelError(file + ": mesh \"" + mesh.name + "\" has an index past its vertices");
      // The file's fronts face out by the right-hand rule; mirrored into our axes they would
      // face in, so each triangle turns round (twice under a mirroring placement: not at all).
      uint32_t a = first + idx[i], b = first + idx[i + 1], c = first + idx[i + 2];
      if (!flip) std::swap(b, c);
      it->second.insert(it->second.end(), {a, b, c});
    }
  }
}

// Each level halves the one before (odd sizes round down, never below 1): a box filter over the
// 2x2 texels it covers; a side already one texel long counts that texel twice.
void MakeMips(ModelImage& image) {
  image.mips.clear();
  const std::vector<uint8_t>* src = &image.rgba;
  int w = image.width, h = image.height;
  while (w > 1 || h > 1) {
    ModelImage::Level level;
    // A 5x1 image goes to 2x1 and then 1x1. The 2x1 level reads texels 0 to 3, so the fifth of an
    // odd side has no part in it.
    level.width = std::max(1, w / 2);
    level.height = std::max(1, h / 2);
    level.rgba.resize(size_t(level.width) * level.height * 4);
    for (int y = 0; y < level.height; ++y) {
      int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < level.width; ++x) {
        int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        for (int c = 0; c < 4; ++c) {
          auto at = [&](int px, int py) { return (*src)[(size_t(py) * w + px) * 4 + c]; };
          int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
          // Adding 2 rounds to the nearest value instead of down: texels 1, 1, 1 and 0 sum to 3
          // and give 5 / 4 = 1, not 0.
          level.rgba[(size_t(y) * level.width + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
        }
      }
    }
    image.mips.push_back(std::move(level));
    // Taken afresh after the push, which may have moved the earlier levels; the old pointer is not
    // used again.
    src = &image.mips.back().rgba;
    w = image.mips.back().width;
    h = image.mips.back().height;
  }
}

// Vertex clustering: space cut into cells `cell` wide; the vertices of one texture part and
// much the same colour that share a cell become one (their mean position, normal and colour),
// and triangles left with two corners in one cell are dropped.
std::unique_ptr<ModelMesh> Clustered(const ModelMesh& m, float cell) {
  auto out = std::make_unique<ModelMesh>();
  std::map<std::tuple<int, int, int, int>, uint32_t> cells;
  std::vector<ModelMesh::Vertex> sum;
  std::vector<int> count;
  std::vector<uint32_t> remap(m.vertices.size());
  for (size_t p = 0; p < m.parts.size(); ++p) {
    const ModelMesh::Part& part = m.parts[p];
    ModelMesh::Part np{static_cast<int>(out->indices.size()), 0, part.texture};
    for (int k = part.firstIndex; k < part.firstIndex + part.indexCount; ++k) {
      uint32_t i = m.indices[k];
      const ModelMesh::Vertex& v = m.vertices[i];
      // Colours stay apart (a barrier keeps its stripes, a tree its trunk).
      int colour = static_cast<int>(v.r * 7.99f) << 9 | static_cast<int>(v.g * 7.99f) << 6 |
                   static_cast<int>(v.b * 7.99f) << 3 | static_cast<int>(v.a * 7.99f);
      // Each channel in 0..1 becomes a step from 0 to 7, three bits wide, and the part number sits
      // above those twelve bits. Colour (1, 0.5, 0, 1) gives steps 7, 3, 0, 7 and so 3584 + 192 +
      // 0 + 7 = 3783. The floor matters for negative positions: plain truncation would put -0.5
      // and 0.5 cells together and make the cells around 0 twice as wide.
      auto key = std::make_tuple(static_cast<int>(p) << 12 | colour,
                                 static_cast<int>(std::floor(v.px / cell)),
                                 static_cast<int>(std::floor(v.py / cell)),
                                 static_cast<int>(std::floor(v.pz / cell)));
      // Cells are numbered in the order they are first met, and that number is the new vertex's
      // index; sum and count must therefore grow together with the map.
      auto [it, added] = cells.try_emplace(key, static_cast<uint32_t>(sum.size()));
      if (added) {
        sum.push_back({});
        count.push_back(0);
      }
      // Holds for the current part only. A vertex used by two parts gets another cell in the
      // second, so the triangles and the sums of a part are both done before the next part
      // overwrites this.
      remap[i] = it->second;
    }
    for (int k = part.firstIndex; k < part.firstIndex + part.indexCount; k += 3) {
      uint32_t a = remap[m.indices[k]], b = remap[m.indices[k + 1]], c = remap[m.indices[k + 2]];
      if (a == b || b == c || a == c) continue;
      out->indices.insert(out->indices.end(), {a, b, c});
    }
    np.indexCount = static_cast<int>(out->indices.size()) - np.firstIndex;
    // A part whose triangles all collapsed is not listed, so no part in the result is empty.
    if (np.indexCount > 0) out->parts.push_back(np);
    // Each source vertex counts once towards its cell, however many triangles use it.
    std::vector<bool> seen(m.vertices.size(), false);
    for (int k = part.firstIndex; k < part.firstIndex + part.indexCount; ++k) {
      uint32_t i = m.indices[k];
      if (seen[i]) continue;
      seen[i] = true;
      const ModelMesh::Vertex& v = m.vertices[i];
      ModelMesh::Vertex& t = sum[remap[i]];
      t.px += v.px, t.py += v.py, t.pz += v.pz, t.nx += v.nx, t.ny += v.ny, t.nz += v.nz;
      t.u += v.u, t.v += v.v, t.r += v.r, t.g += v.g, t.b += v.b, t.a += v.a;
      ++count[remap[i]];
    }
  }
  out->vertices.resize(sum.size());
  for (size_t i = 0; i < sum.size(); ++i) {
    ModelMesh::Vertex v = sum[i];
    float n = static_cast<float>(std::max(count[i], 1));
    v.px /= n, v.py /= n, v.pz /= n, v.u /= n, v.v /= n, v.r /= n, v.g /= n, v.b /= n, v.a /= n;
    // Summed normals are scaled to unit length instead of divided by the count. Opposite ones, as
    // on the two sides of a thin sheet, can cancel out, and such a vertex gets a normal straight
    // up rather than a division by nearly 0.
    float len = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    if (len > 1e-6f) v.nx /= len, v.ny /= len, v.nz /= len;
    else v.ny = 1;
    out->vertices[i] = v;
  }
  // Mean positions stay inside the source's sphere and box, so its bounds still hold for the copy.
  out->radius = m.radius;
  out->lo = m.lo;
  out->hi = m.hi;
  return out;
}

}  // namespace

ModelLibrary::ModelLibrary(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
ModelLibrary::~ModelLibrary() {
  // The background task reads a mesh that models_ owns through a plain pointer, so it has to end
  // before the members are destroyed. Queued models that were not started are dropped.
  if (copyWork_.valid()) copyWork_.wait();
}

// Returns the parsed file, reading it on the first call. The reference stays good when other files
// are opened, because each File is held by its own pointer.
ModelLibrary::File& ModelLibrary::Open(const std::string& file) {
  auto found = files_.find(file);
  if (found != files_.end()) return *found->second;
  std::string path = assetsDir_ + "/" + file;
  // Any name with two dots in a row is refused, even inside a file name such as "a..b.glb".
  if (file.empty() || file.find("..") != std::string::npos)
    throw ModelError("\"" + file + "\": not a model file inside the assets folder");
  if (!std::filesystem::is_regular_file(path)) throw ModelError(file + ": no such model file");
  auto f = std::make_unique<File>();
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  if (!loader.LoadBinaryFromFile(&f->gltf, &err, &warn, path))
    throw ModelError(file + ": not a readable glTF binary: " + (err.empty() ? warn : err));
  const tinygltf::Model& m = f->gltf;
  // Embedded images become textures of their own, already decoded.
  for (size_t i = 0; i < m.images.size(); ++i) {
    const tinygltf::Image& img = m.images[i];
    int id = static_cast<int>(textures_.size());
    auto image = std::make_unique<ModelImage>();
    if (img.width > 0 && img.height > 0 && img.bits == 8 &&
        (img.component == 3 || img.component == 4) &&
        img.image.size() == size_t(img.width) * img.height * img.component) {
      image->width = img.width;
      image->height = img.height;
      // The 255 fill gives RGB images an opaque alpha, as the copy below writes only the
      // components the image has.
      image->rgba.resize(size_t(img.width) * img.height * 4, 255);
      for (size_t p = 0; p < size_t(img.width) * img.height; ++p)
        for (int c = 0; c < img.component; ++c) image->rgba[p * 4 + c] = img.image[p * img.component + c];
    } else {
      throw ModelError(file + ": image " + std::to_string(i) + " is not an 8-bit RGB(A) image");
    }
    // The mips are made here because Image() returns an entry that already has its image without
    // touching it.
    MakeMips(*image);
    textures_.push_back({file + "#image" + std::to_string(i), std::move(image)});
    f->imageTexture.push_back(id);
  }
  // Node layout in our axes; placements from the scene roots down.
  f->nodes.resize(m.nodes.size());
  f->world.resize(m.nodes.size());
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const tinygltf::Node& n = m.nodes[i];
    ModelNode& out = f->nodes[i];
    out.name = n.name;
    // ModelNode holds a position, rotation and scale, which a general matrix may not split into.
    if (n.matrix.size() == 16)
      throw ModelError(file + ": node \"" + n.name + "\" is placed by a matrix; expected TRS");
    if (n.translation.size() == 3) out.position = Mirror(n.translation.data());
    // Mirroring x keeps turns about the x axis and reverses those about y and z, hence the two
    // signs.
    if (n.rotation.size() == 4)
      out.rotation = Quat{static_cast<float>(n.rotation[0]), static_cast<float>(-n.rotation[1]),
                          static_cast<float>(-n.rotation[2]), static_cast<float>(n.rotation[3])};
    if (n.scale.size() == 3)
      out.scale = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]),
                   static_cast<float>(n.scale[2])};
    if (!n.name.empty()) f->byName.emplace(n.name, static_cast<int>(i));
    // glTF lists children, so the parent links are set from the other end. A child may come later
    // in the list than its parent, which is why all the nodes were made beforehand.
    for (int child : n.children)
      if (child >= 0 && child < static_cast<int>(m.nodes.size())) f->nodes[child].parent = int(i);
  }
  for (size_t i = 0; i < f->nodes.size(); ++i) {
    Mat4 w;
    int depth = 0;
    // Climbs from the node to its root, putting each ancestor's placement on the left so that it
    // applies after those below it. The limit ends the walk when parents form a ring; a chain of
    // 64 or more nodes counts as one too.
    for (int k = static_cast<int>(i); k >= 0 && depth < 64; k = f->nodes[k].parent, ++depth) {
      const ModelNode& n = f->nodes[k];
      w = Mat4::TRS(n.position, n.rotation, n.scale) * w;
    }
    if (depth >= 64) throw ModelError(file + ": the node tree has a cycle");
    f->world[i] = w;
  }
  // Stored only once everything has succeeded, so a file that threw is not in the cache and is
  // read again next time.
  return *files_.emplace(file, std::move(f)).first->second;
}

int ModelLibrary::Model(const std::string& file, const std::string& node,
                        const MaterialColors& colors) {
  // The name doubles as the cache key: file, node and each colour, as in "car.glb#Body
  // Paint=1,0.5,0,1". Colours are written to six significant digits and in the order given, so the
  // same set in another order makes a separate model.
  std::string name = node.empty() ? file : file + "#" + node;
  for (const auto& [material, c] : colors) {
    char rgba[80];
    std::snprintf(rgba, sizeof rgba, "%g,%g,%g,%g", c.r, c.g, c.b, c.a);
    name += " " + material + "=" + rgba;
  }
  if (auto it = modelIds_.find(name); it != modelIds_.end()) return it->second;
  File& f = Open(file);
  // A misspelt material would otherwise match nothing in AppendMesh() and leave the model in its
  // file colours without a word.
  for (const auto& entry : colors) {
    const std::string& material = entry.first;
    if (std::none_of(f.gltf.materials.begin(), f.gltf.materials.end(),
                     [&](const tinygltf::Material& mat) { return mat.name == material; }))
      throw ModelError(file + ": no material \"" + material + "\"");
  }
  std::vector<ModelMesh::Vertex> vertices;
  std::vector<std::pair<int, std::vector<uint32_t>>> byTexture;
  if (node.empty()) {
    // Each node that has a mesh adds its own placed copy, so a mesh used by two nodes is in the
    // result twice.
    for (size_t i = 0; i < f.nodes.size(); ++i)
      if (int mesh = f.gltf.nodes[i].mesh; mesh >= 0 && mesh < int(f.gltf.meshes.size()))
        AppendMesh(f.gltf, f.imageTexture, file, mesh, colors, f.world[i], vertices, byTexture);
  } else {
    auto it = f.byName.find(node);
    if (it == f.byName.end()) throw ModelError(file + ": no node \"" + node + "\"");
    int mesh = f.gltf.nodes[it->second].mesh;
    if (mesh < 0 || mesh >= int(f.gltf.meshes.size()))
      throw ModelError(file + ": node \"" + node + "\" has no mesh");
    // The node's own mesh, in the node's own space: its object in the scene places it.
    AppendMesh(f.gltf, f.imageTexture, file, mesh, colors, Mat4{}, vertices, byTexture);
  }
  if (vertices.empty()) throw ModelError(file + ": no mesh to draw");
  auto mesh = std::make_unique<ModelMesh>();
  mesh->vertices = std::move(vertices);
  for (auto& [texture, idx] : byTexture) {
    mesh->parts.push_back({static_cast<int>(mesh->indices.size()), static_cast<int>(idx.size()),
                           texture});
    mesh->indices.insert(mesh->indices.end(), idx.begin(), idx.end());
  }
  // The box starts at a real vertex, so it does not take in the origin needlessly; this relies on
  // the check for an empty model above.
  mesh->lo = mesh->hi = {mesh->vertices[0].px, mesh->vertices[0].py, mesh->vertices[0].pz};
  for (const auto& v : mesh->vertices) {
    // The radius is measured from the model's origin, not from the middle of its box.
    mesh->radius = std::max(mesh->radius, std::sqrt(v.px * v.px + v.py * v.py + v.pz * v.pz));
    mesh->lo = {std::min(mesh->lo.x, v.px), std::min(mesh->lo.y, v.py), std::min(mesh->lo.z, v.pz)};
    mesh->hi = {std::max(mesh->hi.x, v.px), std::max(mesh->hi.y, v.py), std::max(mesh->hi.z, v.pz)};
  }
  int id = static_cast<int>(models_.size());
  models_.push_back({name, std::move(mesh)});
  modelIds_[name] = id;
  return id;
}

// Returns the id of the clustered copy, made on the first call, or -1 when there is none.
int ModelLibrary::Far(int id) {
  if (models_[id].far != kFarUnmade) return models_[id].far;
  // Noted before any work, so that both early returns below are remembered and the copy is not
  // tried again.
  models_[id].far = -1;
  const ModelMesh& near = *models_[id].mesh;
  if (near.vertices.size() < kFarMinVertices) return -1;
  // The cell size follows the model's radius, so large and small models are coarsened alike. The
  // copy is kept if it has at most half the indices: for 3000, up to 1500.
  auto far = Clustered(near, near.radius / kFarCellsPerRadius);
  // Worth a mesh of its own only when it saves most of the triangles.
  if (far->indices.size() * 2 > near.indices.size()) return -1;
  int farId = static_cast<int>(models_.size());
  // Marked as having no far copy and as already made, so a copy never gets copies of its own.
  models_.push_back({models_[id].name + " far", std::move(far), -1, CopyState::kMade});
  models_[id].far = farId;
  return farId;
}

// Null means the copies are still to come and the caller should ask again later; an empty list
// means there are none worth having. Each call also moves the background work on.
const std::vector<ModelCopy>* ModelLibrary::Copies(int id) {
  PollCopies();
  Entry& e = models_[id];
  if (e.copyState == CopyState::kUnasked) {
    if (e.mesh->vertices.size() < kFarMinVertices) {
      e.copyState = CopyState::kMade;  // too small to bother
    } else {
      e.copyState = CopyState::kPending;
      copyQueue_.push_back(id);
      // Starts the work at once if the background task is free, instead of at the next call.
      PollCopies();
    }
  }
  // Looked up again instead of through e, because PollCopies() may have added entries to models_
  // and moved this one.
  return models_[id].copyState == CopyState::kMade ? &models_[id].copies : nullptr;
}

// Takes the finished result, if there is one, then starts the next model in the queue. It does not
// wait for running work, so it can be called often; one model is worked on at a time.
void ModelLibrary::PollCopies() {
  if (copyWork_.valid() &&
      copyWork_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    // get() also leaves copyWork_ invalid, which is what lets the second half start the next
    // model.
    auto made = copyWork_.get();
    // Each worth a mesh of its own only where it saves a tenth of the triangles of the one
    // drawn before it.
    size_t before = models_[copyWorking_].mesh->indices.size();
    for (auto& [mesh, error] : made) {
      // With 3000 indices before, a mesh of 2800 is skipped (28000 > 27000) and the next is still
      // measured against 3000. One of 2600 is kept, and the one after it then needs 2340 or fewer.
      if (mesh->indices.size() * 10 > before * 9) continue;
      before = mesh->indices.size();
      int copy = static_cast<int>(models_.size());
      std::string name = models_[copyWorking_].name + " copy" +
                         std::to_string(models_[copyWorking_].copies.size() + 1);
      models_.push_back({std::move(name), std::move(mesh), -1, CopyState::kMade});
      models_[copyWorking_].copies.push_back({copy, error});
    }
    // Set even when no copy was kept, so the model is not queued again.
    models_[copyWorking_].copyState = CopyState::kMade;
    copyWorking_ = -1;
  }
  if (!copyWork_.valid() && !copyQueue_.empty()) {
    copyWorking_ = copyQueue_.front();
    copyQueue_.pop_front();
    // Points at the mesh itself and not at its entry: models_ may grow while the task runs, which
    // can move entries but not the meshes they point to.
    const ModelMesh* mesh = models_[copyWorking_].mesh.get();
    copyWork_ = std::async(std::launch::async, [mesh] {
#ifdef __linux__
      // Only on time the frames leave over: on two cores shared with a software rasteriser, a
      // copy made at normal priority slows the frames drawn meanwhile, and even at the lowest
      // nice level a busy worker slowed a scene switch by a third.
      sched_param idle{};
      // On Linux a thread id here changes that thread alone, so the thread that draws keeps its
      // priority. If the idle policy is refused, the lowest nice level is the fallback.
      if (sched_setscheduler(static_cast<pid_t>(gettid()), SCHED_IDLE, &idle) != 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
#endif
      std::vector<std::pair<std::unique_ptr<ModelMesh>, float>> made;
      // Copies are drawn only from outside the model's bounds: what no eye there sees goes
      // first, and the simplified copies are made of what is left.
      made.emplace_back(WithoutHiddenFaces(*mesh), 0.0f);
      // Refers to the mesh, not to the element of made, so it outlives the growth of made below.
      const ModelMesh& outside = *made.front().first;
      for (float errorPerRadius : kCopyErrorPerRadius) {
        // Each copy is simplified from this same mesh rather than from the copy before, so the
        // errors do not add up from one to the next. The limit uses the full model's radius.
        SimplifiedMesh copy = SimplifyMesh(outside, mesh->radius * errorPerRadius);
        made.emplace_back(std::move(copy.mesh), copy.error);
      }
      return made;
    });
  }
}

void ModelLibrary::WaitForCopies() {
  // PollCopies() starts the next queued model as it takes a result, so the loop ends only when the
  // queue is empty too.
  while (copyWork_.valid()) {
    copyWork_.wait();
    PollCopies();
  }
}

const std::vector<ModelNode>& ModelLibrary::Nodes(const std::string& file) {
  return Open(file).nodes;
}

int ModelLibrary::Texture(const std::string& file) {
  if (auto it = textureIds_.find(file); it != textureIds_.end()) return it->second;
  if (file.empty() || file.find("..") != std::string::npos)
    throw ModelError("\"" + file + "\": not a texture file inside the assets folder");
  if (!std::filesystem::is_regular_file(assetsDir_ + "/" + file))
    throw ModelError(file + ": no such texture file");
  int id = static_cast<int>(textures_.size());
  // Only the file's existence is checked so far; the empty image tells Image() to decode it when
  // first asked.
  textures_.push_back({file, nullptr});
  textureIds_[file] = id;
  return id;
}

const ModelImage& ModelLibrary::Image(int id) {
  TextureEntry& t = textures_[id];
  if (t.image) return *t.image;
  // Stored before loading, so a file that cannot be decoded gets its checker once and is not read
  // again.
  t.image = std::make_unique<ModelImage>();
  int w = 0, h = 0, comp = 0;
  std::string path = assetsDir_ + "/" + t.file;
  // The last argument asks for four channels whatever the file has, so the size below uses 4 and
  // not comp.
  unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &comp, 4);
  if (pixels && w > 0 && h > 0) {
    t.image->width = w;
    t.image->height = h;
    t.image->rgba.assign(pixels, pixels + size_t(w) * h * 4);
  } else {
    // Checked at scene load, damaged since: a grey checker shows it without a crash.
    t.image->broken = true;
    t.image->width = t.image->height = 2;
    t.image->rgba = {90, 90, 90, 255, 160, 160, 160, 255, 160, 160, 160, 255, 90, 90, 90, 255};
  }
  // Reached on both paths; freeing a null pointer does nothing.
  stbi_image_free(pixels);
  MakeMips(*t.image);
  return *t.image;
}

}  // namespace bp
