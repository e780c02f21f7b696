// Keys, gamepads, mouse and touch of an SDL window; see SdlInput.hpp.
#include "frontend/SdlInput.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/Keys.hpp"
#include "engine/Log.hpp"
#include "frontend/UiLayout.hpp"

namespace bp {
namespace {

constexpr int64_t kMousePointer = -1;
constexpr float kStickDeadZone = 0.15f;
// Holding a D-pad direction or the stick keeps moving the focus, like a held key.
constexpr double kNavRepeatDelay = 0.45, kNavRepeatEvery = 0.15;
constexpr float kStickFlick = 0.6f, kStickRelease = 0.35f;  // stick travel to move, to re-arm

int KeyFromScancode(SDL_Scancode sc) {
  switch (sc) {
    case SDL_SCANCODE_LEFT:
      return KeyLeft;
    case SDL_SCANCODE_RIGHT:
      return KeyRight;
    case SDL_SCANCODE_UP:
      return KeyUp;
    case SDL_SCANCODE_DOWN:
      return KeyDown;
    case SDL_SCANCODE_W:
      return KeyW;
    case SDL_SCANCODE_A:
      return KeyA;
    case SDL_SCANCODE_S:
      return KeyS;
    case SDL_SCANCODE_D:
      return KeyD;
    case SDL_SCANCODE_SPACE:
      return KeySpace;
    case SDL_SCANCODE_ESCAPE:
      return KeyEscape;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return KeyReturn;
    case SDL_SCANCODE_F11:
      return KeyF11;
    case SDL_SCANCODE_H:
      return KeyH;
    case SDL_SCANCODE_C:
      return KeyC;
    case SDL_SCANCODE_P:
      return KeyP;
    case SDL_SCANCODE_R:
      return KeyR;
    case SDL_SCANCODE_G:
      return KeyG;
    case SDL_SCANCODE_0:
      return Key0;
    default:
      if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Key1 + (sc - SDL_SCANCODE_1);
      return KeyNone;
  }
}

// The scancodes of a list of key names from the settings; a name SDL does not know is reported.
std::vector<int> Scancodes(const std::vector<std::string>& names, const char* action,
                                    Log& log) {
  std::vector<int> codes;
  for (auto& n : names) {
    SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN)
      log.Warning(std::string("settings: keys.") + action + ": \"" + n + "\" is not a key name");
    else
      codes.push_back(sc);
  }
  return codes;
}

bool Held(const Uint8* state, const std::vector<int>& codes) {
  for (int sc : codes)
    if (state[sc]) return true;
  return false;
}

// "Up / W" for the key help.
std::string Label(const std::vector<int>& codes) {
  std::string s;
  for (int sc : codes)
    s += (s.empty() ? "" : " / ") + std::string(SDL_GetScancodeName(static_cast<SDL_Scancode>(sc)));
  return s.empty() ? "-" : s;
}

float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  return SDL_GameControllerGetAxis(pad, axis) / 32767.0f;
}

// -1 for a button that is no D-pad direction.
int DpadDir(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return static_cast<int>(UiFocus::Dir::Left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return static_cast<int>(UiFocus::Dir::Right);
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return static_cast<int>(UiFocus::Dir::Up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return static_cast<int>(UiFocus::Dir::Down);
    default:
      return -1;
  }
}

}  // namespace

void SdlInput::Open(SDL_Window* window) {
  window_ = window;
  throttleKeys_ = Scancodes(settings_.keys.throttle, "throttle", log_);
  reverseKeys_ = Scancodes(settings_.keys.reverse, "reverse", log_);
  leftKeys_ = Scancodes(settings_.keys.steerLeft, "steerLeft", log_);
  rightKeys_ = Scancodes(settings_.keys.steerRight, "steerRight", log_);
  brakeKeys_ = Scancodes(settings_.keys.brake, "brake", log_);
  hornKeys_ = Scancodes(settings_.keys.horn, "horn", log_);
  startCounter_ = SDL_GetPerformanceCounter();
}

void SdlInput::Close() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
}

std::string SdlInput::DriveKeyLabel(int i) const {
  switch (i) {
    case 0:
      return Label(throttleKeys_);
    case 1:
      return Label(reverseKeys_);
    case 2:
      return Label(leftKeys_) + ", " + Label(rightKeys_);
    default:
      return Label(brakeKeys_);
  }
}

void SdlInput::FocusLost() {
  ui_.CancelAll();
  digitalSteer_ = 0;
}

void SdlInput::SetShown(const RenderView& view) {
  focus_.SetShown(view);
  ui_.SetShown(view);
  shown_ = view;
  shown_.sound = {};
}

void SdlInput::EndPoll(FrameInput& input, float seconds) {
  PadRepeat(input);
  CombineDriving(input, seconds);
}

