// The SDL2 window: events to FrameInput, RenderView to pixels and sound.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Frontend.hpp"
#include "engine/Keys.hpp"
#include "engine/Log.hpp"
#include "frontend/AudioMixer.hpp"
#include "frontend/GlRenderer.hpp"
#include "frontend/UiFocus.hpp"
#include "frontend/UiInput.hpp"
#include "frontend/UiLayout.hpp"
#include "frontend/UiPainter.hpp"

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
std::vector<SDL_Scancode> Scancodes(const std::vector<std::string>& names, const char* action,
                                    Log& log) {
  std::vector<SDL_Scancode> codes;
  for (auto& n : names) {
    SDL_Scancode sc = SDL_GetScancodeFromName(n.c_str());
    if (sc == SDL_SCANCODE_UNKNOWN)
      log.Warning(std::string("settings: keys.") + action + ": \"" + n + "\" is not a key name");
    else
      codes.push_back(sc);
  }
  return codes;
}

bool Held(const Uint8* state, const std::vector<SDL_Scancode>& codes) {
  for (SDL_Scancode sc : codes)
    if (state[sc]) return true;
  return false;
}

// "Up / W" for the key help.
std::string Label(const std::vector<SDL_Scancode>& codes) {
  std::string s;
  for (SDL_Scancode sc : codes) s += (s.empty() ? "" : " / ") + std::string(SDL_GetScancodeName(sc));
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

class SdlFrontend final : public Frontend {
 public:
  SdlFrontend(const FrontendSettings& settings, Log& log) : settings_(settings), log_(log) {}
  ~SdlFrontend() override;
  bool Open();

  void Poll(FrameInput& input) override;
  void Present(const RenderView& view) override;
  bool SaveScreenshot(const std::string& pngPath) override;
  bool WantsQuit() const override { return quit_; }
  void DrawableSize(int& width, int& height) const override {
    SDL_GL_GetDrawableSize(window_, &width, &height);
  }

 private:
  void Render(const RenderView& view);
  void Event(const SDL_Event& e, FrameInput& input);
  Vec2 MouseToCanvas(int x, int y) const;
  Vec2 FingerToCanvas(float x, float y) const;
  void ToggleFullscreen();
  void CombineDriving(FrameInput& input, float dt);
  void NavKey(const SDL_KeyboardEvent& key, FrameInput& input);
  void Nav(int dir, FrameInput& input);  // a UiFocus::Dir; on a slider left/right step it
  void PadRepeat(FrameInput& input);     // held D-pad and stick flicks
  double Now() const;
  bool Driving() const;
  bool SceneTarget(int w, int h, int& sw, int& sh);  // the reduced-size 3D framebuffer

  FrontendSettings settings_;
  Log& log_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool imgui_ = false, sdl_ = false;
  GlRenderer renderer_;
  UiPainter painter_;
  UiInput ui_;
  UiFocus focus_;
  int padHeld_ = -1, stickHeld_ = -1;  // direction held on the D-pad / the stick, -1 none
  double padRepeatAt_ = 0, stickRepeatAt_ = 0;
  AudioMixer audio_;
  std::vector<SDL_GameController*> pads_;
  RenderView shown_;
  bool hasShown_ = false;
  bool quit_ = false, help_ = false, fullscreen_ = false;
  float digitalSteer_ = 0, steerShown_ = 0;
  uint64_t lastPoll_ = 0;
  uint64_t startCounter_ = 0;
  float renderScale_ = 1;
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  ImTextureID nearestFonts_ = nullptr;  // the font atlas already set to point sampling
  std::vector<SDL_Scancode> throttleKeys_, reverseKeys_, leftKeys_, rightKeys_, brakeKeys_;
};

SdlFrontend::~SdlFrontend() {
  audio_.Close();
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
  }
  if (gl_) {
    renderer_.Shutdown();
    if (sceneFbo_) {
      glDeleteFramebuffers(1, &sceneFbo_);
      glDeleteRenderbuffers(1, &sceneColor_);
      glDeleteRenderbuffers(1, &sceneDepth_);
    }
    SDL_GL_DeleteContext(gl_);
  }
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

bool SdlFrontend::Open() {
  // Touch is handled as touch; do not also get it as a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    log_.Error(std::string("Window: SDL does not start: ") + SDL_GetError());
    return false;
  }
  sdl_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreen_ = settings_.fullscreen;
  window_ =
      SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(settings_.width, 320), std::max(settings_.height, 200), flags);
  if (!window_) {
    log_.Error(std::string("Window: cannot open a window: ") + SDL_GetError());
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    log_.Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
  log_.Info(std::string("Window: OpenGL ") +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (!renderer_.Init(log_, settings_.shadowMapSize)) return false;
  renderScale_ = std::clamp(settings_.renderScale, 0.5f, 1.0f);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  settings_.uiScale = std::clamp(settings_.uiScale, 0.75f, 1.5f);
  painter_.SetTextScale(settings_.uiScale);
  throttleKeys_ = Scancodes(settings_.keys.throttle, "throttle", log_);
  reverseKeys_ = Scancodes(settings_.keys.reverse, "reverse", log_);
  leftKeys_ = Scancodes(settings_.keys.steerLeft, "steerLeft", log_);
  rightKeys_ = Scancodes(settings_.keys.steerRight, "steerRight", log_);
  brakeKeys_ = Scancodes(settings_.keys.brake, "brake", log_);
  const std::string labels[4] = {Label(throttleKeys_), Label(reverseKeys_),
                                 Label(leftKeys_) + ", " + Label(rightKeys_), Label(brakeKeys_)};
  painter_.SetDriveKeyLabels(labels);
  painter_.BuildFonts(log_, Canvas::Fit(w, h).scale * settings_.uiScale);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  imgui_ = true;

  audio_.Open(log_);
  startCounter_ = lastPoll_ = SDL_GetPerformanceCounter();
  return true;
}

Vec2 SdlFrontend::MouseToCanvas(int x, int y) const {
  int ww = 1, wh = 1, pw = 1, ph = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  float px = x * static_cast<float>(pw) / std::max(ww, 1),
        py = y * static_cast<float>(ph) / std::max(wh, 1);
  return Canvas::Fit(pw, ph).ToReference(px, py);
}

Vec2 SdlFrontend::FingerToCanvas(float x, float y) const {
  int pw = 1, ph = 1;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  return Canvas::Fit(pw, ph).ToReference(x * pw, y * ph);
}

void SdlFrontend::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    log_.Warning(std::string("Window: fullscreen switch failed: ") + SDL_GetError());
}

