// Plays the last run back from its track, over the panel that ended it: "Replay" on the complete
// and fail panels opens it, with chase, top and orbit views, play and pause, and a time scrubber.
// While the fail panel is up after a touch, it shows the last three seconds from above, over
// and over, with the point that touched marked. It runs on real time, so a frozen game clock
// does not stop it, and it draws the vehicle apart from the vehicle: nothing of the run changes.
#pragma once

#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"
#include "engine/SceneObject.hpp"

namespace bp {

class ScriptInfo;
class RunRecorder;
class Overlay;

class ReplayViewer : public Behaviour {
 public:
  static constexpr float kExplainSeconds = 3;  // the fail explainer's window before the touch

  enum class View { Chase, Top, Orbit };

  Ref<SceneObject> recorder;      // the object carrying the RunRecorder
  Ref<SceneObject> replayPanel;   // the viewer's controls
  Ref<SceneObject> replayCamera;  // a camera above every other while it is on
  Ref<Slider> scrubber;           // run time, 0..1 of the run
  Ref<TextLabel> timeLabel;
  Ref<SceneObject> compannel;
  Ref<SceneObject> failpannel;

  static void Describe(ScriptInfo& s);
  void Awake() override;
  void Start() override;
  void LateUpdate() override;

  // --- buttons
  void watchreplay();  // "Replay" on a result panel
  void replaychase();
  void replaytop();
  void replayorbit();
  void replayplay();   // play or pause
  void replayclose();  // back to the panel it came from

  bool watching() const { return watching_; }
  bool explaining() const { return explaining_; }
  float time() const { return t_; }
  View view() const { return view_; }

 private:
  void Place(View view, float t);
  void DrawVehicleAt(float t);
  void Explain();
  void Hide(SceneObject& o);                       // its enabled renderers off, remembered
  void ShowHidden();                               // all of them back on

  struct Hidden {
    Ref<SceneObject> object;
    std::vector<Renderer*> renderers;  // switched off here; they live as long as the object
  };
  std::vector<Hidden> hidden_;

  RunRecorder* rec_ = nullptr;
  Overlay* overlay_ = nullptr;
  bool watching_ = false, explaining_ = false, playing_ = true;
  float t_ = 0;
  float shownScrub_ = -1;  // the scrubber value last set here, to see the player's drags
  View view_ = View::Chase;
  Ref<SceneObject> cameFrom_;
};

}  // namespace bp
