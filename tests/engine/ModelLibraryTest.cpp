#include "engine/ModelLibrary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>
#include <stb_image_write.h>

#include "engine/physics/VehicleSettings.hpp"
#include "support/TestFiles.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

Vec3 Pos(const ModelMesh::Vertex& v) { return {v.px, v.py, v.pz}; }

// The game's own models: the shapes the scenes draw, in the game's axes.
TEST(ModelLibraryTest, ReadsTheVehicleNodesInTheGamesAxesAndWindsThemLikeTheUnitMeshes) {
  ModelLibrary lib(test::GameAssets());
  const auto& nodes = lib.Nodes("models/citybus.glb");
  auto find = [&](const std::string& name) -> const ModelNode* {
    for (const auto& n : nodes)
      if (n.name == name) return &n;
    return nullptr;
  };
  // The left headlamp is at the front (+z) on the left (-x); the wheel seats are where the
  // physics puts the wheels.
  const ModelNode* lamp = find("HeadlightL");
  ASSERT_NE(lamp, nullptr);
  EXPECT_LT(lamp->position.x, 0);
  EXPECT_GT(lamp->position.z, 5);
  const ModelNode* wheel1 = find("Wheel1");
  ASSERT_NE(wheel1, nullptr);
  EXPECT_GT(wheel1->position.x, 1);
  EXPECT_GT(wheel1->position.z, 2);
  EXPECT_NEAR(wheel1->position.y, 0.5f, 0.01f);

  // A node's mesh is in the node's own space: the wheel round its centre, the body long.
  const ModelMesh& wheel = lib.Mesh(lib.Model("models/citybus.glb", "Wheel0"));
  EXPECT_NEAR(wheel.radius, 0.53f, 0.05f);
  const ModelMesh& body = lib.Mesh(lib.Model("models/citybus.glb", "Body"));
  EXPECT_GT(body.radius, 6);
  EXPECT_EQ(lib.Model("models/citybus.glb", "Body"), lib.Model("models/citybus.glb", "Body"));

  // Clockwise seen from outside: each triangle's geometric normal agrees with its vertices'.
  const ModelMesh& kerb = lib.Mesh(lib.Model("models/kerb.glb"));
  int agree = 0, triangles = 0;
  size_t indexed = 0;
  for (const auto& part : kerb.parts) indexed += part.indexCount;
  EXPECT_EQ(indexed, kerb.indices.size());
  for (size_t i = 0; i + 2 < kerb.indices.size(); i += 3) {
    const auto &a = kerb.vertices[kerb.indices[i]], &b = kerb.vertices[kerb.indices[i + 1]],
               &c = kerb.vertices[kerb.indices[i + 2]];
    Vec3 n = Cross(Pos(b) - Pos(a), Pos(c) - Pos(a));
    ++triangles;
    agree += Dot(n, Vec3{a.nx, a.ny, a.nz}) > 0;
  }
  EXPECT_EQ(agree, triangles);
  // Base colour factors arrive per vertex: the kerb is light grey, not white.
  EXPECT_LT(kerb.vertices[0].r, 0.9f);
}

// The articulated bus's model is built to its physics preset: the rear section's node at the
// hinge, the wheels on the three axles, so what is drawn bends where the physics bends.
TEST(ModelLibraryTest, TheArticulatedBusModelSitsOnItsPhysicsAxlesAndHinge) {
  ModelLibrary lib(test::GameAssets());
  const VehicleSettings s = *VehicleSettings::FromPreset("ArticulatedBus");
  std::map<std::string, ModelNode> nodes;
  for (const auto& n : lib.Nodes("models/articulatedbus.glb")) nodes[n.name] = n;
  struct Case {
    const char* node;
    float z;
  } cases[] = {{"RearSection", -s.hitch},      {"Taillights", -s.hitch},
               {"ReverseLights", -s.hitch},    {"Wheel0", s.wheelbase / 2},
               {"Wheel3", -s.wheelbase / 2},  {"Wheel5", -s.hitch - s.rearAxle}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    ASSERT_TRUE(nodes.count(c.node));
    EXPECT_NEAR(nodes[c.node].position.z, c.z, 0.01f);
  }
  // Front and rear each carry their own shell; the rear one's mesh is round the hinge.
  const ModelMesh& rear = lib.Mesh(lib.Model("models/articulatedbus.glb", "RearSection"));
  float back = 0;
  for (const auto& v : rear.vertices) back = std::min(back, v.pz);
  EXPECT_NEAR(back, -(VehicleSettings::kJointGap + s.rearLength), 0.3f);
  EXPECT_GT(lib.Mesh(lib.Model("models/articulatedbus.glb", "Body")).radius, 5);
}

