// The small map in a corner of a parking level: the level's route, the bay, the vehicle with
// the way it faces, north up, and the distance left to the bay.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Math.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;
class Overlay;
class ParkingController;

class CoachMap : public Behaviour {
 public:
  static constexpr float kX = 150, kY = 124, kSize = 160;  // on the reference canvas

  Ref<SceneObject> controller;  // the object carrying the mode's controller

  static void Describe(ScriptInfo& s);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  Overlay* overlay_ = nullptr;
  ParkingController* pc_ = nullptr;
  SceneObject* bay_ = nullptr;
  std::vector<Vec3> route_;   // dots along the route, every few metres
  Vec3 low_, high_;           // the ground the map shows
};

}  // namespace bp
