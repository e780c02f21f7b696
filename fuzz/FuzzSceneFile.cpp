// Bytes as a scene file: the loader builds the scene or throws one SceneError line naming the
// file; anything else (another exception, a crash, a leak, a hang) is a finding.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.hpp"
#include "platform/Host.hpp"
#include "platform/SceneLoader.hpp"

namespace fs = std::filesystem;

namespace {

// scenes/ of the scratch folder: the real prefabs beside the input, so that real scenes
// used as seeds load all the way.
const fs::path& AssetsDir() {
  static const fs::path dir = [] {
    fs::path d = bp::fuzz::ScratchDir() / "assets";
    fs::create_directories(d / "scenes");
    fs::create_directory_symlink(fs::path(BUSPARKING_BUILD_ASSETS) / "scenes/prefabs",
                                 d / "scenes/prefabs");
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = AssetsDir() / "scenes/fuzz.json";
  bp::fuzz::WriteFile(file, data, size);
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
    bp::SceneLoader(host, host.settings().assetsDir).LoadScene(scene, file.string());
  } catch (const bp::SceneError& e) {
    if (e.message.find(file.string()) == std::string::npos &&
        e.message.find("prefabs/") == std::string::npos)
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
