// The player's hands on an SDL window: keys, gamepads, mouse and touch turned into FrameInput,
// the keyboard/gamepad focus moved over the UI, and the driving axes of every control mixed.
// The window and GL side is SdlFrontend; this file includes no SDL header.
//
//   Setup ..... Open (key bindings from the settings), Close
//   Frame ..... Event (one SDL event), EndPoll (held keys, pad repeat, driving mix), SetShown
//   Reading ... Ui, Focus, HelpShown, WheelShown, TakeFullscreenToggle
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Frontend.hpp"
#include "engine/RenderView.hpp"
#include "frontend/UiFocus.hpp"
#include "frontend/UiInput.hpp"

struct SDL_Window;
typedef union SDL_Event SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace bp {

class Log;

class SdlInput {
 public:
  SdlInput(const FrontendSettings& settings, Log& log) : settings_(settings), log_(log) {}
  ~SdlInput() { Close(); }

  void Open(SDL_Window* window);   // reads the key bindings; the window maps pointer positions
  void Close();                    // lets go of the gamepads
  void Event(const SDL_Event& e, FrameInput& input);  // one input event of this poll
  void EndPoll(FrameInput& input, float seconds);     // after the events: repeats and driving
  void SetShown(const RenderView& view);              // the frame about to be presented
  void FocusLost();                                   // let go of everything held

  const UiInput& Ui() const { return ui_; }
  const UiFocus& Focus() const { return focus_; }
  bool HelpShown() const { return help_; }
  float WheelShown() const { return steerShown_; }  // degrees of the wheel drawn on screen
  std::string DriveKeyLabel(int i) const;  // 0 accelerate, 1 reverse, 2 steer, 3 brake
  bool TakeFullscreenToggle() {            // F11 was released since the last call
    bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
  }

 private:
  Vec2 MouseToCanvas(int x, int y) const;
  Vec2 FingerToCanvas(float x, float y) const;
  void NavKey(const SDL_Event& e, FrameInput& input);
  void Nav(int dir, FrameInput& input);  // a UiFocus::Dir; on a slider left/right step it
  void PadRepeat(FrameInput& input);     // held D-pad and stick flicks
  void CombineDriving(FrameInput& input, float dt);
  bool Driving() const;
  double Now() const;

  FrontendSettings settings_;
  Log& log_;
  SDL_Window* window_ = nullptr;
  UiInput ui_;
  UiFocus focus_;
  RenderView shown_;
  std::vector<SDL_GameController*> pads_;
  int padHeld_ = -1, stickHeld_ = -1;  // direction held on the D-pad / the stick, -1 none
  double padRepeatAt_ = 0, stickRepeatAt_ = 0;
  bool help_ = false, fullscreenToggle_ = false;
  float digitalSteer_ = 0, steerShown_ = 0;
  uint64_t startCounter_ = 0;
  std::vector<int> throttleKeys_, reverseKeys_, leftKeys_, rightKeys_, brakeKeys_,
      hornKeys_;  // scancodes
};

}  // namespace bp
