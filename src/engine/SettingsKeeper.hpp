// Keeps what the game's settings panels change (the player's mix, the steering sensitivity) in
// the player's settings file: the host carries the values while the game runs; the keeper writes
// them a second after they change, and at the end of the run, so that a slider being dragged is
// not written sixty times a second. The file's other settings stay as they are.
#pragma once

#include <string>

#include "engine/Settings.hpp"

namespace bp {

class Host;

class SettingsKeeper {
 public:
  // Puts the file's values on the host, to be kept in `path` (empty: nothing is written).
  SettingsKeeper(Host& host, const FrontendSettings& loaded, std::string path);
  void AfterFrame(bool last = false);  // after each frame; last: the run ends, write now
  PanelSettings Current() const;       // what the host carries now

 private:
  Host& host_;
  std::string path_;
  PanelSettings kept_;
  double due_ = -1;  // unscaled time at which a change is written; -1 none waiting
};

}  // namespace bp
