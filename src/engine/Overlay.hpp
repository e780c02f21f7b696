// What a script draws that no scene object holds: lines on the ground, copies of a vehicle's
// look (a replay, a ghost), a small map. The script refills it as often as it likes; the frame
// draws it with its object, in the object's place in the scene order.
#pragma once

#include <vector>

#include "engine/Components.hpp"
#include "engine/RenderView.hpp"

namespace bp {

class Overlay final : public ComponentOf<Component::Kind::Overlay> {
 public:
  std::vector<DrawItem> draws;  // in world space
  std::vector<UIItem> ui;       // on the reference canvas, not laid out by any parent

  void Clear() {
    draws.clear();
    ui.clear();
  }
};

}  // namespace bp