// Vehicles carry their baked shading as vertex colours, which multiply the material's colour:
// the city bus's red paint comes in many shades, darker low down and in its corners.
TEST(ModelLibraryTest, VertexColoursShadeTheMaterialColour) {
  ModelLibrary lib(test::GameAssets());
  const ModelMesh& body = lib.Mesh(lib.Model("models/citybus.glb", "Body"));
  std::set<int> shades;
  float darkest = 1, brightest = 0;
  for (const auto& v : body.vertices)
    if (v.r > 0.05f && std::abs(v.g / v.r - 0.15f / 0.85f) < 0.01f) {  // the paint
      shades.insert(int(v.r * 100));
      darkest = std::min(darkest, v.r);
      brightest = std::max(brightest, v.r);
    }
  EXPECT_GT(shades.size(), 20u);
  EXPECT_LT(darkest, 0.5f * brightest);
  EXPECT_NEAR(brightest, 0.85f, 0.02f);
}

// A scene's own colours for some of a model's materials: those parts change, the rest and the
// shape stay, and each variant is made once.
TEST(ModelLibraryTest, MaterialColorsRecolourTheirPartsOnly) {
  ModelLibrary lib(test::GameAssets());
  const Color blue{0.1f, 0.2f, 0.9f, 1};
  int plain = lib.Model("models/cone.glb");
  int banded = lib.Model("models/cone.glb", "", {{"Reflect", blue}});
  EXPECT_NE(banded, plain);
  EXPECT_EQ(lib.Model("models/cone.glb", "", {{"Reflect", blue}}), banded);
  const ModelMesh &a = lib.Mesh(plain), &b = lib.Mesh(banded);
  ASSERT_EQ(a.vertices.size(), b.vertices.size());
  EXPECT_EQ(a.indices, b.indices);
  int white = 0, recoloured = 0, other = 0;
  for (size_t i = 0; i < a.vertices.size(); ++i) {
    Color was{a.vertices[i].r, a.vertices[i].g, a.vertices[i].b, a.vertices[i].a};
    Color now{b.vertices[i].r, b.vertices[i].g, b.vertices[i].b, b.vertices[i].a};
    if (was.r > 0.9f && was.g > 0.9f) {
      ++white;
      recoloured += now == blue;
    } else {
      other += now == was;
    }
  }
  EXPECT_GT(white, 0);
  EXPECT_EQ(recoloured, white) << "every band vertex is blue";
  EXPECT_EQ(other, int(a.vertices.size()) - white) << "the orange body and the base are unchanged";
  try {
    lib.Model("models/cone.glb", "", {{"Needles", blue}});
    ADD_FAILURE() << "an unknown material was taken";
  } catch (const ModelError& e) {
    EXPECT_NE(std::string(e.what()).find("models/cone.glb: no material \"Needles\""),
              std::string::npos) << e.what();
  }
}

