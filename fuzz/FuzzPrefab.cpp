// Bytes as a prefab: instantiating it builds the objects or throws one SceneError line;
// anything else is a finding.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.hpp"
#include "engine/Host.hpp"
#include "engine/SceneLoader.hpp"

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
  static bp::fuzz::QuietLog q;
  bp::Host& host = bp::fuzz::SharedHost(AssetsDir(), q.log);
  q.errors.clear();
  bp::fuzz::ScratchScene scratch(host);
  bp::Scene& scene = scratch.scene;
  try {
    bp::SceneLoader(host, host.settings().assetsDir)
        .Instantiate(scene, "fuzz", nullptr, bp::Vec3{1, 2, 3}, bp::Quat{});
  } catch (const bp::SceneError& e) {
    if (e.message.find("prefabs/") == std::string::npos)
      bp::fuzz::Fail("error line without the file: " + e.message);
  }
  return 0;
}
