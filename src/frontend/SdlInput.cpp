// Keys, gamepads, mouse and touch of an SDL window; see SdlInput.hpp.
#include "frontend/SdlInput.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Controls.hpp"
#include "engine/Keys.hpp"
#include "engine/Log.hpp"
#include "engine/Settings.hpp"

namespace bp {
namespace {

constexpr int64_t kMousePointer = -1;
constexpr float kStickDeadZone = 0.15f;
// Holding a D-pad direction or the stick keeps moving the focus, like a held key.
constexpr double kNavRepeatDelay = 0.45, kNavRepeatEvery = 0.15;
constexpr float kStickFlick = 0.6f, kStickRelease = 0.35f;  // stick travel to move, to re-arm
constexpr float kAxisPressed = 0.5f;  // an axis bound as a button counts as pressed past this

using Use = ControlAction::Use;

// Where each menu action moves the focus.
int MenuDir(const std::string& name) {
  if (name == "menuLeft") return static_cast<int>(UiFocus::Dir::Left);
  if (name == "menuRight") return static_cast<int>(UiFocus::Dir::Right);
  if (name == "menuUp") return static_cast<int>(UiFocus::Dir::Up);
  if (name == "menuDown") return static_cast<int>(UiFocus::Dir::Down);
  return -1;
}

float Axis(SDL_GameController* pad, int axis) {
  return SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(axis)) / 32767.0f;
}

std::string KeyName(int scancode) {
  return SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
}

// "Up / W" for the controls screen; pad names as printed on the pad ("RT / D-pad up").
std::string Joined(const std::vector<std::string>& names, bool pad = false) {
  std::string s;
  for (auto& n : names) s += (s.empty() ? "" : " / ") + (pad ? PadLabel(n) : n);
  return s.empty() ? "-" : s;
}

}  // namespace

void SdlInput::Open(SDL_Window* window) {
  window_ = window;
  startCounter_ = SDL_GetPerformanceCounter();
  // Mappings for pads SDL does not know, from the player's settings folder.
  if (!settings_.path.empty()) {
    std::string db = (std::filesystem::path(settings_.path).parent_path() / "gamecontrollerdb.txt").string();
    std::error_code ec;
    if (std::filesystem::exists(db, ec)) {
      int n = SDL_GameControllerAddMappingsFromFile(db.c_str());
      if (n < 0)
        log_.Warning("Input: " + db + ": " + SDL_GetError());
      else
        log_.Info("Input: " + std::to_string(n) + " gamepad mappings from " + db);
    }
  }
  Bind();
  // Pads already plugged in arrive as added events; a mapping just read applies to them too.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) {
      SDL_Event e{};
      e.type = SDL_CONTROLLERDEVICEADDED;
      e.cdevice.which = i;
      SDL_PushEvent(&e);
    }
}

void SdlInput::Bind() {
  auto actions = ControlActions();
  bound_.assign(actions.size(), {});
  for (size_t a = 0; a < actions.size(); ++a) {
    for (auto& n : settings_.keys.*(actions[a].names)) {
      SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
      if (sc == SDL_SCANCODE_UNKNOWN)
        log_.Warning(std::string("settings: keys.") + actions[a].name + ": \"" + n + "\" is not a key name");
      else
        bound_[a].keys.push_back(sc);
    }
    for (auto& n : settings_.pad.*(actions[a].names)) {
      PadInput in;
      std::string name = n;
      if (!name.empty() && (name[0] == '+' || name[0] == '-')) {
        in.sign = name[0] == '-' ? -1 : 1;
        name = name.substr(1);
      }
      in.button = SDL_GameControllerGetButtonFromString(name.c_str());
      if (in.button == SDL_CONTROLLER_BUTTON_INVALID) in.axis = SDL_GameControllerGetAxisFromString(name.c_str());
      if (in.button == SDL_CONTROLLER_BUTTON_INVALID && in.axis == SDL_CONTROLLER_AXIS_INVALID)
        log_.Warning(std::string("settings: pad.") + actions[a].name + ": \"" + n +
                     "\" is not a gamepad button or axis");
      else
        bound_[a].pad.push_back(in);
    }
  }
  ScreenRows();
}

void SdlInput::Close() {
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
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
  // What the game's settings panel sets counts from the next frame on, and is what a save of
  // the controls writes.
  settings_.steeringSensitivity = view.steeringSensitivity;
  settings_.sound = view.sound.levels;
}

