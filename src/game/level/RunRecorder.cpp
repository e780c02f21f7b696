/*
 * Follows one run of a parking level from its random seed to its result, then rates it and offers
 * it to the archive. Awake fixes the seed and starts the tape, Start identifies the level and
 * vehicle and loads the ghost, and LateUpdate samples the track, times the checkpoints and draws
 * the ghost. When the controller's flag shows that the run is over, LateUpdate calls Finish once.
 * From then on `finished_` stops further sampling and freezes the run time. Awake must come before
 * Start, since the seed and tape have to be in place before the run begins.
 */
#include "game/level/RunRecorder.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include "engine/GameClock.hpp"
#include "engine/Host.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/Overlay.hpp"
#include "engine/Random.hpp"
#include "engine/ScriptInfo.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/level/CheckpointsScript.hpp"
#include "game/level/ParkingController.hpp"
#include "game/level/RunArchive.hpp"
#include "game/level/TouchWitness.hpp"

namespace bp {

BP_REGISTER_SCRIPT(RunRecorder);

namespace {
constexpr Color kGhostTint{0.55f, 0.85f, 1.0f, 0.5f};
constexpr double kGhostLabelSeconds = 3;

std::string Fixed(float v, int digits) {
  char b[32];
  std::snprintf(b, sizeof b, "%.*f", digits, double(v));
  return b;
}
}  // namespace

void RunRecorder::Describe(ScriptInfo& s) {
  s.Field("controller", &RunRecorder::controller);
  s.Field("starsLabel", &RunRecorder::starsLabel);
  s.Field("precisionLabel", &RunRecorder::precisionLabel);
  s.Field("explainLabel", &RunRecorder::explainLabel);
  s.Field("ghostToggle", &RunRecorder::ghostToggle);
  s.Field("ghostLabel", &RunRecorder::ghostLabel);
  s.Handler("ghost", &RunRecorder::ghost);
}

int RunRecorder::Stars(bool complete, float seconds, float limit, float offset, float angle) {
  if (!complete) return 0;
  int stars = 1;  // a completed run finished inside its time limit
  // With a limit of 90 seconds the bound is 60, so 55 seconds earns the star and 65 does not. A
  // limit of 0 means none is known.
  if (limit > 0 && seconds <= limit * kQuickShare) ++stars;
  if (offset <= kCentreTolerance && angle <= kHeadingTolerance) ++stars;
  return stars;
}

void RunRecorder::Measure(Vec3 position, Quat heading, Vec3 bayPosition, Quat bayHeading,
                          float& offset, float& angle) {
  // Only the distance sideways from the bay counts, measured on the ground. A vehicle 2 m short of
  // the bay's middle but 0.1 m to one side has an offset of 0.1.
  Vec3 across = bayHeading.Right();
  across.y = 0;
  across = Normalize(across);
  Vec3 d = position - bayPosition;
  d.y = 0;
  offset = std::fabs(Dot(d, across));
  float turn = heading.Yaw() - bayHeading.Yaw();
  // Brings the turn down to the shorter way round: headings of 350 and 10 degrees differ by 340,
  // which becomes 20.
  turn = std::fmod(std::fabs(turn), 360.0f);
  angle = turn > 180 ? 360 - turn : turn;
}

std::string RunRecorder::StarText(int stars) {
  std::string s;
  for (int i = 0; i < 3; ++i) s += i < stars ? "\u2605" : "\u2606";
  return s;
}

// --- the run

void RunRecorder::Awake() {
  overlay_ = &object().Add<Overlay>();
  tape_ = std::make_shared<DriveTape>();
  // The run starts from a seed of its own, before any script of the scene draws a number, so
  // that the same seed and tape drive the same run again.
  run_.seed = random().NextU64();
  RunArchive* archive = RunArchive::On(host());
  const std::string scene = host().activeScene() ? host().activeScene()->name : "";
  if (archive && archive->playNext && archive->playNext->scene == scene) {
    run_.seed = archive->playNext->seed;
    input().PlayFrom(std::make_shared<const DriveTape>(archive->playNext->tape));
    // The request is used up here, so the next start of the scene is driven by hand again. A
    // request for another scene stays waiting.
    archive->playNext.reset();
  } else {
    input().PlayFrom(nullptr);
  }
  // The generator is seeded again even with its own number, so that the seed stored in the run is
  // the one its draws follow.
  random().Seed(run_.seed);
  input().RecordTo(tape_);
}

void RunRecorder::Start() {
  pc_ = controller ? controller->Get<ParkingController>() : nullptr;
  if (!pc_) {
    log().Warning("RunRecorder: " + object().Path() + ": no parking controller to watch");
    return;
  }
  startTime_ = clock().time();
  run_.version = RunRecord::GameVersion();
  run_.scene = pc_->mode().scene;
  const int saved = progress().Get(pc_->mode().currentLevelKey);
  // A saved level outside the list falls back to the first: with 12 levels, a saved 12 becomes 0.
  run_.level = saved >= 0 && saved < int(pc_->all_levles.size()) ? saved : 0;
  for (size_t i = 0; i < pc_->allcars.size(); ++i)
    if (pc_->allcars[i] && pc_->allcars[i].get() == pc_->playercar.get()) run_.vehicle = int(i);
  // Needs the scene and vehicle found above, and must be set before the best run is checked
  // against it below.
  run_.content = RunRecord::ContentOf(host(), run_.scene, run_.vehicle);
  if (SceneObject* v = vehicle()) look_.Capture(*v);
  loose_.clear();
  if (SceneObject* level = run_.level < int(pc_->all_levles.size()) ? pc_->all_levles[run_.level].get() : nullptr) {
    // A std::function, because the visit calls itself for the children and so reaches bodies at
    // any depth in the level.
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
      if (auto* rb = o.Get<RigidBody>(); rb && rb->breakLoose) {
        LooseBody& b = loose_.emplace_back();
        b.object = o.ref();
        b.start = {o.position(), o.rotation()};
        b.look.Capture(o);
      }
      for (auto* c : o.children()) visit(*c);
    };
    visit(*level);
  }
  // Run time is zero here, so this puts the starting pose at index 0 of the track.
  Sample();

