// A host on a fixture assets folder, with its log captured.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Host.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp::test {

inline std::string FixtureAssets(const std::string& name) {
  return std::string(BUSPARKING_TEST_DIR) + "/fixtures/" + name;
}
inline std::string GameAssets() { return std::string(BUSPARKING_BUILD_ASSETS); }

// The host is declared last so that it is destroyed first, while the log and the lines it may
// still write to exist. The listener keeps a pointer to this struct, so it must not be moved.
struct TestHost {
  Log log;
  std::vector<std::string> lines;
  std::unique_ptr<Host> host;

  explicit TestHost(const std::string& assetsDir, std::string savePath = ":memory:") {
    log.SetEcho(false);
    log.AddListener([this](LogLevel level, std::string_view text) {
      lines.push_back(std::string(Log::LevelName(level)) + ": " + std::string(text));
    });
    HostSettings s;
    s.assetsDir = assetsDir;
    s.savePath = std::move(savePath);
    host = std::make_unique<Host>(s, log);
  }
  bool Boot(std::optional<std::string> scene = std::nullopt) { return host->Boot(scene); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) host->Frame(1.0f / 60);
  }
  // Adding a half rounds to the nearest frame, so a product just under a whole number does not
  // lose one: 1.5 seconds are 90 frames.
  void Seconds(float s) { Frames(int(s * 60 + 0.5f)); }
  bool Logged(const std::string& text) const {
    for (auto& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Gives null both when no object has that path and when the object lacks the component.
  template <class T>
  T* Script(const std::string& path) {
    SceneObject* o = host->Find(path);
    return o ? o->Get<T>() : nullptr;
  }
};

}  // namespace bp::test
