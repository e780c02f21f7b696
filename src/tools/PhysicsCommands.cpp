/*
 * Adds the scenario commands that move the active vehicle and check where it is and how fast it
 * goes. Each handler takes its arguments as text and returns nothing on success, or a message
 * saying what went wrong. Commands that take game time fill a FrameInput and hand it to the
 * runner's RunFrames at 60 frames a second; teleport sets the vehicle's place directly, and the
 * expect commands only read.
 */
#include "tools/PhysicsCommands.hpp"

#include <cmath>
#include <cstdlib>

#include "tools/Autopilot.hpp"
#include "engine/Host.hpp"
#include "engine/Numbers.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/Controls.hpp"
#include "tools/ScenarioRunner.hpp"
#include "engine/physics/VehicleComponents.hpp"

namespace bp {
namespace {

using Args = std::vector<std::string>;
using Result = std::optional<std::string>;

// Writes to out only on success. Callers leave their doubles unset and may use them only once the
// whole chain of Num calls has passed.
bool Num(const std::string& s, double& out) {
  auto v = ParseFinite(s);
  if (v) out = *v;
  return v.has_value();
}

float GroundDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Distance ignores height, and on a tie the object visited first wins. Gives null when there is no
// scene or no match.
SceneObject* NearestTagged(Host& host, const std::string& tag, Vec3 from, bool activeOnly) {
  Scene* scene = host.activeScene();
  SceneObject* best = nullptr;
  float bestD = INFINITY;
  host.objects().ForEach([&](SceneObject& o) {
    if (!scene || o.sceneId() != scene->id || o.tag() != tag) return;
    if (activeOnly && !o.activeInHierarchy()) return;
    float d = GroundDistance(o.position(), from);
    if (d < bestD) {
      bestD = d;
      best = &o;
    }
  });
  return best;
}

// A null root matches nothing, so Place without a target skips only the vehicle itself.
bool Within(const SceneObject* o, const SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

// Stands the vehicle on the ground under the point. The ray passes through the vehicle and
// through `target` (the object it is sent to), so it lands overlapping a solid target such
// as a cone, not on top of it, and their contact begins at the next physics step.
void Place(Host& host, SceneObject& vehicle, Vec3 at, Quat facing,
           const SceneObject* target = nullptr) {
  // For a point at height 2 the ray runs from 32 down to -28. Each hit on the vehicle or target
  // restarts it 1 cm lower, for at most eight casts; if no ground is found, the height asked for
  // stays.
  Vec3 from = at + Vec3{0, 30, 0}, to = at - Vec3{0, 30, 0};
  for (int tries = 0; tries < 8; ++tries) {
    auto hit = host.physics().Raycast(from, to);
    if (!hit) break;
    if (!Within(hit->object, &vehicle) && !Within(hit->object, target)) {
      at.y = hit->point.y;
      break;
    }
    from = hit->point - Vec3{0, 0.01f, 0};
  }
  vehicle.SetPosition(at);
  vehicle.SetRotation(facing);
}

}  // namespace

void InstallPhysicsCommands(ScenarioRunner& runner) {
  runner.AddCommand("drive", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double t, s, b, secs;
    if (a.size() != 4 || !Num(a[0], t) || !Num(a[1], s) || !Num(a[2], b) || !Num(a[3], secs) ||
        secs < 0)
      return "usage: drive THROTTLE STEER BRAKE SECONDS";
    if (!r.host().physics().ActiveVehicle()) return "no vehicle to drive";
    FrameInput in;
    in.throttle = float(t);
    in.steer = float(s);
    in.brake = float(b);
    // Rounded to the nearest frame: 1.5 seconds is 90 frames, 0.005 seconds is none.
    r.RunFrames(int(std::lround(secs * 60)), in);
    return std::nullopt;
  });
  // Keys by name, through the host's bindings, as the window reads the keyboard.
  runner.AddCommand("hold", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double secs;
    if (a.size() < 2 || !Num(a.back(), secs) || secs < 0) return "usage: hold KEY... SECONDS";
    std::vector<std::string> held(a.begin(), a.end() - 1);
    FrameInput in;
    ReadControls(r.host().settings().keys, held, {}, in);
    r.RunFrames(int(std::lround(secs * 60)), in);
    // Letting go is a release of each key, as at the end of a press.
    FrameInput up;
    ReadControls(r.host().settings().keys, {}, held, up);
    r.RunFrames(1, up);
    return std::nullopt;
  });
  runner.AddCommand("key", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    if (a.size() != 1) return "usage: key KEY";
    FrameInput in;
    // Sends only the release, for one frame, like the last step of hold.
    ReadControls(r.host().settings().keys, {}, {a[0]}, in);
    r.RunFrames(1, in);
    return std::nullopt;
  });
  runner.AddCommand("teleport", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    SceneObject* v = r.host().physics().ActiveVehicle();
    if (!v) return "no vehicle to place";
    if (a.size() == 1) {
      SceneObject* target = NearestTagged(r.host(), a[0], v->position(), true);
      if (!target) return "no active object tagged \"" + a[0] + "\"";
      Quat facing = Quat::AxisAngle({0, 1, 0}, target->rotation().Yaw() * kDegToRad);
      Place(r.host(), *v, target->position(), facing, target);
      return std::nullopt;
    }
    double x, y, z, yaw;
    // Four arguments mean the tag form unless the first reads as a number, so a tag such as "12"
    // is taken for an X coordinate here.
    if (a.size() == 4 && !Num(a[0], x)) {
      double right, forward, turn;
      SceneObject* target = NearestTagged(r.host(), a[0], v->position(), true);
      if (!target) return "no active object tagged \"" + a[0] + "\"";
      if (!Num(a[1], right) || !Num(a[2], forward) || !Num(a[3], turn))
        return "usage: teleport TAG RIGHT FORWARD TURN";
      // The turn affects only the vehicle's heading, not the offset. With the target at 90 degrees
      // and a turn of 45, the vehicle faces 135, while right and forward are still measured along
      // the target's own axes.
      float heading = target->rotation().Yaw() + float(turn);
      Quat facing = Quat::AxisAngle({0, 1, 0}, target->rotation().Yaw() * kDegToRad);
      Vec3 at = target->position() + facing.Rotate({float(right), 0, float(forward)});
      // The target is not passed on here, so if it lies under the point it counts as ground and
      // the vehicle stands on top.
      Place(r.host(), *v, at, Quat::AxisAngle({0, 1, 0}, heading * kDegToRad));
      return std::nullopt;
    }
    if (a.size() != 4 || !Num(a[0], x) || !Num(a[1], y) || !Num(a[2], z) || !Num(a[3], yaw))
      return "usage: teleport TAG | teleport X Y Z YAW";
    Place(r.host(), *v, {float(x), float(y), float(z)},
          Quat::AxisAngle({0, 1, 0}, float(yaw) * kDegToRad));
    return std::nullopt;
  });
  runner.AddCommand("expect near", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double m;
    if (a.size() != 2 || !Num(a[1], m)) return "usage: expect near TAG METRES";
    SceneObject* v = r.host().physics().ActiveVehicle();
    if (!v) return "no vehicle";
    // Unlike teleport, this also accepts objects that are switched off.
    SceneObject* target = NearestTagged(r.host(), a[0], v->position(), false);
    if (!target) return "no object tagged \"" + a[0] + "\"";
    float d = GroundDistance(v->position(), target->position());
    if (d > m) return "the vehicle is " + std::to_string(d) + " m from " + target->Path();
    return std::nullopt;
  });
  runner.AddCommand("expect speed-below", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double kmh;
    if (a.size() != 1 || !Num(a[0], kmh)) return "usage: expect speed-below KMH";
    SceneObject* v = r.host().physics().ActiveVehicle();
    if (!v) return "no vehicle";
    // Reversing counts by its size, so -20 is 20 km/h. A speed equal to the bound fails.
    float speed = std::fabs(v->Get<DrivableVehicle>()->speedKmh);
    if (speed >= kmh) return "the speed is " + std::to_string(speed) + " km/h";
    return std::nullopt;
  });
  runner.AddCommand("autopilot", [](ScenarioRunner& r, const Args& a, const std::string&) -> Result {
    double limit = 180;
    if (a.size() > 1 || (a.size() == 1 && !Num(a[0], limit))) return "usage: autopilot [SECONDS]";
    Autopilot pilot(r.host());
    if (!pilot.FindPath()) return "no active path to drive";
    // The limit is in game seconds: the default 180 allows 10800 frames. A quit request also ends
    // the loop and gives the message below.
    for (int i = 0; i < int(limit * 60) && !r.host().quitRequested(); ++i) {
      if (!r.host().physics().ActiveVehicle()) return std::nullopt;  // the level took it away
      FrameInput in;
      pilot.Drive(in);
      // One frame per decision, so the pilot steers from the state the last frame left.
      r.RunFrames(1, in);
      if (pilot.finished()) return std::nullopt;
    }
    return "the path was not driven to its end in " + std::to_string(int(limit)) + " s";
  });
}

}  // namespace bp