  RunArchive* archive = RunArchive::On(host());
  if (archive) {
    std::string error;
    auto best = archive->Best(run_.scene, run_.level, run_.vehicle, &error);
    if (!error.empty()) log().Warning("replays: " + error);
    if (best) {
      std::string refusal = best->Refusal(run_.version, run_.content);
      // A refused best run leaves `ghost_` empty, which also makes the ghost switch unusable
      // below.
      if (refusal.empty()) ghost_ = std::move(best);
      else log().Info("ghost: " + refusal);
    }
  }
  if (ghostToggle)
    if (auto* t = ghostToggle->Get<Toggle>()) {
      t->isOn = archive && archive->ghostOn;
      t->interactable = ghost_.has_value();
    }
  if (ghostLabel) ghostLabel->text = "";
}

void RunRecorder::ghost() {
  RunArchive* archive = RunArchive::On(host());
  if (!archive || !ghostToggle) return;
  if (auto* t = ghostToggle->Get<Toggle>()) archive->ghostOn = t->isOn;
}

double RunRecorder::runSeconds() const {
  return finished_ ? run_.seconds : clock().time() - startTime_;
}

SceneObject* RunRecorder::vehicle() const {
  return pc_ && pc_->playercar ? pc_->playercar.get() : nullptr;
}

void RunRecorder::LateUpdate() {
  if (!pc_ || finished_) return;
  Sample();
  if (CheckpointsScript::instance && CheckpointsScript::instance->counter > checkpointsSeen_) {
    checkpointsSeen_ = CheckpointsScript::instance->counter;
    const float now = float(runSeconds());
    run_.checkpoints.push_back(now);
    // Times are matched by position in the list, so the third checkpoint is compared with the
    // ghost's third. No difference is shown past the end of the ghost's list.
    size_t i = run_.checkpoints.size() - 1;
    if (ghost_ && i < ghost_->checkpoints.size() && ghostLabel && ghostToggle &&
        ghostToggle->Get<Toggle>() && ghostToggle->Get<Toggle>()->isOn) {
      float diff = now - ghost_->checkpoints[i];
      // A run 1.24 seconds ahead of the ghost reads "-1.2 s", in green; one behind gets a plus and
      // red.
      ghostLabel->text = (diff <= 0 ? "-" : "+") + Fixed(std::fabs(diff), 1) + " s";
      ghostLabel->color = diff <= 0 ? Color{0.3f, 1, 0.4f, 1} : Color{1, 0.45f, 0.35f, 1};
      ghostLabelUntil_ = clock().unscaledTime() + kGhostLabelSeconds;
    }
  }
  if (ghostLabel && !ghostLabel->text.empty() && clock().unscaledTime() > ghostLabelUntil_)
    ghostLabel->text = "";
  DrawGhost();
  // The flag turning false marks the end of the run. A pending CompleteMethod is asked about
  // first, so completion wins over time running out, and what is neither counts as a fail.
  if (!pc_->flagtrueonce) {
    RunRecord::Result result = pc_->IsInvoking("CompleteMethod") ? RunRecord::Result::Complete
                               : pc_->TimeOver                   ? RunRecord::Result::TimeOver
                                                                 : RunRecord::Result::Fail;
    Finish(result);
  }
}

