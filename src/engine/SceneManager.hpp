// Loading scenes by name, in the background, or by build position; quitting.
// A load takes effect as soon as the handler or step that asked for it returns.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Host;

// Hands back the state of a background load; the host switches scenes by itself when done.
struct AsyncLoad {
  std::string scene;
  bool isDone = false;
};

class SceneManager {
 public:
  explicit SceneManager(Host& host) : host_(host) {}

  void LoadScene(std::string_view name);                           // by name, at once
  void LoadScene(int buildPosition);                               // by build position
  std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);  // in the background
  int ActiveScenePosition() const;                                 // build position of the active scene
  const std::string& ActiveSceneName() const;
  void Quit();                                                     // end the application

  // --- build list
  struct Entry {
    std::string name;
    std::string file;
  };
  const std::vector<Entry>& buildList() const { return build_; }
  int PositionOf(std::string_view name) const;                     // -1 when not listed
  void SetBuildList(std::vector<Entry> list) { build_ = std::move(list); }

  // Background loads wait this many frames before switching (tests can stall them).
  int backgroundFrames = 1;
  bool stallBackgroundLoads = false;

 private:
  Host& host_;
  std::vector<Entry> build_;
};

}  // namespace bp