TEST(ModelLibraryTest, BadFilesAndNamesSayWhatWasWrong) {
  fs::path dir = fs::temp_directory_path() / "bp-models";
  fs::create_directories(dir / "models");
  std::ofstream(dir / "models/junk.glb") << "not a model at all";
  fs::copy_file(fs::path(test::GameAssets()) / "models/cone.glb", dir / "models/cone.glb",
                fs::copy_options::overwrite_existing);
  struct Case {
    const char* file;
    const char* node;
    const char* error;
  } cases[] = {
      {"models/none.glb", "", "models/none.glb: no such model file"},
      {"models/junk.glb", "", "models/junk.glb: not a readable glTF binary"},
      {"models/cone.glb", "Wheel9", "models/cone.glb: no node \"Wheel9\""},
      {"../models/cone.glb", "", "not a model file inside the assets folder"},
  };
  ModelLibrary lib(dir.string());
  for (const Case& c : cases) {
    try {
      lib.Model(c.file, c.node);
      ADD_FAILURE() << c.file << " loaded";
    } catch (const ModelError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(lib.Texture("textures/none.png"), ModelError);
  // A texture that went bad after the scene checked it is drawn as a stand-in, not a crash.
  fs::create_directories(dir / "textures");
  std::ofstream(dir / "textures/bad.png") << "nope";
  const ModelImage& image = lib.Image(lib.Texture("textures/bad.png"));
  EXPECT_TRUE(image.broken);
  EXPECT_EQ(image.rgba.size(), size_t(image.width * image.height * 4));
  fs::remove_all(dir);
}

TEST(ModelLibraryTest, TexturesDecodeOnceToRgba) {
  ModelLibrary lib(test::GameAssets());
  int id = lib.Texture("textures/asphalt.png");
  EXPECT_EQ(lib.Texture("textures/asphalt.png"), id);
  const ModelImage& image = lib.Image(id);
  EXPECT_FALSE(image.broken);
  EXPECT_EQ(image.width, 256);
  EXPECT_EQ(image.rgba.size(), size_t(256 * 256 * 4));
  EXPECT_EQ(&lib.Image(id), &image);
}

// The far copy of a model: a fraction of its triangles, its colours and its size kept, made
// once; small models and far copies have none.
TEST(ModelLibraryTest, FarCopiesThinAModelOutAndKeepItsColoursAndSize) {
  ModelLibrary lib(test::GameAssets());
  for (const char* file : {"models/tree.glb", "models/cone.glb", "models/barrier.glb"}) {
    SCOPED_TRACE(file);
    int id = lib.Model(file);
    int far = lib.Far(id);
    ASSERT_GE(far, 0);
    EXPECT_EQ(lib.Far(id), far);
    EXPECT_EQ(lib.Far(far), -1);
    const ModelMesh& a = lib.Mesh(id);
    const ModelMesh& b = lib.Mesh(far);
    EXPECT_LE(b.indices.size() * 2, a.indices.size());
    EXPECT_GT(b.indices.size(), 0u);
    auto colours = [](const ModelMesh& m) {
      std::set<std::tuple<int, int, int>> out;
      for (const auto& v : m.vertices)
        out.insert({int(v.r * 7.99f), int(v.g * 7.99f), int(v.b * 7.99f)});
      return out;
    };
    EXPECT_EQ(colours(b), colours(a));  // a barrier keeps red and white, a cone its band
    for (const auto& v : b.vertices)
      EXPECT_LE(std::sqrt(v.px * v.px + v.py * v.py + v.pz * v.pz), a.radius * 1.001f);
  }
  EXPECT_EQ(lib.Far(lib.Model("models/rock.glb")), -1);  // too few vertices to bother
}

// A model's copies come from the worker thread, finest first: the model without the faces no
// eye outside it sees (error 0), then a simplified one within a 400th of its radius, each a
// tenth of the triangles fewer than the one before it. A bus body's last copy has under half
// its triangles; a tree's crowns overlap, so its outside copy drops what lies within another.
// Small models and the copies themselves have none.
TEST(ModelLibraryTest, CopiesComeFromTheWorkerEachCoarserThanTheOneBefore) {
  ModelLibrary lib(test::GameAssets());
  int body = lib.Model("models/citybus.glb", "Body");
  int tree = lib.Model("models/tree.glb");
  int rock = lib.Model("models/rock.glb");
  EXPECT_EQ(lib.Copies(body), nullptr);
  EXPECT_EQ(lib.Copies(tree), nullptr);
  ASSERT_NE(lib.Copies(rock), nullptr);
  EXPECT_TRUE(lib.Copies(rock)->empty());  // too few vertices to bother
  lib.WaitForCopies();
  for (int id : {body, tree}) {
    SCOPED_TRACE(lib.ModelName(id));
    const std::vector<ModelCopy>* copies = lib.Copies(id);
    ASSERT_NE(copies, nullptr);
    ASSERT_FALSE(copies->empty());
    EXPECT_EQ(copies->front().error, 0);
    size_t before = lib.Mesh(id).indices.size();
    float error = 0;
    for (const ModelCopy& copy : *copies) {
      EXPECT_LE(lib.Mesh(copy.id).indices.size() * 10, before * 9);
      EXPECT_GE(copy.error, error);
      EXPECT_LE(copy.error, lib.Mesh(id).radius / 400);
      ASSERT_NE(lib.Copies(copy.id), nullptr);
      EXPECT_TRUE(lib.Copies(copy.id)->empty());
      before = lib.Mesh(copy.id).indices.size();
      error = copy.error;
    }
  }
  const std::vector<ModelCopy>& bodyCopies = *lib.Copies(body);
  ASSERT_EQ(bodyCopies.size(), 2u);
  EXPECT_GT(bodyCopies[1].error, 0);
  EXPECT_LT(lib.Mesh(bodyCopies[1].id).indices.size() * 2, lib.Mesh(body).indices.size());
  EXPECT_LT(lib.Mesh(lib.Copies(tree)->front().id).indices.size() * 10,
            lib.Mesh(tree).indices.size() * 7);
}

// Mipmaps come with the image, down to 1x1: each texel the average of the 2x2 it covers (a
// side already one texel long counts it twice, an odd size rounds down).
TEST(ModelLibraryTest, TexturesCarryTheirMipmapsDownToOneTexel) {
  test::TempDir dir("bp-mips");
  fs::create_directories(dir / "textures");
  // 6 x 2, one channel varying per column pair, alpha opaque.
  std::vector<uint8_t> px;
  const uint8_t column[6] = {0, 100, 200, 40, 255, 255};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 6; ++x) px.insert(px.end(), {column[x], uint8_t(y * 10), 0, 255});
  ASSERT_TRUE(stbi_write_png((dir / "textures/t.png").c_str(), 6, 2, 4, px.data(), 6 * 4));
  ModelLibrary lib(dir.string());
  const ModelImage& image = lib.Image(lib.Texture("textures/t.png"));
  ASSERT_EQ(image.mips.size(), 2u);  // 3x1, 1x1
  const ModelImage::Level& a = image.mips[0];
  ASSERT_EQ(a.width, 3);
  ASSERT_EQ(a.height, 1);
  EXPECT_EQ((std::vector<int>{a.rgba[0], a.rgba[4], a.rgba[8]}), (std::vector<int>{50, 120, 255}));
  EXPECT_EQ(a.rgba[1], 5);  // the two rows' green, 0 and 10
  EXPECT_EQ(a.rgba[3], 255);
  const ModelImage::Level& b = image.mips[1];
  ASSERT_EQ(b.width, 1);
  ASSERT_EQ(b.height, 1);
  EXPECT_EQ(b.rgba[0], 85);  // (50 + 120) / 2: the last odd column drops out
}

}  // namespace
}  // namespace bp