void SdlInput::EndPoll(FrameInput& input, float seconds) {
  PadRepeat(input);
  CombineDriving(input, seconds);
  if (screen_.open) {  // the screen takes the hands off the game
    input.throttle = input.steer = input.brake = 0;
    input.horn = false;
  }
}

void SdlInput::Rumble(float strength) {
  auto s = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
  for (SDL_GameController* pad : pads_) SDL_GameControllerRumble(pad, s, s / 2, 180);
}

bool SdlInput::KeyIs(size_t action, int scancode) const {
  auto& k = bound_[action].keys;
  return std::find(k.begin(), k.end(), scancode) != k.end();
}

bool SdlInput::ButtonIs(size_t action, int button) const {
  for (auto& p : bound_[action].pad)
    if (p.button == button) return true;
  return false;
}

float SdlInput::Value(size_t action) const {
  float v = 0;
  const Uint8* state = SDL_GetKeyboardState(nullptr);
  for (int sc : bound_[action].keys)
    if (state[sc]) v = 1;
  for (SDL_GameController* pad : pads_)
    for (auto& p : bound_[action].pad) {
      if (p.button >= 0 && SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(p.button)))
        v = 1;
      if (p.axis >= 0) v = std::max(v, std::max(0.0f, Axis(pad, p.axis) * p.sign));
    }
  return v;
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
      KeyDown(e, input);
      break;
    case SDL_KEYUP:
      KeyUp(e, input);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
      if (e.type == SDL_MOUSEMOTION ? e.motion.which == SDL_TOUCH_MOUSEID
                                    : e.button.which == SDL_TOUCH_MOUSEID)
        break;
      // A mouse player does not need the keyboard focus drawn.
      if (e.type != SDL_MOUSEMOTION || e.motion.xrel != 0 || e.motion.yrel != 0) focus_.Hide();
      if (screen_.open) {
        if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
          Vec2 p = MouseToCanvas(e.button.x, e.button.y);
          Rect at = Placed({p.x, p.y, 0, 0}, Anchor::Centre, 2 * kCanvasWidth - shown_.canvasW,
                           2 * kCanvasHeight - shown_.canvasH);  // back to the centred design
          if (int cell = screen_.CellAt(at.x, at.y); cell >= 0) ScreenPick(cell / 2, cell % 2);
        }
        break;
      }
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
      if (screen_.open) break;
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
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        bool known = false;
        for (SDL_GameController* p : pads_)
          known = known || SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(p)) == id;
        if (known) {
          SDL_GameControllerClose(pad);
          break;
        }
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
      PadDown(e.cbutton.button, input);
      break;
    case SDL_CONTROLLERBUTTONUP:
      PadUp(e.cbutton.button, input);
      break;
    case SDL_CONTROLLERAXISMOTION:
      // On the controls screen a trigger or a stick pushed far is a binding too.
      if (screen_.open && screen_.waiting && screen_.column == 1 &&
          std::abs(e.caxis.value) > 26000) {
        std::string axis = SDL_GameControllerGetStringForAxis(
            static_cast<SDL_GameControllerAxis>(e.caxis.axis));
        bool trigger = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
                       e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        ScreenBind(trigger ? axis : (e.caxis.value < 0 ? "-" : "+") + axis);
      }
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
  hud::Layout l = hud::Layout::For(shown_.canvasW, shown_.canvasH);
  Rect steer = shown_.hud.scheme == 2 ? Rect{l.wheelX - 1, l.wheelY - 1, 2, 2} : l.left;
  return !(covered(l.accelerator) && covered(l.brake) && covered(steer));
}

// Tab always moves the focus; the menu keys only while no vehicle is driven, or when they
// drive nothing: a key that drives only drives while driving.
void SdlInput::KeyDown(const SDL_Event& e, FrameInput& input) {
  int sc = e.key.keysym.scancode;
  if (screen_.open) return;  // the screen acts on releases
  if (sc == SDL_SCANCODE_TAB) {
    focus_.Cycle((e.key.keysym.mod & KMOD_SHIFT) != 0);
    return;
  }
  bool driving = Driving();
  auto actions = ControlActions();
  if (driving)
    for (size_t a = 0; a < actions.size(); ++a)
      if (actions[a].use == Use::Drive && KeyIs(a, sc)) return;
  for (size_t a = 0; a < actions.size(); ++a) {
    if (actions[a].use != Use::Menu || !KeyIs(a, sc)) continue;
    if (int dir = MenuDir(actions[a].name); dir >= 0) Nav(dir, input);
    if (std::string(actions[a].name) == "menuPress" && !e.key.repeat) focus_.Press(input);
  }
}

