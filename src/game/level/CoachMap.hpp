// The small map in a corner of a parking level: the level's route, the bay, the vehicle with
// the way it faces, north up, and the distance left to the bay. In free drive it shows the
// pick-up gates instead, the distance to the nearest, and a card at the start with the goal.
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
class FreeMode;

class CoachMap : public Behaviour {
 public:
  static constexpr float kSize = 160;  // on the reference canvas

  Ref<SceneObject> controller;  // the object carrying the parking controller or free drive
  Ref<SceneObject> startCard;   // free drive: the goal, shown for the first seconds
  float cardSeconds = 5;
  float mapX = 150, mapY = 124;  // the map's top left corner on the reference canvas

  static void Describe(ScriptInfo& s);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

 private:
  Overlay* overlay_ = nullptr;
  void Fit(const std::vector<Vec3>& points);  // the map's ground around these points
  SceneObject* Vehicle() const;
  bool Shown() const;
  std::vector<Vec3> Gates();  // free drive's active pick-ups

  ParkingController* pc_ = nullptr;
  FreeMode* fm_ = nullptr;
  SceneObject* bay_ = nullptr;
  std::vector<Vec3> route_;   // dots along the route, every few metres
  std::vector<Ref<SceneObject>> gates_;  // free drive's pick-ups, shown while active
  Vec3 low_, high_;           // the ground the map shows
};

}  // namespace bp
