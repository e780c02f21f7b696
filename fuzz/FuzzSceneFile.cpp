// Bytes as a scene file: the loader builds the scene or throws one SceneError line naming the
// file; anything else (another exception, a crash, a leak, a hang) is a finding.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "FuzzSupport.hpp"
#include "engine/Host.hpp"
#include "engine/SceneLoader.hpp"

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
  static bp::fuzz::QuietLog q;
  bp::Host& host = bp::fuzz::SharedHost(AssetsDir(), q.log);
  q.errors.clear();
  bp::fuzz::ScratchScene scratch(host);
  bp::Scene& scene = scratch.scene;
  try {
    bp::SceneLoader(host, host.settings().assetsDir).LoadScene(scene, file.string());
  } catch (const bp::SceneError& e) {
    if (e.message.find(file.string()) == std::string::npos &&
        e.message.find("prefabs/") == std::string::npos)
      bp::fuzz::Fail("error line without the file: " + e.message);
  }
  return 0;
}
