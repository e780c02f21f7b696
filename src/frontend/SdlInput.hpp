// The player's hands on an SDL window: keys, gamepads, mouse and touch turned into FrameInput
// through the action bindings of the settings (engine/Controls), the keyboard/gamepad focus
// moved over the UI, the driving axes of every control mixed, and the controls screen on which
// the player rebinds any action. The window and GL side is SdlFrontend; no SDL header here.
//
//   Setup ..... Open (bindings, gamepad mapping file), Close
//   Frame ..... Event (one SDL event), EndPoll (held keys, pad repeat, driving mix), SetShown
//   Reading ... Ui, Focus, Screen (the controls screen), WheelShown, TakeFullscreenToggle
//   Output .... Rumble (impacts), Settings (as the player changed them)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Frontend.hpp"
#include "engine/RenderView.hpp"
#include "frontend/UiFocus.hpp"
#include "frontend/UiInput.hpp"
#include "frontend/UiLayout.hpp"

struct SDL_Window;
typedef union SDL_Event SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace bp {

class Log;

class SdlInput {
 public:
  SdlInput(const FrontendSettings& settings, Log& log) : settings_(settings), log_(log) {}
  ~SdlInput() { Close(); }

  void Open(SDL_Window* window);  // bindings; gamecontrollerdb.txt next to the settings file
  void Close();                   // lets go of the gamepads
  void Event(const SDL_Event& e, FrameInput& input);  // one input event of this poll
  void EndPoll(FrameInput& input, float seconds);     // after the events: repeats and driving
  void SetShown(const RenderView& view);              // the frame about to be presented
  void FocusLost();                                   // let go of everything held
  void Rumble(float strength);                        // 0..1: a knock felt in every pad that can

  const UiInput& Ui() const { return ui_; }
  const UiFocus& Focus() const { return focus_; }
  const ControlsScreen& Screen() const { return screen_; }
  float WheelShown() const { return steerShown_; }  // degrees of the wheel drawn on screen
  const FrontendSettings& Settings() const { return settings_; }
  int PadCount() const { return int(pads_.size()); }
  bool TakeFullscreenToggle() {  // F11 was released since the last call
    bool t = fullscreenToggle_;
    fullscreenToggle_ = false;
    return t;
  }

 private:
  // A pad binding: a button, or one half of an axis (sign +1 / -1; triggers +1).
  struct PadInput {
    int button = -1, axis = -1, sign = 1;
  };
  struct Bound {
    std::vector<int> keys;  // scancodes
    std::vector<PadInput> pad;
  };
  void Bind();  // the settings' names to scancodes and pad inputs
  Vec2 MouseToCanvas(int x, int y) const;
  Vec2 FingerToCanvas(float x, float y) const;
  void KeyDown(const SDL_Event& e, FrameInput& input);
  void KeyUp(const SDL_Event& e, FrameInput& input);
  void PadDown(int button, FrameInput& input);
  void PadUp(int button, FrameInput& input);
  void Release(size_t action, FrameInput& input);  // a press action let go
  void Nav(int dir, FrameInput& input);  // a UiFocus::Dir; on a slider left/right step it
  void PadRepeat(FrameInput& input);     // held D-pad and stick flicks
  void CombineDriving(FrameInput& input, float dt);
  bool Driving() const;
  double Now() const;
  bool KeyIs(size_t action, int scancode) const;
  bool ButtonIs(size_t action, int button) const;
  float Value(size_t action) const;  // held strength 0..1 over keys and pads
  // The controls screen.
  void ScreenOpen(bool open);
  void ScreenKey(int scancode, FrameInput& input);
  void ScreenPad(int button);
  enum class ScreenMove { Up, Down, Swap, Pick, Close, Reset };
  void ScreenDo(ScreenMove move);
  void ScreenPick(int row, int column);  // Return, A or a click on a cell
  void ScreenBind(const std::string& name);
  void ScreenRows();
  void Save();

  FrontendSettings settings_;
  Log& log_;
  SDL_Window* window_ = nullptr;
  UiInput ui_;
  UiFocus focus_;
  RenderView shown_;
  std::vector<SDL_GameController*> pads_;
  std::vector<Bound> bound_;  // one per ControlActions() entry
  int padHeld_ = -1, stickHeld_ = -1;  // direction held on the D-pad / the stick, -1 none
  double padRepeatAt_ = 0, stickRepeatAt_ = 0;
  bool fullscreenToggle_ = false;
  float digitalSteer_ = 0, steerShown_ = 0;
  uint64_t startCounter_ = 0;
  ControlsScreen screen_;
};

}  // namespace bp
