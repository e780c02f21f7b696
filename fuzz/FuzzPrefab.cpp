// Bytes as a prefab: instantiating it builds the objects or throws one SceneError line;
// anything else is a finding.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.hpp"
#include "platform/Host.hpp"
#include "platform/SceneLoader.hpp"

namespace fs = std::filesystem;

namespace {

// prefabs/ of the scratch folder: links to the real prefab folders and files, and the input
// as "fuzz", so that it can nest real prefabs and real prefabs used as seeds load.
const fs::path& AssetsDir() {
  static const fs::path dir = [] {
    fs::path d = bp::fuzz::ScratchDir() / "assets";
    fs::path prefabs = d / "scenes/prefabs";
    fs::create_directories(prefabs);
    for (auto& e : fs::directory_iterator(fs::path(BUSPARKING_BUILD_ASSETS) / "scenes/prefabs")) {
      if (e.is_directory()) fs::create_directory_symlink(e.path(), prefabs / e.path().filename());
      else fs::create_symlink(e.path(), prefabs / e.path().filename());
    }
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bp::fuzz::WriteFile(AssetsDir() / "scenes/prefabs/fuzz.json", data, size);
  // One host for every input (a new one costs milliseconds); each input's objects go again.
  static bp::fuzz::QuietLog q;
  static bp::Host host(
      [] {
        bp::HostSettings s;
        s.assetsDir = AssetsDir().string();
        s.ads = false;
        return s;
      }(),
      q.log);
  static int sceneId = 1000;
  q.errors.clear();
  bp::Scene scene;
  scene.id = ++sceneId;
  scene.name = "Fuzz";
  try {
    bp::SceneLoader(host, host.settings().assetsDir)
        .Instantiate(scene, "fuzz", nullptr, bp::Vec3{1, 2, 3}, bp::Quat{});
  } catch (const bp::SceneError& e) {
    if (e.message.find("prefabs/") == std::string::npos)
      bp::fuzz::Fail("error line without the file: " + e.message);
  }
  std::vector<bp::SceneObject*> built;
  host.objects().ForEach([&](bp::SceneObject& o) {
    if (o.sceneId() == scene.id) built.push_back(&o);
  });
  host.DiscardObjects(built);
  host.objects().CompactOrder();
  return 0;
}