void SdlFrontend::Event(const SDL_Event& e, FrameInput& input) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = input.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
          e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        input.focusLost = true;
        ui_.CancelAll();
        digitalSteer_ = 0;
      }
      break;
    case SDL_KEYDOWN:
      NavKey(e.key, input);
      break;
    case SDL_KEYUP: {
      int key = KeyFromScancode(e.key.keysym.scancode);
      if (key == KeyNone) break;
      // Esc closes a full-screen ad first; the game never sees that press.
      if (key == KeyEscape && focus_.Back(input)) break;
      input.keysReleased.push_back(key);
      if (key == KeyF11) ToggleFullscreen();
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

double SdlFrontend::Now() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
         SDL_GetPerformanceFrequency();
}

// The on-screen driving controls are up and not all under a panel (as under the pause menu,
// where a press could not reach them either). A tutorial hint over one pedal still drives.
bool SdlFrontend::Driving() const {
  if (!shown_.hud.visible) return false;
  auto covered = [&](Rect r) {
    return TopItemAt(shown_.ui, r.x + r.w * 0.5f, r.y + r.h * 0.5f) != nullptr;
  };
  Rect steer = shown_.hud.scheme == 2 ? Rect{hud::kWheelX - 1, hud::kWheelY - 1, 2, 2} : hud::kLeft;
  return !(covered(hud::kAccelerator) && covered(hud::kBrake) && covered(steer));
}

// Tab always moves the focus; arrows and Space only while no vehicle is driven, since
// they drive it. A key the settings made a driving key only drives while driving.
void SdlFrontend::NavKey(const SDL_KeyboardEvent& key, FrameInput& input) {
  bool driving = Driving();
  if (driving)
    for (auto* keys : {&throttleKeys_, &reverseKeys_, &leftKeys_, &rightKeys_, &brakeKeys_})
      if (std::find(keys->begin(), keys->end(), key.keysym.scancode) != keys->end()) return;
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

void SdlFrontend::Nav(int dir, FrameInput& input) {
  auto d = static_cast<UiFocus::Dir>(dir);
  if ((d == UiFocus::Dir::Left || d == UiFocus::Dir::Right) &&
      focus_.Step(d == UiFocus::Dir::Right ? 1 : -1, input))
    return;
  focus_.Move(d);
}

void SdlFrontend::PadRepeat(FrameInput& input) {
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
void SdlFrontend::CombineDriving(FrameInput& input, float dt) {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  float throttle = 0, digital = 0, analog = 0, brake = 0;
  if (Held(k, throttleKeys_)) throttle += 1;
  if (Held(k, reverseKeys_)) throttle -= 1;
  if (Held(k, leftKeys_)) digital -= 1;
  if (Held(k, rightKeys_)) digital += 1;
  if (Held(k, brakeKeys_)) brake = 1;
  for (SDL_GameController* pad : pads_) {
    float x = Axis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    if (std::fabs(x) > kStickDeadZone)
      analog += (x - std::copysign(kStickDeadZone, x)) / (1 - kStickDeadZone);
    throttle +=
        Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) - Axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) digital -= 1;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) digital += 1;
    if (SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_X)) brake = 1;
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

