// Scene and prefab files of shapes the loader did not expect (found by fuzzing): each gives
// one SceneError line naming the file, never another exception.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Host.hpp"
#include "engine/SceneLoader.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* scene;
  const char* error;  // the end of the error line
};

class SceneLoaderFaultsTest : public ::testing::TestWithParam<Case> {};

TEST_P(SceneLoaderFaultsTest, OneErrorLineNamingTheFile) {
  fs::path dir = fs::temp_directory_path() / ("bp-loader-" + std::string(GetParam().name));
  fs::create_directories(dir / "scenes");
  fs::remove(dir / "scenes/prefabs");
  fs::create_directory_symlink(fs::path(test::GameAssets()) / "scenes/prefabs", dir / "scenes/prefabs");
  std::string file = (dir / "scenes/bad.json").string();
  std::ofstream(file) << GetParam().scene;

  test::TestHost t(dir.string());
  Scene scene;
  scene.id = 500;
  try {
    SceneLoader(*t.host, dir.string()).LoadScene(scene, file);
    ADD_FAILURE() << "loaded";
  } catch (const SceneError& e) {
    EXPECT_EQ(e.message.rfind(file, 0), 0u) << e.message;
    EXPECT_NE(e.message.find(GetParam().error), std::string::npos) << e.message;
  }
  int left = 0;
  t.host->objects().ForEach([&](SceneObject& o) { left += o.sceneId() == scene.id; });
  EXPECT_EQ(left, 0);
  fs::remove_all(dir);
}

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
             "A: Renderer.model: models/none.glb: no such model file"}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace bp
