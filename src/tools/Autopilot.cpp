#include "tools/Autopilot.hpp"

#include <cmath>

#include "engine/Host.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "engine/physics/VehicleSettings.hpp"

namespace bp {

namespace {
constexpr float kReachRadius = 1.5f;     // m: a point on the way counts as passed within this
constexpr float kStopRadius = 0.35f;     // m: the end of a section is reached within this
constexpr float kComfortDecel = 0.7f;    // m/s^2 used to plan the approach to a stop
constexpr float kCreepKmh = 2.5f;        // never slower than this until the stop point

Vec3 Flat(Vec3 v) { return {v.x, 0, v.z}; }
float SignedAngle(Vec3 from, Vec3 to) {  // about +Y, positive turning towards +X
  from = Normalize(Flat(from));
  to = Normalize(Flat(to));
  return std::atan2(Cross(from, to).y, Dot(from, to));
}
}  // namespace

bool Autopilot::FindPath() {
  path_.clear();
  target_ = 0;
  finished_ = stopping_ = false;
  Scene* scene = host_.activeScene();
  SceneObject* pathObject = nullptr;
  host_.objects().ForEach([&](SceneObject& o) {
    if (!pathObject && scene && o.sceneId() == scene->id && o.name() == "Path" &&
        o.activeInHierarchy())
      pathObject = &o;
  });
  if (!pathObject) return false;
  for (auto* c : pathObject->children()) {
    Point p{c->position(), 12, c->tag() == "Reverse"};
    if (auto* w = c->Get<Waypoint>()) {
      p.speed = w->speed;
      p.reverse = w->reverse;
    }
    path_.push_back(p);
  }
  return !path_.empty();
}

bool Autopilot::SectionEnd(size_t i) const {
  return i + 1 >= path_.size() || path_[i + 1].reverse != path_[i].reverse;
}

Vec3 Autopilot::Goal(Vec3 from, float lookahead) const {
  // Walk the path from the target point on until the look-ahead distance is used up, without
  // crossing the end of the section.
  Vec3 prev = from;
  float left = lookahead;
  for (size_t i = target_; i < path_.size(); ++i) {
    Vec3 p = path_[i].p;
    float d = Length(Flat(p - prev));
    if (d >= left && d > 1e-4f) return prev + (p - prev) * (left / d);
    left -= d;
    prev = p;
    if (SectionEnd(i)) {
      // Aim past the stop point along the last segment, so the steering stays calm there.
      Vec3 dir = i > 0 ? Normalize(Flat(p - path_[i - 1].p)) : Vec3{};
      return p + dir * left;
    }
  }
  return prev;
}

void Autopilot::Drive(FrameInput& in) {
  in.throttle = in.steer = in.brake = 0;
  SceneObject* v = host_.physics().ActiveVehicle();
  if (!v || path_.empty() || finished_) {
    in.brake = 1;
    return;
  }
  auto* dv = v->Get<DrivableVehicle>();
  VehicleSettings vs = VehicleSettings::FromPreset(dv->preset).value_or(VehicleSettings{});
  const float L = vs.wheelbase;
  const float speed = dv->speedKmh;  // signed
  Vec3 pos = v->position();
  Vec3 fwd = Flat(v->rotation().Forward());
  const Point& tp = path_[target_];
  const bool reverse = tp.reverse;

  // Pass points on the way; at the end of a section come to a stop first.
  for (;;) {
    const Point& t = path_[target_];
    Vec3 toT = Flat(t.p - pos);
    Vec3 segDir = target_ > 0 ? Normalize(Flat(t.p - path_[target_ - 1].p))
                              : Normalize(reverse ? -fwd : fwd);
    bool passed = Dot(Flat(pos - t.p), segDir) > 0;
    if (SectionEnd(target_)) {
      if (Length(toT) < kStopRadius || passed) {
        stopping_ = true;
        if (std::fabs(speed) < 0.3f) {
          stopping_ = false;
          if (target_ + 1 >= path_.size()) {
            finished_ = true;
            in.brake = 1;
            return;
          }
          ++target_;
          continue;
        }
      }
      break;
    }
    if (Length(toT) < kReachRadius || passed) {
      ++target_;
      continue;
    }
    break;
  }
  const Point& t = path_[target_];
  if (stopping_) {
    // Hold the brake until stopped; in reverse the forward pedal brakes.
    if (dv->reverseGear) in.throttle = 0.6f;
    else in.brake = 1;
    return;
  }

  // Steering: pure pursuit about the rear axle.
  Vec3 rear = pos - fwd * (L * 0.5f);
  // A look-ahead shorter than the wheelbase makes a long vehicle weave, backwards above all.
  float shortest = std::max(4.0f, t.reverse ? L * 1.25f : 0.0f);
  float lookahead = std::clamp(std::fabs(speed) / 3.6f * 1.2f, shortest, std::max(9.0f, shortest));
  Vec3 goal = Goal(rear, lookahead);
  Vec3 heading = t.reverse ? -fwd : fwd;
  float alpha = SignedAngle(heading, goal - rear);
  float ld = std::max(1.0f, Length(Flat(goal - rear)));
  float delta = std::atan(2.0f * L * std::sin(alpha) / ld) * kRadToDeg;
  float steer = std::clamp(delta / vs.steeringLock, -1.0f, 1.0f);
  in.steer = t.reverse ? -steer : steer;

  // Speed: the point's speed, less when a stop comes near.
  float remaining = 0;
  {
    Vec3 prev = pos;
    for (size_t i = target_; i < path_.size(); ++i) {
      remaining += Length(Flat(path_[i].p - prev));
      prev = path_[i].p;
      if (SectionEnd(i)) break;
    }
  }
  float target = std::min(t.speed, std::sqrt(2 * kComfortDecel * remaining) * 3.6f);
  target = std::max(target, kCreepKmh);
  float along = t.reverse ? -speed : speed;
  if (t.reverse != dv->reverseGear && std::fabs(speed) > 0.5f) {
    // Wrong way: stop before changing gear.
    if (dv->reverseGear) in.throttle = 0.6f;
    else in.brake = 1;
    return;
  }
  float err = target - along;
  if (err > 0) {
    float pedal = std::clamp(0.25f + err * 0.12f, 0.0f, 1.0f);
    in.throttle = t.reverse ? -pedal : pedal;
  } else if (err < -1.5f) {
    float pedal = std::clamp(-err * 0.1f, 0.0f, 1.0f);
    if (t.reverse) in.throttle = pedal;  // forward pedal brakes in reverse
    else in.brake = pedal;
  }
}

}  // namespace bp
