// Scene and prefab files of shapes the loader did not expect (found by fuzzing): each gives
// one SceneError line naming the file, never another exception.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Host.hpp"
#include "engine/SceneLoader.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

// One broken scene file: its JSON text and a fragment that the error must contain.
struct Case {
  const char* name;
  const char* scene;
  const char* error;  // the end of the error line
};

class SceneLoaderFaultsTest : public ::testing::TestWithParam<Case> {};

TEST_P(SceneLoaderFaultsTest, OneErrorLineNamingTheFile) {
  // The case name is part of the folder name, so cases running at the same time do not share
  // files.
  fs::path dir = fs::temp_directory_path() / ("bp-loader-" + std::string(GetParam().name));
  fs::create_directories(dir / "scenes");
  // Creating a symlink fails if one is already there, as after a run that broke off. Removing it
  // takes away the link and leaves the prefabs it points to.
  fs::remove(dir / "scenes/prefabs");
  fs::create_directory_symlink(fs::path(test::GameAssets()) / "scenes/prefabs", dir / "scenes/prefabs");
  std::string file = (dir / "scenes/bad.json").string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(file) << GetParam().scene;

  test::TestHost t(dir.string());
  Scene scene;
  scene.id = 500;
  try {
    SceneLoader(*t.host, dir.string()).LoadScene(scene, file);
    // Reached only when nothing was thrown. An exception of another type passes the catch below
    // and fails the test as well.
    ADD_FAILURE() << "loaded";
  } catch (const SceneError& e) {
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the file path.
    EXPECT_EQ(e.message.rfind(file, 0), 0u) << e.message;
    EXPECT_NE(e.message.find(GetParam().error), std::string::npos) << e.message;
  }
  int left = 0;
  // A failed load must leave no half-built objects in the host. They are recognised by the scene
  // id, and the count must be 0.
  t.host->objects().ForEach([&](SceneObject& o) { left += o.sceneId() == scene.id; });
  EXPECT_EQ(left, 0);
  fs::remove_all(dir);
}

// Children nested 10,000 deep overflowed the stack; past 256 levels the file is refused, naming
// the object where it went too deep.
TEST(SceneLoaderNesting, ChildrenNestedTooDeepAreOneError) {
  std::string tmpl = (fs::temp_directory_path() / "bp-loader-nesting-XXXXXX").string();
  // mkdtemp replaces the X characters in the string itself, so tmpl holds the real folder name
  // afterwards.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  fs::path dir = tmpl;
  fs::create_directories(dir / "scenes");
  test::TestHost t(dir.string());
  // Wraps a leaf in the given number of parents: 2 levels give n/n/leaf, three objects in all.
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "{\"name\": \"n\", \"children\": [";
      close += "]}";
    }
    return "{\"objects\": [" + open + "{\"name\": \"leaf\"}" + close + "]}";
  };
  struct Case {
    int levels;
    bool loads;
  };
  // The limit is tested from both sides: 256 parents load and 257 do not, while 10000 checks that
  // great depth is still an ordinary error.
  for (Case c : {Case{256, true}, Case{257, false}, Case{10000, false}}) {
    SCOPED_TRACE(c.levels);
    std::string file = (dir / "scenes/deep.json").string();
    std::ofstream(file) << nested(c.levels);
    Scene scene;
    // Each depth has its own id (856, 857, 10600), so the count below cannot pick up objects of
    // another case.
    scene.id = 600 + c.levels;
    try {
      SceneLoader(*t.host, dir.string()).LoadScene(scene, file);
      EXPECT_TRUE(c.loads);
    } catch (const SceneError& e) {
      EXPECT_FALSE(c.loads) << e.message;
      // The object path can run to hundreds of names, so a failure prints only its first 200
      // characters.
      EXPECT_EQ(e.message.rfind(file + ": n/n/n/", 0), 0u) << e.message.substr(0, 200);
      EXPECT_NE(e.message.find(": children: objects nested more than 256 levels deep"),
                std::string::npos);
    }
    std::vector<SceneObject*> built;
    t.host->objects().ForEach([&](SceneObject& o) {
      if (o.sceneId() == scene.id) built.push_back(&o);
    });
    // The leaf adds one to the parents, so 256 levels give 257 objects; a refused file gives none.
    EXPECT_EQ(built.size(), c.loads ? size_t(c.levels + 1) : 0u);
    // Clears the loaded tree from the shared host before the next depth is tried.
    t.host->DiscardObjects(built);
  }
  fs::remove_all(dir);
}

// Some cases hold two faults and so fix which is reported first. Both MaterialColors cases also
// name a missing model but expect the colour error, and PrefabNameNotText has a numeric name but
// expects the missing prefab.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneLoaderFaultsTest,
    ::testing::Values(
        Case{"HugeNumber", "{\"objects\": [{\"name\": \"A\", \"position\": [1e400, 0, 0]}]}",
             ": -: a number is too large"},
        Case{"PrefabNameNotText", "{\"objects\": [{\"prefab\": \"nothere\", \"name\": 5}]}",
             ": -: prefab: no prefab \"nothere\" in prefabs/"},
        Case{"PrefabChildrenNotAList",
             "{\"objects\": [{\"prefab\": \"camera_rig\", \"children\": 3}]}",
             "children: expected an array"},
        Case{"OverrideNotAnObject",
             "{\"objects\": [{\"prefab\": \"camera_rig\", \"override\": {\"X\": 1}}]}",
             "override.X: expected an object"},
        Case{"OverridePathThroughAValue",
             "{\"objects\": [{\"prefab\": \"camera_rig\", \"override\": {\"A/B\": {}}}]}",
             "override.A/B: no such child in the prefab"},
        Case{"ModelMissing",
             "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Renderer\", "
             "\"model\": \"models/none.glb\"}]}]}",
             "A: Renderer.model: models/none.glb: no such model file"},
        Case{"MaterialColorsNotPairs",
             "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Renderer\", "
             "\"materialColors\": [[\"Needles\"]], \"model\": \"models/none.glb\"}]}]}",
             "A: Renderer.materialColors: expected [model material, colour or scene material] pairs"},
        Case{"MaterialColorsFromAMissingSceneMaterial",
             "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Renderer\", "
             "\"materialColors\": [[\"Needles\", \"Snow\"]], \"model\": \"models/none.glb\"}]}]}",
             "A: Renderer.materialColors[0][1]: no material \"Snow\" in the scene"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bp
