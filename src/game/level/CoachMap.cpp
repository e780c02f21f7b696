/*
 * Draws a small square map into an Overlay that belongs to the same object. Start finds out
 * whether the controller object carries a parking level or free drive, collects that mode's points
 * and lets Fit turn them into the patch of ground shown. That patch then stays fixed, while
 * LateUpdate rebuilds the overlay each frame from the current positions of the vehicle, the bay
 * and the gates. Start must have run first, as it sets the pointers and bounds that drawing
 * depends on.
 */
#include "game/level/CoachMap.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/Overlay.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/GameClock.hpp"
#include "engine/Host.hpp"
#include "game/level/FreeMode.hpp"
#include "game/level/ParkingController.hpp"
#include "game/level/RunRecorder.hpp"

namespace bp {

BP_REGISTER_SCRIPT(CoachMap);

namespace {
constexpr float kDotEvery = 3;  // metres between the route's dots
constexpr Color kBack{0, 0, 0, 0.5f}, kRoute{1, 0.85f, 0.1f, 0.9f}, kBay{0.2f, 0.9f, 0.3f, 1},
    kVehicle{1, 0.25f, 0.2f, 1};
}  // namespace

void CoachMap::Describe(ScriptInfo& s) {
  s.Field("controller", &CoachMap::controller);
  s.Field("startCard", &CoachMap::startCard);
  s.Field("cardSeconds", &CoachMap::cardSeconds);
  s.Field("mapX", &CoachMap::mapX);
  s.Field("mapY", &CoachMap::mapY);
}

// The parking controller is asked first, free drive second; with neither, or with no vehicle set,
// the result is null and callers draw nothing.
SceneObject* CoachMap::Vehicle() const {
  if (pc_) return pc_->playercar ? pc_->playercar.get() : nullptr;
  if (fm_) {
    Ref<SceneObject> v = fm_->DrivenVehicle();
    return v ? v.get() : nullptr;
  }
  return nullptr;
}

// In parking, a missing controls panel counts as not driving, so the map stays away. In free drive
// it is the other way round: a panel that is not set counts as closed.
bool CoachMap::Shown() const {
  // Only while driving: never over a panel.
  if (pc_) return pc_->allcontrollbtnspannel && pc_->allcontrollbtnspannel->activeInHierarchy();
  auto up = [](const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); };
  return fm_ && !up(fm_->pausePanel) && !up(fm_->failPanel) && !up(fm_->settingsPanel) &&
         !up(fm_->loadingPanel);
}

// Read afresh each frame, because pick-ups hide and come back during the drive.
std::vector<Vec3> CoachMap::Gates() {
  std::vector<Vec3> out;
  for (const Ref<SceneObject>& g : gates_)
    if (g && g->activeInHierarchy()) out.push_back(g->position());
  return out;
}

void CoachMap::Awake() {
  overlay_ = &object().Add<Overlay>();
}

void CoachMap::Start() {
  pc_ = controller ? controller->Get<ParkingController>() : nullptr;
  fm_ = controller ? controller->Get<FreeMode>() : nullptr;
  if (fm_) {
    // The whole drive: every gate, shown or not yet, and the start.
    if (startCard) startCard->SetActive(true);
    Scene* scene = host().activeScene();
    if (SceneObject* v = Vehicle()) route_.push_back(v->position());
    host().objects().ForEach([&](SceneObject& o) {
      // Gates of other loaded scenes are left out, as they would stretch the map.
      if (scene && o.sceneId() == scene->id && o.tag() == "Checkpoint") {
        route_.push_back(o.position());
        gates_.push_back(o.ref());
      }
    });
    Fit(route_);
    route_.clear();  // the gates are drawn as they stand each frame
    return;
  }
  if (!pc_) return;
  SceneObject* level = nullptr;
  for (auto& l : pc_->all_levles)
    if (l && l->activeSelf()) level = l.get();
  if (!level) return;
  // The bay is set only on this parking path; free drive has returned by now, so bay_ stays null
  // there.
  bay_ = RunRecorder::BayOf(*level);
  std::vector<Vec3> path;
  if (pc_->playercar) path.push_back(pc_->playercar->position());
  if (SceneObject* p = level->FindChild("Path"))
    for (auto* point : p->children()) path.push_back(point->position());
  if (bay_) path.push_back(bay_->position());
  // Each leg is dotted from its own start: a leg of 7 m gets dots at 0, 3 and 6 m. A leg of length
  // 0 skips the inner loop, so t / d never divides by zero.
  for (size_t i = 0; i + 1 < path.size(); ++i) {
    float d = Distance(path[i], path[i + 1]);
    for (float t = 0; t < d; t += kDotEvery) route_.push_back(Lerp(path[i], path[i + 1], t / d));
  }
  // The legs leave out their end points, so the last point of the route is added here.
  if (!path.empty()) route_.push_back(path.back());
  Fit(route_);
}

