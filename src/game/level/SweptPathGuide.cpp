/*
 * Redraws the guide from scratch every frame: LateUpdate reads the vehicle's present steering,
 * gear and articulation, lets SweptPath compute the curves in the vehicle's frame, moves them to
 * the world and has DrawGroundLine add them to the overlay that Awake created. The key and the
 * on-screen switch both set `on`; the key also copies the result to the switch so that the two
 * agree.
 */
#include "game/level/SweptPathGuide.hpp"

#include "engine/Input.hpp"
#include "engine/Keys.hpp"
#include "engine/Overlay.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "game/level/ParkingController.hpp"
#include "game/level/SweptPath.hpp"
#include "game/level/VehicleLook.hpp"

namespace bp {

BP_REGISTER_SCRIPT(SweptPathGuide);

namespace {
constexpr Color kOuterFront{1, 0.8f, 0.1f, 1};
constexpr Color kInnerRear{0.2f, 0.85f, 1, 1};
constexpr Color kRearSection{1, 0.45f, 0.1f, 1};
constexpr float kLineY = 0.08f;  // just above the road and the bay's paint
}  // namespace

void SweptPathGuide::Describe(ScriptInfo& s) {
  s.Field("controller", &SweptPathGuide::controller);
  s.Field("toggle", &SweptPathGuide::toggle);
  s.Runtime("on", &SweptPathGuide::on);
  s.Handler("sweptpath", &SweptPathGuide::sweptpath);
}

void SweptPathGuide::Awake() {
  overlay_ = &object().Add<Overlay>();
}

void SweptPathGuide::Start() {
  pc_ = controller ? controller->Get<ParkingController>() : nullptr;
}

void SweptPathGuide::sweptpath() {
  if (toggle)
    if (auto* t = toggle->Get<Toggle>()) on = t->isOn;
}

void SweptPathGuide::LateUpdate() {
  if (input().GetKeyUp(KeyGuide)) {
    on = !on;
    if (toggle)
      if (auto* t = toggle->Get<Toggle>()) t->isOn = on;
  }
  // Cleared before the early return, so the last frame's lines vanish once the guide is off or the
  // vehicle is inactive.
  overlay_->Clear();
  SceneObject* v = pc_ && pc_->playercar ? pc_->playercar.get() : nullptr;
  if (!on || !v || !v->activeInHierarchy()) return;
  auto* dv = v->Get<DrivableVehicle>();
  if (!dv) return;
  VehicleSettings s = VehicleSettings::FromPreset(dv->preset).value_or(VehicleSettings{});
  SweptPath path = SweptPath::Compute(s, dv->steerAngle, dv->reverseGear, kAhead, dv->articulation);
  auto toWorld = [&](std::vector<Vec3> pts) {
    for (auto& p : pts) {
      p = v->position() + v->rotation().Rotate(p);
      // The height comes from the vehicle's origin, not from the rotated point, so a pitched or
      // rolled vehicle still gets level lines.
      p.y = v->position().y + kLineY;
    }
    return pts;
  };
  DrawGroundLine(toWorld(path.outerFront), 0.14f, kOuterFront, overlay_->draws);
  DrawGroundLine(toWorld(path.innerRear), 0.14f, kInnerRear, overlay_->draws);
  DrawGroundLine(toWorld(path.rearInner), 0.14f, kRearSection, overlay_->draws);
}

}  // namespace bp
