// Drives the player's vehicle along the active level's path with the same throttle, steering
// and brake a player has: pure pursuit for the steering, a speed controller for the pedals.
// The path is the children of the active object named "Path", in order (Waypoint components
// give speed and gear). It never moves the vehicle any other way.
#pragma once

#include <vector>

#include "engine/Math.hpp"
#include "engine/RenderView.hpp"

namespace bp {

class Host;
class SceneObject;

class Autopilot {
 public:
  explicit Autopilot(Host& host) : host_(host) {}

  bool FindPath();                 // takes the active level's path; false if there is none
  void Drive(FrameInput& input);   // this frame's pedals and steering
  bool finished() const { return finished_; }  // stopped at the last point
  bool hasPath() const { return !path_.empty(); }
  size_t target() const { return target_; }

 private:
  struct Point {
    Vec3 p;
    float speed;
    bool reverse;
  };
  bool SectionEnd(size_t i) const;  // the last point before a change of gear, or the last
  Vec3 Goal(Vec3 from, float lookahead) const;

  Host& host_;
  std::vector<Point> path_;
  size_t target_ = 0;
  bool stopping_ = false;
  bool finished_ = false;
};

}  // namespace bp