Vec2 SdlInput::MouseToCanvas(int x, int y) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  float px = x * static_cast<float>(pw) / std::max(ww, 1),
        py = y * static_cast<float>(ph) / std::max(wh, 1);
  return Canvas::Fit(pw, ph).ToReference(px, py);
}

Vec2 SdlInput::FingerToCanvas(float x, float y) const {
  int pw = 1, ph = 1;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  return Canvas::Fit(pw, ph).ToReference(x * pw, y * ph);
}

void SdlInput::Event(const SDL_Event& e, FrameInput& input) {
  switch (e.type) {
    case SDL_KEYDOWN:
      NavKey(e, input);
      break;
    case SDL_KEYUP: {
      int key = KeyFromScancode(e.key.keysym.scancode);
      if (key == KeyNone) break;
      // Esc closes a full-screen ad first; the game never sees that press.
      if (key == KeyEscape && focus_.Back(input)) break;
      input.keysReleased.push_back(key);
      if (key == KeyF11) fullscreenToggle_ = true;
      if (key == KeyH) help_ = !help_;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID
                                    : e.button.which == SDL_TOUCH_MOUSEID)
        break;
      // A mouse player does not need the keyboard focus drawn.
      if (e.type != SDL_MOUSEMOTION || e.motion.xrel != 0 || e.motion.yrel != 0) focus_.Hide();
      if (e.type == SDL_MOUSEMOTION) {
        Vec2 p = MouseToCanvas(e.motion.x, e.motion.y);
        ui_.Move(kMousePointer, p.x, p.y, input);
      } else if (e.button.button == SDL_BUTTON_LEFT) {
        Vec2 p = MouseToCanvas(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN)
          ui_.Down(kMousePointer, p.x, p.y, input);
        else
          ui_.Up(kMousePointer, p.x, p.y, input);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      Vec2 p = FingerToCanvas(e.tfinger.x, e.tfinger.y);
      focus_.Hide();
      int64_t id = e.tfinger.fingerId >= 0 ? e.tfinger.fingerId : -e.tfinger.fingerId + 1;
      if (e.type == SDL_FINGERDOWN)
        ui_.Down(id, p.x, p.y, input);
      else if (e.type == SDL_FINGERUP)
        ui_.Up(id, p.x, p.y, input);
      else
        ui_.Move(id, p.x, p.y, input);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        pads_.push_back(pad);
        log_.Info(std::string("Input: gamepad connected: ") + SDL_GameControllerName(pad));
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (auto it = pads_.begin(); it != pads_.end(); ++it)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          pads_.erase(it);
          break;
        }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      if (int dir = DpadDir(e.cbutton.button); dir >= 0) {
        Nav(dir, input);
        padHeld_ = dir;
        padRepeatAt_ = Now() + kNavRepeatDelay;
      }
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) focus_.Press(input);
      break;
    case SDL_CONTROLLERBUTTONUP:
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A) input.keysReleased.push_back(KeyReturn);
      // B and Start are the gamepad's Esc.
      if ((e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
           e.cbutton.button == SDL_CONTROLLER_BUTTON_START) &&
          !focus_.Back(input))
        input.keysReleased.push_back(KeyEscape);
      if (e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK) help_ = !help_;
      break;
    default:
      break;
  }
}

double SdlInput::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
         SDL_GetPerformanceFrequency();
}

// The on-screen driving controls are up and not all under a panel (as under the pause menu,
// where a press could not reach them either). A tutorial hint over one pedal still drives.
bool SdlInput::Driving() const {
  if (!shown_.hud.visible) return false;
  auto covered = [&](Rect r) {
    return TopItemAt(shown_.ui, r.x + r.w * 0.5f, r.y + r.h * 0.5f) != nullptr;
  };
  Rect steer = shown_.hud.scheme == 2 ? Rect{hud::kWheelX - 1, hud::kWheelY - 1, 2, 2} : hud::kLeft;
  return !(covered(hud::kAccelerator) && covered(hud::kBrake) && covered(steer));
}

// Tab always moves the focus; arrows and Space only while no vehicle is driven, since
// they drive it. A key the settings made a driving key only drives while driving.
void SdlInput::NavKey(const SDL_Event& e, FrameInput& input) {
  const SDL_KeyboardEvent& key = e.key;
  bool driving = Driving();
  if (driving)
    for (auto* keys : {&throttleKeys_, &reverseKeys_, &leftKeys_, &rightKeys_, &brakeKeys_, &hornKeys_})
      if (std::find(keys->begin(), keys->end(), static_cast<int>(key.keysym.scancode)) != keys->end()) return;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_TAB:
      focus_.Cycle((key.keysym.mod & KMOD_SHIFT) != 0);
      break;
    case SDL_SCANCODE_LEFT:
      if (!driving) Nav(static_cast<int>(UiFocus::Dir::Left), input);
      break;
    case SDL_SCANCODE_RIGHT:
      if (!driving) Nav(static_cast<int>(UiFocus::Dir::Right), input);
      break;
    case SDL_SCANCODE_UP:
      if (!driving) Nav(static_cast<int>(UiFocus::Dir::Up), input);
      break;
    case SDL_SCANCODE_DOWN:
      if (!driving) Nav(static_cast<int>(UiFocus::Dir::Down), input);
      break;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (!key.repeat) focus_.Press(input);
      break;
    case SDL_SCANCODE_SPACE:
      if (!key.repeat && !driving) focus_.Press(input);
      break;
    default:
      break;
  }
}

