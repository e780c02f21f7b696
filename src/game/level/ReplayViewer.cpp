/*
 * Draws the recorded run into an overlay, either as a viewer the player opens or as a looping
 * close-up of the touch while the fail panel is up. LateUpdate chooses between the two; both keep
 * their position in t_ and draw through DrawVehicleAt into an overlay cleared for that frame.
 * Loose bodies the run moved are drawn at their start pose with their own renderers switched off,
 * so the way back to the plain scene goes through ShowHidden.
 */
#include "game/level/ReplayViewer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/GameClock.hpp"
#include "engine/Overlay.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/level/RunRecorder.hpp"

namespace bp {

BP_REGISTER_SCRIPT(ReplayViewer);

namespace {
constexpr Color kMarker{1, 0.1f, 0.1f, 1};

// A rotation that looks along `forward` with the world's up kept up.
Quat LookAlong(Vec3 forward) {
  forward = Normalize(forward);
  float yaw = std::atan2(forward.x, forward.z) * kRadToDeg;
  // Pitch is positive looking down: y = -1 gives 90. The clamp keeps rounding past 1 from making
  // asin return NaN.
  float pitch = -std::asin(std::clamp(forward.y, -1.0f, 1.0f)) * kRadToDeg;
  return Quat::Euler({pitch, yaw, 0});
}

std::string Clock(float seconds) {
  char b[32];
  int s = int(seconds);
  // Tenths are cut, not rounded: 83.47 s gives 1:23.4.
  std::snprintf(b, sizeof b, "%d:%02d.%d", s / 60, s % 60, int((seconds - float(s)) * 10));
  return b;
}
}  // namespace

void ReplayViewer::Describe(ScriptInfo& s) {
  s.Field("recorder", &ReplayViewer::recorder);
  s.Field("replayPanel", &ReplayViewer::replayPanel);
  s.Field("replayCamera", &ReplayViewer::replayCamera);
  s.Field("scrubber", &ReplayViewer::scrubber);
  s.Field("timeLabel", &ReplayViewer::timeLabel);
  s.Field("compannel", &ReplayViewer::compannel);
  s.Field("failpannel", &ReplayViewer::failpannel);
  s.Handler("watchreplay", &ReplayViewer::watchreplay);
  s.Handler("replaychase", &ReplayViewer::replaychase);
  s.Handler("replaytop", &ReplayViewer::replaytop);
  s.Handler("replayorbit", &ReplayViewer::replayorbit);
  s.Handler("replayplay", &ReplayViewer::replayplay);
  s.Handler("replayclose", &ReplayViewer::replayclose);
}

void ReplayViewer::Awake() {
  overlay_ = &object().Add<Overlay>();
}

void ReplayViewer::Start() {
  rec_ = recorder ? recorder->Get<RunRecorder>() : nullptr;
}

void ReplayViewer::watchreplay() {
  // watching_ is raised only past this test, so code that checks it may use rec_ and its track
  // without testing them again.
  if (!rec_ || !rec_->finished() || rec_->run().track.empty()) return;
  cameFrom_ = compannel && compannel->activeSelf() ? compannel : failpannel;
  if (cameFrom_) cameFrom_->SetActive(false);
  if (replayPanel) replayPanel->SetActive(true);
  if (replayCamera) replayCamera->SetActive(true);
  watching_ = true;
  // Coming from the explainer, its hidden bodies stay in hidden_; the viewer needs them hidden
  // too, and replayclose restores them.
  explaining_ = false;
  playing_ = true;
  t_ = 0;
  // -1 means no value set yet, so the first frame does not take the slider's old position for a
  // drag.
  shownScrub_ = -1;
}

void ReplayViewer::replaychase() { view_ = View::Chase; }
void ReplayViewer::replaytop() { view_ = View::Top; }
void ReplayViewer::replayorbit() { view_ = View::Orbit; }

void ReplayViewer::replayplay() {
  if (!watching_) return;
  // Play from the start again once the end is reached.
  if (!playing_ && t_ >= rec_->run().TrackSeconds()) t_ = 0;
  playing_ = !playing_;
}

void ReplayViewer::replayclose() {
  if (!watching_) return;
  watching_ = false;
  overlay_->Clear();
  ShowHidden();
  if (replayPanel) replayPanel->SetActive(false);
  if (replayCamera) replayCamera->SetActive(false);
  if (cameFrom_) cameFrom_->SetActive(true);
}

void ReplayViewer::LateUpdate() {
  if (!rec_) return;
  if (watching_) {
    const float length = rec_->run().TrackSeconds();
    // A value other than the one last written here is a drag and wins over playback: 0.25 on a 40
    // s track jumps to 10 s.
    if (scrubber && shownScrub_ >= 0 && std::fabs(scrubber->value - shownScrub_) > 1e-6f)
      t_ = std::clamp(scrubber->value, 0.0f, 1.0f) * length;  // the player dragged it
    else if (playing_)
      t_ = std::min(t_ + clock().unscaledDeltaTime(), length);
    if (t_ >= length) playing_ = false;
    if (scrubber) {
      scrubber->value = length > 0 ? t_ / length : 0;
      shownScrub_ = scrubber->value;
    }
    if (timeLabel) timeLabel->text = Clock(t_) + " / " + Clock(length);
    overlay_->Clear();
    DrawVehicleAt(t_);
    Place(view_, t_);
    return;
  }
  const bool failedByTouch = rec_->finished() && !rec_->run().touchText.empty() &&
                             rec_->run().result != RunRecord::Result::Complete;
  if (failedByTouch && failpannel && failpannel->activeInHierarchy()) {
    Explain();
  } else if (explaining_) {
    explaining_ = false;
    overlay_->Clear();
    ShowHidden();
    if (replayCamera) replayCamera->SetActive(false);
  }
}

void ReplayViewer::DrawVehicleAt(float t) {
  rec_->look().DrawAt(rec_->run().PoseAt(t), overlay_->draws);
  // The track ends at the touch, so a cone the run knocked over stands where it stood while the
  // viewer plays: drawn there, with the lying one out of sight. Only its renderers are switched,
  // and switched back when the viewer stops.
  for (auto& b : rec_->looseBodies()) {
    SceneObject* o = b.object.get();
    if (!o) continue;
    // The dot product's sign is dropped because q and -q are the same rotation; 0.9999 allows a
    // turn of about 1.6 degrees.
    const bool still = Length(o->position() - b.start.position) < 0.02f &&
                       std::fabs(Dot(o->rotation(), b.start.rotation)) > 0.9999f;
    if (still) continue;
    b.look.DrawAt(b.start, overlay_->draws);
    // Hidden once only; a second pass would add an empty entry each frame.
    if (std::none_of(hidden_.begin(), hidden_.end(), [&](const Hidden& h) { return h.object.get() == o; }))
      Hide(*o);
  }
}

void ReplayViewer::Hide(SceneObject& o) {
  Hidden& h = hidden_.emplace_back();
  h.object = o.ref();
  // Renderers already off are not recorded, so ShowHidden does not switch on what was off before.
  std::function<void(SceneObject&)> visit = [&](SceneObject& x) {
    for (auto* r : x.GetAll<Renderer>())
      if (r->enabled) {
        r->enabled = false;
        h.renderers.push_back(r);
      }
    for (auto* c : x.children()) visit(*c);
  };
  visit(o);
}

void ReplayViewer::ShowHidden() {
  // The renderer pointers die with their object, so it is tested first.
  for (Hidden& h : hidden_)
    if (h.object)
      for (Renderer* r : h.renderers) r->enabled = true;
  hidden_.clear();
}

void ReplayViewer::Place(View view, float t) {
  if (!replayCamera) return;
  auto* cam = replayCamera->Get<Camera>();
  // Explain leaves this camera orthographic.
  if (cam) cam->orthographic = false;
  RunRecord::Pose p = rec_->run().PoseAt(t);
  Vec3 target = p.position + Vec3{0, 1.5f, 0};
  Vec3 eye;
  switch (view) {
    case View::Chase: {
      // Holds the forward direction, flattened so that a pitched vehicle does not raise or lower
      // the camera; subtracting it puts the eye 16 m behind.
      Vec3 back = p.rotation.Forward();
      back.y = 0;
      eye = p.position - Normalize(back) * 16.0f + Vec3{0, 7, 0};
      break;
    }
    case View::Top:
      eye = p.position + Vec3{0, 38, -0.01f};
      break;
    case View::Orbit: {
      // 0.35 rad per second makes one turn in about 18 s, also while the game clock is frozen.
      float a = float(clock().unscaledTime()) * 0.35f;
      eye = p.position + Vec3{std::sin(a) * 18.0f, 8, std::cos(a) * 18.0f};
      break;
    }
  }
  replayCamera->SetPosition(eye);
  replayCamera->SetRotation(LookAlong(target - eye));
}

void ReplayViewer::Explain() {
  const RunRecord& run = rec_->run();
  if (!explaining_) {
    explaining_ = true;
    t_ = std::max(0.0f, run.touchSeconds - kExplainSeconds);
    if (replayCamera) replayCamera->SetActive(true);
  }
  // The last seconds before the touch, and a moment after it, again and again.
  const float from = std::max(0.0f, run.touchSeconds - kExplainSeconds);
  const float to = std::min(run.TrackSeconds(), run.touchSeconds + 0.5f);
  t_ += clock().unscaledDeltaTime();
  // t_ runs 0.8 s past the window while the drawing holds at its end, so the last pose stands
  // still before the loop. With touch and track end at 10 s it plays from 7 to 10 and restarts
  // after 10.8.
  if (t_ > to + 0.8f) t_ = from;
  overlay_->Clear();
  DrawVehicleAt(std::min(t_, to));
  // The mark: a red dot on the point that touched, and a ring on the ground around it.
  float pulse = 0.6f + 0.25f * std::sin(float(clock().unscaledTime()) * 8);
  DrawItem& dot = overlay_->draws.emplace_back();
  dot.mesh = MeshKind::Sphere;
  dot.shader = ShaderKind::Unlit;
  dot.color = kMarker;
  dot.castsShadow = false;
  dot.world = Mat4::TRS(run.touchPoint + Vec3{0, 0.5f, 0}, {}, {pulse, pulse, pulse});
  std::vector<Vec3> ring;
  // Makes 25 points: the last falls on the first and closes the ring.
  for (int i = 0; i <= 24; ++i) {
    float a = float(i) / 24 * 2 * kPi;
    ring.push_back({run.touchPoint.x + std::cos(a) * 1.6f, 0.06f, run.touchPoint.z + std::sin(a) * 1.6f});
  }
  DrawGroundLine(ring, 0.18f, kMarker, overlay_->draws);
  if (replayCamera) {
    if (auto* cam = replayCamera->Get<Camera>()) {
      cam->orthographic = true;
      cam->orthographicSize = 11;
    }
    // Turned so that the vehicle lies below the point that touched, and that point a little
    // above the middle: between the panel's title and its buttons, where nothing covers it.
    Vec3 up = run.touchPoint - run.PoseAt(run.touchSeconds).position;
    up.y = 0;
    // With the touch right above or below the vehicle's position there is no direction to use, so
    // +z is taken.
    up = Length(up) > 0.1f ? Normalize(up) : Vec3{0, 0, 1};
    constexpr float kAboveMiddle = 1.1f;  // m, of the 22 m the view is tall
    Vec3 centre = run.touchPoint - up * kAboveMiddle;
    replayCamera->SetPosition({centre.x, 40, centre.z});
    // Pitch 90 looks straight down, and the yaw turns the up direction to the top of the picture:
    // up along +x gives 90 degrees.
    replayCamera->SetRotation(Quat::Euler({90, std::atan2(up.x, up.z) * kRadToDeg, 0}));
  }
}

}  // namespace bp