void RunRecorder::Sample() {
  SceneObject* v = vehicle();
  if (!v) return;
  const double t = runSeconds();
  RunRecord::Pose pose{v->position(), v->rotation()};
  // One sample per tenth of a second of run time; a long frame repeats the pose it ends on.
  while (run_.track.size() <= size_t(t * RunRecord::kTrackRate + 1e-6)) run_.track.push_back(pose);
}

void RunRecorder::DrawGhost() {
  // Cleared before the checks, so that last frame's ghost vanishes as soon as the switch is turned
  // off.
  overlay_->Clear();
  if (!ghost_ || !ghostToggle) return;
  auto* t = ghostToggle->Get<Toggle>();
  if (!t || !t->isOn || look_.empty()) return;
  // Once the run lasts longer than the ghost's track, the ghost stands at its final pose.
  look_.DrawAt(ghost_->PoseAt(float(runSeconds())), overlay_->draws, &kGhostTint);
}

SceneObject* RunRecorder::FindBay() const {
  if (!pc_ || run_.level >= int(pc_->all_levles.size()) || !pc_->all_levles[run_.level]) return nullptr;
  return BayOf(*pc_->all_levles[run_.level]);
}

// Searches depth first, starting with the object itself, and returns the first one tagged as the
// finish.
SceneObject* RunRecorder::BayOf(SceneObject& level) {
  if (level.tag() == "Complete") return &level;
  for (auto* c : level.children())
    if (SceneObject* f = BayOf(*c)) return f;
  return nullptr;
}

void RunRecorder::Finish(RunRecord::Result result) {
  finished_ = true;
  run_.result = result;
  run_.seconds = float(clock().time() - startTime_);
  input().RecordTo(nullptr);
  // Asked before playback is ended, because the answer decides below whether this run may be
  // offered to the archive.
  const bool replaying = input().playing();
  input().PlayFrom(nullptr);
  run_.tape = *tape_;
  overlay_->Clear();

  SceneObject* v = vehicle();
  if (auto* w = v ? v->Get<TouchWitness>() : nullptr) {
    // Touches from before the start are passed over. The first one since then supplies the text,
    // point and time, and later ones do not replace it.
    for (auto& t : w->touches)
      if (t.time >= startTime_) {
        run_.touched = true;
        if (run_.touchText.empty()) {
          run_.touchText = t.part + " touched " + t.thing;
          run_.touchPoint = t.point;
          run_.touchSeconds = float(t.time - startTime_);
        }
      }
  }
  SceneObject* bay = FindBay();
  if (v && bay) Measure(v->position(), v->rotation(), bay->position(), bay->rotation(), run_.offset, run_.angle);
  const int limit = pc_ && run_.level < int(pc_->alltimes.size()) ? pc_->alltimes[run_.level] : 0;
  // Comes after Measure, since the parking star depends on the offset and angle it fills in.
  run_.stars = Stars(result == RunRecord::Result::Complete, run_.seconds, float(limit), run_.offset,
                     run_.angle);

  if (result == RunRecord::Result::Complete) {
    if (starsLabel) starsLabel->text = StarText(run_.stars);
    if (precisionLabel)
      precisionLabel->text = Fixed(run_.offset, 2) + " m from the centre line, " +
                             Fixed(run_.angle, 1) + "\u00b0 off its heading, in " +
                             Fixed(run_.seconds, 1) + " s" +
                             (limit > 0 ? " of " + std::to_string(limit) : "");
    log().Info("run: " + run_.scene + " level " + std::to_string(run_.level) + " complete in " +
               Fixed(run_.seconds, 2) + " s, " + std::to_string(run_.stars) + " stars (" +
               Fixed(run_.offset, 2) + " m, " + Fixed(run_.angle, 1) + " deg)");
  } else {
    std::string why = result == RunRecord::Result::TimeOver ? "Time ran out" : run_.touchText;
    // A fail without a recorded touch has no text, so the first letter is raised only when there
    // is one.
    if (!why.empty()) why[0] = char(std::toupper((unsigned char)why[0]));
    if (explainLabel) explainLabel->text = why;
    log().Info("run: " + run_.scene + " level " + std::to_string(run_.level) + " " +
               RunRecord::ResultName(result) + (run_.touchText.empty() ? "" : ": " + run_.touchText));
  }
  // Offer stands last in the condition because it stores the run. A replay is stopped before it,
  // so it cannot be kept as a new best.
  if (RunArchive* archive = RunArchive::On(host()); archive && !replaying && archive->Offer(run_))
    log().Info("run: best of level " + std::to_string(run_.level) + " with vehicle " +
               std::to_string(run_.vehicle) + " kept");
}

}  // namespace bp