void SdlInput::KeyUp(const SDL_Event& e, FrameInput& input) {
  int sc = e.key.keysym.scancode;
  if (screen_.open) {
    ScreenKey(sc, input);
    return;
  }
  if (sc == SDL_SCANCODE_F11) fullscreenToggle_ = true;
  auto actions = ControlActions();
  for (size_t a = 0; a < actions.size(); ++a)
    if (actions[a].use != Use::Drive && KeyIs(a, sc)) Release(a, input);
}

void SdlInput::PadDown(int button, FrameInput& input) {
  if (screen_.open) return;  // the screen acts on releases
  // The D-pad moves the focus even while it steers, as the menus over a level need it.
  auto actions = ControlActions();
  for (size_t a = 0; a < actions.size(); ++a) {
    if (actions[a].use != Use::Menu || !ButtonIs(a, button)) continue;
    if (int dir = MenuDir(actions[a].name); dir >= 0) {
      Nav(dir, input);
      padHeld_ = dir;
      padRepeatAt_ = Now() + kNavRepeatDelay;
    }
    if (std::string(actions[a].name) == "menuPress") focus_.Press(input);
  }
}

void SdlInput::PadUp(int button, FrameInput& input) {
  if (screen_.open) {
    ScreenPad(button);
    return;
  }
  auto actions = ControlActions();
  for (size_t a = 0; a < actions.size(); ++a)
    if (actions[a].use != Use::Drive && ButtonIs(a, button)) Release(a, input);
}

// What letting go of a press or menu action does. Back closes a full-screen ad first, and the
// game never sees that press; pause works only while driving, where its button is.
void SdlInput::Release(size_t a, FrameInput& input) {
  const ControlAction& action = ControlActions()[a];
  std::string name = action.name;
  if (name == "help") {
    ScreenOpen(true);
    return;
  }
  if (name == "menuBack" && focus_.Back(input)) return;
  if (name == "pause" && !Driving()) return;
  if (action.key != KeyNone) input.keysReleased.push_back(action.key);
  if (action.button) input.buttons.push_back(action.button);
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
  auto actions = ControlActions();
  for (SDL_GameController* pad : pads_)
    for (size_t a = 0; a < actions.size(); ++a) {
      int dir = MenuDir(actions[a].name);
      if (dir < 0 || dpad >= 0) continue;
      for (auto& p : bound_[a].pad)
        if (p.button >= 0 &&
            SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(p.button)))
          dpad = dir;
    }
  if (screen_.open) dpad = -1;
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
  if (!Driving() && !screen_.open)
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
// Keys and pad buttons steer through a ramp, as a driver turns a wheel; a stick steers as it is.
void SdlInput::CombineDriving(FrameInput& input, float dt) {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  enum { Throttle, Reverse, Left, Right, Brake, Horn };  // the first rows of ControlActions()
  auto digitalOf = [&](size_t a) {
    float v = 0;
    for (int sc : bound_[a].keys)
      if (k[sc]) v = 1;
    for (SDL_GameController* pad : pads_)
      for (auto& p : bound_[a].pad)
        if (p.button >= 0 &&
            SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(p.button)))
          v = 1;
    return v;
  };
  auto analogOf = [&](size_t a) {
    float v = 0;
    for (SDL_GameController* pad : pads_)
      for (auto& p : bound_[a].pad)
        if (p.axis >= 0) {
          float x = std::max(0.0f, Axis(pad, p.axis) * p.sign);
          if (x > kStickDeadZone) v = std::max(v, (x - kStickDeadZone) / (1 - kStickDeadZone));
        }
    return v;
  };
  float throttle = Value(Throttle) - Value(Reverse);
  float digital = digitalOf(Right) - digitalOf(Left);
  float analog = analogOf(Right) - analogOf(Left);
  input.brake = Value(Brake);
  input.horn = Value(Horn) > kAxisPressed;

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
  // The wheel on screen follows whichever control steers.
  steerShown_ = std::fabs(ui_.WheelDegrees()) > 0.5f
                    ? ui_.WheelDegrees()
                    : std::clamp(raw, -1.0f, 1.0f) * hud::kWheelMaxDegrees;
}

// --- The controls screen: rows of actions, a keyboard and a gamepad column.