void SdlFrontend::Poll(FrameInput& input) {
  input = FrameInput{};
  uint64_t now = SDL_GetPerformanceCounter();
  float dt =
      std::clamp(static_cast<float>(now - lastPoll_) / SDL_GetPerformanceFrequency(), 0.0f, 0.1f);
  lastPoll_ = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Event(e, input);
  PadRepeat(input);
  CombineDriving(input, dt);
  if (quit_) input.quit = true;
}

bool SdlFrontend::SceneTarget(int w, int h, int& sw, int& sh) {
  if (renderScale_ >= 0.999f) return false;
  sw = std::max(1, static_cast<int>(std::lround(w * renderScale_)));
  sh = std::max(1, static_cast<int>(std::lround(h * renderScale_)));
  if (sceneFbo_ && sw == sceneW_ && sh == sceneH_) return true;
  if (!sceneFbo_) {
    glGenFramebuffers(1, &sceneFbo_);
    glGenRenderbuffers(1, &sceneColor_);
    glGenRenderbuffers(1, &sceneDepth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, sw, sh);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    log_.Warning("Renderer: reduced-size framebuffer incomplete; drawing at full size");
    renderScale_ = 1;
    return false;
  }
  sceneW_ = sw;
  sceneH_ = sh;
  return true;
}

void SdlFrontend::Render(const RenderView& view) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  float seconds = static_cast<float>(SDL_GetPerformanceCounter() - startCounter_) /
                  SDL_GetPerformanceFrequency();
  int sw = w, sh = h;
  if (SceneTarget(w, h, sw, sh)) {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    renderer_.Draw(view, sw, sh, seconds);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_.Draw(view, w, h, seconds);
  }
  glViewport(0, 0, w, h);

  Canvas canvas = Canvas::Fit(w, h);
  if (!painter_.FontsFit(canvas.scale * settings_.uiScale)) {
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    painter_.BuildFonts(log_, canvas.scale * settings_.uiScale);
    ImGui_ImplOpenGL3_CreateFontsTexture();
    nearestFonts_ = nullptr;
  }
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(w), static_cast<float>(h));
  io.DisplayFramebufferScale = ImVec2(1, 1);
  io.DeltaTime = 1.0f / 60;
  ImGui_ImplOpenGL3_NewFrame();
  if (renderer_.Software() && io.Fonts->TexID != nearestFonts_) {
    // The atlas is drawn at its own size; a point lookup costs software GL far less. Lines
    // then get their smooth edges from geometry, not from the atlas.
    ImGui::GetStyle().AntiAliasedLinesUseTex = false;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(io.Fonts->TexID)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    nearestFonts_ = io.Fonts->TexID;
  }
  ImGui::NewFrame();
  float wheel =
      view.hud.visible && std::fabs(steerShown_) < 0.01f ? view.hud.wheelAngle : steerShown_;
  Rect ring;
  bool focused = focus_.Ring(ring);
  painter_.Paint(ImGui::GetBackgroundDrawList(), view, ui_, canvas, w, h, wheel,
                 focused ? &ring : nullptr, help_);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void SdlFrontend::Present(const RenderView& view) {
  focus_.SetShown(view);
  Render(view);
  SDL_GL_SwapWindow(window_);
  audio_.Frame(view);
  ui_.SetShown(view);
  shown_ = view;
  shown_.sounds.clear();
  hasShown_ = true;
}

bool SdlFrontend::SaveScreenshot(const std::string& pngPath) {
  if (!hasShown_) {
    log_.Warning("Screenshot: nothing presented yet");
    return false;
  }
  // The back buffer is undefined after a swap, so draw the last frame again and read that.
  Render(shown_);
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3), flipped(pixels.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  size_t row = static_cast<size_t>(w) * 3;
  for (int y = 0; y < h; ++y) std::copy_n(&pixels[(h - 1 - y) * row], row, &flipped[y * row]);
  if (!stbi_write_png(pngPath.c_str(), w, h, 3, flipped.data(), static_cast<int>(row))) {
    log_.Error("Screenshot: cannot write " + pngPath);
    return false;
  }
  log_.Info("Screenshot: " + pngPath);
  return true;
}

}  // namespace

std::unique_ptr<Frontend> CreateSdlFrontend(const FrontendSettings& settings, Log& log) {
  auto frontend = std::make_unique<SdlFrontend>(settings, log);
  if (!frontend->Open()) return nullptr;
  return frontend;
}

}  // namespace bp
