// Records each run of a parking level beside its controller, which it only watches: the input
// tape at the host's input boundary, the vehicle's track, the checkpoints passed and the result.
// At the result it gives a completed run its stars (one for finishing inside the time limit,
// one for finishing with a third of it still on the clock, one for parking within 0.3 m of the
// bay's centre line and 3 degrees of its heading; a touched cone or barrier ends the run, so
// touching cannot be a star of a completed one), shows them on the complete panel, says on the fail panel what
// touched what, and keeps the best run of the level and vehicle. Stars change no unlock and no
// cash. With the ghost switched on it drives the best run's vehicle alongside, see-through and
// untouchable, and tells the time against it at each checkpoint.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"
#include "game/level/RunRecord.hpp"
#include "game/level/VehicleLook.hpp"

namespace bp {

class ScriptInfo;
class ParkingController;
class Overlay;

class RunRecorder : public Behaviour {
 public:
  static constexpr float kCentreTolerance = 0.3f;  // metres from the bay's centre line
  static constexpr float kHeadingTolerance = 3.0f;  // degrees from the bay's heading

  Ref<SceneObject> controller;     // the object carrying the mode's controller
  Ref<TextLabel> starsLabel;       // complete panel: the stars
  Ref<TextLabel> precisionLabel;   // complete panel: measured distance and angle
  Ref<TextLabel> explainLabel;     // fail panel: what touched what
  Ref<SceneObject> ghostToggle;    // the on-screen ghost switch (a Toggle)
  Ref<TextLabel> ghostLabel;       // time against the ghost at the last checkpoint

  static void Describe(ScriptInfo& s);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  void ghost();  // the ghost switch was pressed

  const RunRecord& run() const { return run_; }  // the run so far, or the finished run
  const DriveTape& tape() const { return *tape_; }  // the steps recorded so far
  bool finished() const { return finished_; }
  const VehicleLook& look() const { return look_; }
  // The level's bodies that a blow knocks loose (cones), as they stood when the run began: a
  // replay stands them up again until the touch.
  struct LooseBody {
    Ref<SceneObject> object;
    RunRecord::Pose start;
    VehicleLook look;
  };
  const std::vector<LooseBody>& looseBodies() const { return loose_; }
  double runSeconds() const;
  SceneObject* vehicle() const;

  // Stars of a completed run, from its three conditions: `seconds` taken of the level's
  // `limit` (no limit known: no time star), and where it parked.
  static constexpr float kQuickShare = 2.0f / 3;  // of the limit, for the time star
  static int Stars(bool complete, float seconds, float limit, float offset, float angle);
  // How far a vehicle at `position` facing `heading` lies from a bay's centre line (metres) and
  // how far it turns from the bay's heading (degrees, 0..180).
  static void Measure(Vec3 position, Quat heading, Vec3 bayPosition, Quat bayHeading,
                      float& offset, float& angle);
  static SceneObject* BayOf(SceneObject& level);  // the level's finish zone ("Complete")
  // Stars as text: "★★☆".
  static std::string StarText(int stars);

 private:
  void Finish(RunRecord::Result result);
  void Sample();
  void DrawGhost();
  SceneObject* FindBay() const;

  ParkingController* pc_ = nullptr;
  Overlay* overlay_ = nullptr;
  std::shared_ptr<DriveTape> tape_;
  RunRecord run_;
  VehicleLook look_;
  std::vector<LooseBody> loose_;
  std::optional<RunRecord> ghost_;
  bool finished_ = false;
  double startTime_ = 0;
  int checkpointsSeen_ = 0;
  double ghostLabelUntil_ = 0;
};

}  // namespace bp