void SdlInput::Nav(int dir, FrameInput& input) {
  auto d = static_cast<UiFocus::Dir>(dir);
  if ((d == UiFocus::Dir::Left || d == UiFocus::Dir::Right) &&
      focus_.Step(d == UiFocus::Dir::Right ? 1 : -1, input))
    return;
  focus_.Move(d);
}

void SdlInput::PadRepeat(FrameInput& input) {
  double now = Now();
  int dpad = -1;
  for (SDL_GameController* pad : pads_)
    for (int b : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                  SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT})
      if (dpad < 0 && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)))
        dpad = DpadDir(b);
  // The press itself moved the focus (as an event, so a tap between frames counts).
  if (dpad != padHeld_) {
    padHeld_ = dpad;
    padRepeatAt_ = now + kNavRepeatDelay;
  } else if (dpad >= 0 && now >= padRepeatAt_) {
    Nav(dpad, input);
    padRepeatAt_ = now + kNavRepeatEvery;
  }

  // The left stick steers while driving; otherwise a flick moves the focus.
  int stick = -1;
  if (!Driving())
    for (SDL_GameController* pad : pads_) {
      float x = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX), y = Axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
      bool across = std::fabs(x) > std::fabs(y);
      float push = std::max(std::fabs(x), std::fabs(y));
      int dir = static_cast<int>(across ? (x < 0 ? UiFocus::Dir::Left : UiFocus::Dir::Right)
                                        : (y < 0 ? UiFocus::Dir::Up : UiFocus::Dir::Down));
      if (push > kStickFlick || (dir == stickHeld_ && push > kStickRelease)) {
        stick = dir;
        break;
      }
    }
  if (stick != stickHeld_) {
    stickHeld_ = stick;
    if (stick >= 0) Nav(stick, input);
    stickRepeatAt_ = now + kNavRepeatDelay;
  } else if (stick >= 0 && now >= stickRepeatAt_) {
    Nav(stick, input);
    stickRepeatAt_ = now + kNavRepeatEvery;
  }
}

// Keyboard, gamepad and on-screen controls all count; the strongest wins within -1..1.
void SdlInput::CombineDriving(FrameInput& input, float dt) {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  float throttle = 0, digital = 0, analog = 0, brake = 0;
  if (Held(k, throttleKeys_)) throttle += 1;
  if (Held(k, reverseKeys_)) throttle -= 1;
  if (Held(k, leftKeys_)) digital -= 1;
  if (Held(k, rightKeys_)) digital += 1;
  if (Held(k, brakeKeys_)) brake = 1;
  input.horn = Held(k, hornKeys_);
  for (SDL_GameController* pad : pads_) {
    float x = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    if (std::fabs(x) > kStickDeadZone)
      analog += (x - std::copysign(kStickDeadZone, x)) / (1 - kStickDeadZone);
    throttle +=
        Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) digital -= 1;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) digital += 1;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X)) brake = 1;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_Y)) input.horn = true;
  }
  // Keys steer through a ramp, as a driver turns a wheel; letting go returns faster.
  digital = std::clamp(digital, -1.0f, 1.0f);
  if (digital * digitalSteer_ < 0) digitalSteer_ = 0;
  float rate = digital == 0 ? 6.0f : 3.0f;
  float d = digital - digitalSteer_;
  digitalSteer_ += std::clamp(d, -rate * dt, rate * dt);

  ui_.Update(dt);
  float sens = std::clamp(settings_.steeringSensitivity, 0.2f, 3.0f);
  float raw = digitalSteer_ + analog + ui_.WheelSteer();
  input.steer = std::clamp(raw * sens, -1.0f, 1.0f);
  input.throttle = std::clamp(throttle + ui_.PedalThrottle(), -1.0f, 1.0f);
  input.brake = brake;
  // The wheel on screen follows whichever control steers.
  steerShown_ = std::fabs(ui_.WheelDegrees()) > 0.5f
                    ? ui_.WheelDegrees()
                    : std::clamp(raw, -1.0f, 1.0f) * hud::kWheelMaxDegrees;
}

}  // namespace bp
