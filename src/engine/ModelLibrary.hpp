// Meshes and textures read from files, once per run and shared by every scene: glTF 2.0
// binary models (.glb: positions, normals, UVs, vertex colours, base colour factor or texture)
// and PNG textures, as plain data. Nothing here knows GL; the renderer uploads what it is given
// the first time it draws it. Paths are relative to the assets folder.
//
//   Model(file, node)  the id of a model's mesh: one named node of a .glb, or the whole file;
//                      with colours of its own for some of the file's materials, a variant
//   Texture(file)      the id of a texture image
//   Far(id)            a coarser copy of a model's mesh, for when it is seen small (or -1)
//   Copies(id)         copies with the detail finer than each one's error taken out, finest
//                      first, made on a worker thread: null until they are there; WaitForCopies()
//   Mesh(id), Image(id), ModelName(id), TextureName(id), Models(), Textures()
//   Nodes(file)        the file's node layout (names, parents, placements), e.g. wheel seats
//
// A missing or damaged file or an unknown node throws ModelError naming the file and what
// was wrong; the scene loader reports it with the object and field that named the file.
#pragma once

#include <deque>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Math.hpp"

namespace bp {

// A model's own material colours replaced by material name (a snowy pine's tips, a desert
// town's walls): the variant is a mesh of its own, so it draws at the cost of the original.
using MaterialColors = std::vector<std::pair<std::string, Color>>;

// A copy of a model with fewer triangles whose surfaces stray at most `error` from the model's.
struct ModelCopy {
  int id;
  float error;
};

class ModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Triangles wound clockwise seen from outside, in our axes (x right, y up, z ahead); the
// file's right-handed axes are mirrored in x on load.
struct ModelMesh {
  struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;                // the material's base colour factor times COLOR_0
  };
  struct Part {
    int firstIndex = 0, indexCount = 0;
    int texture = -1;                // base-colour texture (Texture id) or -1
  };
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<Part> parts;           // one per base-colour texture used
  float radius = 0;                  // bounding sphere round the origin
  Vec3 lo, hi;                       // bounding box
};

struct ModelImage {
  struct Level {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;         // rows from the top
  // Mipmap levels 1, 2, ... down to 1x1, each the 2x2 average of the one before. Made here,
  // not by the driver: Mesa's software rasteriser stalls on every frame that samples a
  // texture whose mipmaps it generated itself.
  std::vector<Level> mips;
  bool broken = false;               // the file could not be decoded: a stand-in checker
};

struct ModelNode {
  std::string name;
  int parent = -1;                   // index into the same list
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
};

class ModelLibrary {
 public:
  explicit ModelLibrary(std::string assetsDir);
  ~ModelLibrary();

  int Model(const std::string& file, const std::string& node = "",
            const MaterialColors& colors = {});  // throws ModelError
  int Texture(const std::string& file);  // checks the file is there; decoded on first Image()
  const std::vector<ModelNode>& Nodes(const std::string& file);       // throws ModelError
  // The id of a coarser copy of model `id` (its vertices merged a sixth of its radius apart;
  // made on first ask, a model of its own), or -1 when the model is small or barely thins out.
  int Far(int id);
  // Copies of model `id` for eyes outside its bounds, finest first: the model without the
  // faces no such eye sees, then one whose surfaces also lie within a 400th of its radius of
  // the model's; each only where it saves a tenth of the triangles (so maybe none). Null while
  // a worker thread makes them (asked for the first time, or queued behind others): ask again
  // next frame.
  const std::vector<ModelCopy>* Copies(int id);
  void WaitForCopies();              // until every copy asked for is made

  const ModelMesh& Mesh(int id) const { return *models_[id].mesh; }
  const ModelImage& Image(int id);       // a 2x2 grey checker when the file cannot be decoded
  const std::string& ModelName(int id) const { return models_[id].name; }  // "file#node"
  const std::string& TextureName(int id) const { return textures_[id].file; }
  int Models() const { return static_cast<int>(models_.size()); }
  int Textures() const { return static_cast<int>(textures_.size()); }

 private:
  struct File;
  static constexpr int kFarUnmade = -2;
  static constexpr size_t kFarMinVertices = 200;
  static constexpr float kFarCellsPerRadius = 6;
  // The simplified copies' errors as parts of the radius. A copy is drawn where its error is
  // under a pixel: a 400th where the radius is under ~400 pixels (a bus from ~10 m at 1280 x
  // 720). Coarser ones save little more at that error: what goes then are thin parts (windows
  // laid on a wall), which the simplifier keeps, and curved ones it keeps anyway.
  static constexpr float kCopyErrorPerRadius[] = {1.0f / 400};
  enum class CopyState { kUnasked, kPending, kMade };
  struct Entry {
    std::string name;
    std::unique_ptr<ModelMesh> mesh;
    int far = kFarUnmade;            // Far(): -1 none
    CopyState copyState = CopyState::kUnasked;
    std::vector<ModelCopy> copies;   // Copies()
  };
  struct TextureEntry {
    std::string file;
    std::unique_ptr<ModelImage> image;  // null until first asked for
  };
  File& Open(const std::string& file);
  void PollCopies();                 // takes in a finished copy, starts the next

  std::string assetsDir_;
  std::map<std::string, std::unique_ptr<File>> files_;
  std::map<std::string, int> modelIds_, textureIds_;
  std::vector<Entry> models_;
  std::vector<TextureEntry> textures_;
  // Copies: one model at a time on a worker, which only reads the model's (unchanging) mesh.
  std::deque<int> copyQueue_;
  int copyWorking_ = -1;
  // The copies and their errors; declared last, so they are waited for before anything goes.
  std::future<std::vector<std::pair<std::unique_ptr<ModelMesh>, float>>> copyWork_;
};

}  // namespace bp