void SdlInput::ScreenRows() {
  auto actions = ControlActions();
  screen_.rows.clear();
  for (auto& a : actions)
    screen_.rows.push_back({a.label, Joined(settings_.keys.*(a.names)), Joined(settings_.pad.*(a.names), true)});
  screen_.rows.push_back({"Reset all to defaults", "", ""});
}

void SdlInput::ScreenOpen(bool open) {
  screen_.open = open;
  screen_.waiting = false;
  screen_.note = open ? "Return or A: change   Delete: default   Esc or B: close" : "";
  ui_.CancelAll();
  digitalSteer_ = 0;
}

void SdlInput::ScreenPick(int row, int column) {
  screen_.row = std::clamp(row, 0, int(screen_.rows.size()) - 1);
  screen_.column = std::clamp(column, 0, 1);
  if (screen_.row == int(screen_.rows.size()) - 1) {
    settings_.keys = DefaultKeys();
    settings_.pad = DefaultPad();
    Bind();
    Save();
    screen_.note = "Every action is back to its default keys and buttons";
    return;
  }
  screen_.waiting = true;
  screen_.note = std::string(screen_.column == 0 ? "Press a key for " : "Press a gamepad button for ") +
                 screen_.rows[screen_.row].label + "   (Esc: keep it)";
}

void SdlInput::ScreenBind(const std::string& name) {
  const ControlAction& a = ControlActions()[screen_.row];
  (screen_.column == 0 ? settings_.keys : settings_.pad).*(a.names) = {name};
  screen_.waiting = false;
  Bind();
  Save();
  screen_.note = std::string(a.label) + ": " + (screen_.column == 0 ? name : PadLabel(name));
}

void SdlInput::ScreenKey(int sc, FrameInput&) {
  if (screen_.waiting) {
    if (sc == SDL_SCANCODE_ESCAPE) {
      screen_.waiting = false;
      screen_.note = "Kept as it was";
    } else if (screen_.column == 0) {
      ScreenBind(KeyName(sc));
    }
    return;
  }
  switch (sc) {
    case SDL_SCANCODE_ESCAPE: return ScreenDo(ScreenMove::Close);
    case SDL_SCANCODE_UP: return ScreenDo(ScreenMove::Up);
    case SDL_SCANCODE_DOWN: return ScreenDo(ScreenMove::Down);
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT: return ScreenDo(ScreenMove::Swap);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return ScreenDo(ScreenMove::Pick);
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_BACKSPACE: return ScreenDo(ScreenMove::Reset);
    default:
      // The key that opened the screen closes it (H by default).
      if (KeyIs(ControlActions().size() - 1, sc)) ScreenDo(ScreenMove::Close);
  }
}

void SdlInput::ScreenPad(int button) {
  if (screen_.waiting) {
    if (screen_.column == 1)
      ScreenBind(SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button)));
    return;
  }
  switch (button) {
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return ScreenDo(ScreenMove::Close);
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return ScreenDo(ScreenMove::Up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return ScreenDo(ScreenMove::Down);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return ScreenDo(ScreenMove::Swap);
    case SDL_CONTROLLER_BUTTON_A: return ScreenDo(ScreenMove::Pick);
    default:
      if (ButtonIs(ControlActions().size() - 1, button)) ScreenDo(ScreenMove::Close);
  }
}

// What a key or a pad button does on the controls screen, when it is not waiting for a binding.
void SdlInput::ScreenDo(ScreenMove move) {
  const int last = int(screen_.rows.size()) - 1;
  switch (move) {
    case ScreenMove::Close:
      ScreenOpen(false);
      break;
    case ScreenMove::Up:
      screen_.row = (screen_.row + last) % (last + 1);
      break;
    case ScreenMove::Down:
      screen_.row = (screen_.row + 1) % (last + 1);
      break;
    case ScreenMove::Swap:
      screen_.column = 1 - screen_.column;
      break;
    case ScreenMove::Pick:
      ScreenPick(screen_.row, screen_.column);
      break;
    case ScreenMove::Reset:
      if (screen_.row < last) {
        const ControlAction& a = ControlActions()[screen_.row];
        ControlBindings defaults = screen_.column == 0 ? DefaultKeys() : DefaultPad();
        (screen_.column == 0 ? settings_.keys : settings_.pad).*(a.names) = defaults.*(a.names);
        Bind();
        Save();
        screen_.note = std::string(a.label) + ": back to its default";
      }
      break;
  }
}

void SdlInput::Save() {
  if (!settings_.path.empty() && SaveSettings(settings_.path, settings_, log_))
    log_.Info("settings: the controls are saved to " + settings_.path);
}

}  // namespace bp