// Points spanning x 0 to 40 and z 0 to 100 give a middle of (20, 50) and a half side of 50 + 12 =
// 62, so the map covers x -42 to 82 and z -12 to 112. An empty list leaves the bounds as they
// were.
void CoachMap::Fit(const std::vector<Vec3>& points) {
  if (points.empty()) return;
  low_ = high_ = points.front();
  for (auto& p : points) {
    low_ = {std::min(low_.x, p.x), 0, std::min(low_.z, p.z)};
    high_ = {std::max(high_.x, p.x), 0, std::max(high_.z, p.z)};
  }
  // Square, with a margin, so that north stays up and distances keep their shape.
  Vec3 mid = (low_ + high_) * 0.5f;
  float half = std::max(high_.x - low_.x, high_.z - low_.z) * 0.5f + 12;
  low_ = mid - Vec3{half, 0, half};
  high_ = mid + Vec3{half, 0, half};
}

void CoachMap::LateUpdate() {
  // Cleared before the early return below, so a frame that shows no map does not keep the last
  // one.
  overlay_->Clear();
  if (startCard && startCard->activeSelf() && clock().time() > cardSeconds) startCard->SetActive(false);
  SceneObject* v = Vehicle();
  // Fitted bounds are at least 24 m wide, so the width test also keeps onMap from dividing by
  // zero.
  if (!v || !v->activeInHierarchy() || high_.x <= low_.x || !Shown()) return;
  auto box = [&](float x, float y, float w, float h, Color c, UIItem::Kind kind = UIItem::Kind::Panel) -> UIItem& {
    UIItem& u = overlay_->ui.emplace_back();
    u.kind = kind;
    u.x = x, u.y = y, u.w = w, u.h = h;
    u.color = c;
    u.interactable = false;
    return u;
  };
  // East to the right, north (+Z) up.
  auto onMap = [&](Vec3 p, float& x, float& y) {
    x = mapX + (p.x - low_.x) / (high_.x - low_.x) * kSize;
    y = mapY + (high_.z - p.z) / (high_.z - low_.z) * kSize;
  };
  box(mapX, mapY, kSize, kSize, kBack);
  float x, y;
  for (auto& p : route_) {
    onMap(p, x, y);
    box(x - 2, y - 2, 4, 4, kRoute);
  }
  if (bay_) {
    onMap(bay_->position(), x, y);
    box(x - 6, y - 6, 12, 12, kBay);
  }
  const std::vector<Vec3> gates = fm_ ? Gates() : std::vector<Vec3>{};
  for (auto& g : gates) {
    onMap(g, x, y);
    box(x - 6, y - 6, 12, 12, kRoute);
  }
  onMap(v->position(), x, y);
  box(x - 5, y - 5, 10, 10, kVehicle);
  float nx, ny;
  // A point 6 m ahead of the vehicle, put through the same mapping, gives the smaller square that
  // shows its heading.
  onMap(v->position() + v->rotation().Forward() * 6, nx, ny);
  box(nx - 3, ny - 3, 6, 6, kVehicle);
  if (!gates.empty()) {
    float metres = 1e9f;
    // Distance over the ground only; height is ignored, as it is for the bay below.
    for (auto& g : gates) metres = std::min(metres, std::hypot(g.x - v->position().x, g.z - v->position().z));
    UIItem& t = box(mapX, mapY + kSize + 2, kSize, 28, {1, 1, 1, 1}, UIItem::Kind::Text);
    t.text = std::to_string(int(std::lround(metres))) + " m to the next gate";
    t.fontSize = 20;
  }
  // Uses the same place as the gate text. The two never meet, since gates are filled only in free
  // drive and bay_ only in parking.
  if (bay_) {
    float metres = std::hypot(bay_->position().x - v->position().x, bay_->position().z - v->position().z);
    UIItem& t = box(mapX, mapY + kSize + 2, kSize, 28, {1, 1, 1, 1}, UIItem::Kind::Text);
    t.text = std::to_string(int(std::lround(metres))) + " m to the bay";
    t.fontSize = 20;
  }
}

}  // namespace bp
