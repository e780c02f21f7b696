// The SDL2 window and its GL context: RenderView to pixels and sound, window events. What the
// player's hands do (keys, pads, mouse, touch) is SdlInput's.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <fstream>
#include <iterator>
#include <cmath>
#include <vector>

#include "engine/Frontend.hpp"
#include "engine/Log.hpp"
#include "engine/Settings.hpp"
#include "frontend/GlRenderer.hpp"
#include "frontend/SdlInput.hpp"
#include "frontend/UiLayout.hpp"
#include "frontend/UiPainter.hpp"
#include "frontend/UiPicture.hpp"
#include "frontend/UiRenderer.hpp"
#include "frontend/audio/AudioEngine.hpp"
#include "WindowIcon.hpp"

namespace bp {
namespace {

// A full-screen ad is up: the game, its sound included, stands still behind it.
bool CoveredByAd(const RenderView& view) {
  return std::any_of(view.ads.begin(), view.ads.end(),
                     [](const AdItem& a) { return a.kind != AdItem::Kind::Banner; });
}

// The game's icon on the window's title bar and in the task switcher.
void SetWindowIcon(SDL_Window* window, Log& log) {
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(kWindowIconPng, sizeof kWindowIconPng, &w, &h,
                                          &channels, 4);
  if (!pixels) {
    log.Warning("Window: the icon does not decode");
    return;
  }
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
  if (icon) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  stbi_image_free(pixels);
}

class SdlFrontend final : public Frontend {
 public:
  SdlFrontend(const FrontendSettings& settings, Log& log)
      : settings_(settings), log_(log), input_(settings, log) {}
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
  void PaintUi(const RenderView& view, int w, int h);  // the 2D layer's lists, not yet drawn
  void Event(const SDL_Event& e, FrameInput& input);
  void ToggleFullscreen();
  void RememberWindow();  // size, place, fullscreen and bindings to the settings file
  void CapFrameRate();    // without vsync, at most settings_.frameCap frames a second
  // The 3D world's own framebuffer, when it is drawn smaller than the window or multisampled:
  // false when it is drawn straight into the window.
  bool SceneTarget(int w, int h, int& sw, int& sh);
  bool MultisampleTarget(int sw, int sh);  // the multisampled one, resolved into the above
  void DeleteTargets();

  FrontendSettings settings_;
  Log& log_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  bool imgui_ = false, sdl_ = false;
  GlRenderer renderer_;
  UiPainter painter_;
  UiRenderer ui_;
  bool ownUi_ = false;  // software GL: the 2D layer drawn by ui_, not by ImGui's backend
  UiPicture picture_;   // and kept between frames, drawn again only where it changed
  bool hasPicture_ = false;
  SdlInput input_;
  AudioEngine audio_;
  RenderView shown_;
  bool hasShown_ = false;
  bool quit_ = false, fullscreen_ = false;
  uint64_t nextFrame_ = 0;  // performance counter of the next frame under the cap
  uint64_t lastPoll_ = 0;
  uint64_t startCounter_ = 0;
  float renderScale_ = 1;
  bool offscreen_ = false;           // SDL's offscreen video driver: no screen, no real swap
  unsigned sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
  int sceneW_ = 0, sceneH_ = 0;
  int msaa_ = 0;  // samples a pixel of the 3D world; 0 none
  unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
  int msW_ = 0, msH_ = 0;
  ImTextureID nearestFonts_ = nullptr;  // the font atlas already set to point sampling
};

SdlFrontend::~SdlFrontend() {
  if (gl_) RememberWindow();
  audio_.Close();
  if (hasPicture_) picture_.Shutdown();
  if (ownUi_) ui_.Shutdown();
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
  }
  if (gl_) {
    renderer_.Shutdown();
    DeleteTargets();
    SDL_GL_DeleteContext(gl_);
  }
  input_.Close();
  if (window_) SDL_DestroyWindow(window_);
  if (sdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

bool SdlFrontend::Open() {
#ifdef __GLIBC__
  // A software GL driver allocates and frees megabytes of binning memory every frame; by
  // default the C library hands the heap's top back to the system each time and the next frame
  // faults every page in again. Keep up to 128 MB of freed heap instead.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
#endif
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
      SDL_CreateWindow(settings_.title.c_str(),
                       settings_.x >= 0 ? settings_.x : int(SDL_WINDOWPOS_CENTERED),
                       settings_.y >= 0 ? settings_.y : int(SDL_WINDOWPOS_CENTERED),
                       std::max(settings_.width, 320), std::max(settings_.height, 200), flags);
  if (!window_) {
    log_.Error(std::string("Window: cannot open a window: ") + SDL_GetError());
    return false;
  }
  SetWindowIcon(window_, log_);
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    log_.Error(std::string("Window: no OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(settings_.vsync ? 1 : 0);
  const char* driver = SDL_GetCurrentVideoDriver();
  offscreen_ = driver && std::string(driver) == "offscreen";
  log_.Info(std::string("Window: OpenGL ") +
            reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  if (!renderer_.Init(log_, settings_.shadowMapSize)) return false;
  renderScale_ = std::clamp(settings_.renderScale, 0.5f, 1.0f);
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  msaa_ = PickMsaaSamples(settings_.msaa, renderer_.Software(), maxSamples);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  settings_.uiScale = std::clamp(settings_.uiScale, 0.75f, 1.5f);
  painter_.SetTextScale(settings_.uiScale);
  input_.Open(window_);
  painter_.BuildFonts(log_, Canvas::Fit(w, h).scale * settings_.uiScale);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  imgui_ = true;
  ownUi_ = renderer_.Software() && ui_.Init(log_);
  hasPicture_ = ownUi_ && picture_.Init(log_);

  audio_.Open(settings_.assetsDir + "/sounds", log_);
  startCounter_ = lastPoll_ = SDL_GetPerformanceCounter();
  return true;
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
        input_.FocusLost();
      }
      break;
    default:
      input_.Event(e, input);
      break;
  }
}

void SdlFrontend::Poll(FrameInput& input) {
  input = FrameInput{};
  uint64_t now = SDL_GetPerformanceCounter();
  float dt =
      std::clamp(static_cast<float>(now - lastPoll_) / SDL_GetPerformanceFrequency(), 0.0f, 0.1f);
  lastPoll_ = now;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Event(e, input);
  input_.EndPoll(input, dt);
  if (input_.TakeFullscreenToggle()) ToggleFullscreen();
  if (quit_) input.quit = true;
}

bool SdlFrontend::SceneTarget(int w, int h, int& sw, int& sh) {
  if (renderScale_ >= 0.999f && msaa_ == 0) return false;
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
    log_.Warning("Renderer: the 3D framebuffer is incomplete; drawing at full size, no MSAA");
    renderScale_ = 1;
    msaa_ = 0;
    return false;
  }
  sceneW_ = sw;
  sceneH_ = sh;
  return true;
}

// Resolving into a single-sampled framebuffer of the same format always works, where a resolve
// straight into the window's may not (its format is the driver's choice).
bool SdlFrontend::MultisampleTarget(int sw, int sh) {
  if (msaa_ == 0) return false;
  if (msFbo_ && sw == msW_ && sh == msH_) return true;
  if (!msFbo_) {
    glGenFramebuffers(1, &msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glGenRenderbuffers(1, &msDepth_);
  }
  while (glGetError() != GL_NO_ERROR) {
  }
  glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_, GL_RGBA8, sw, sh);
  glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaa_, GL_DEPTH_COMPONENT24, sw, sh);
  glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  bool ok = glGetError() == GL_NO_ERROR &&
            glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    log_.Warning("Renderer: the driver refuses a " + std::to_string(msaa_) +
                 "x multisampled framebuffer; drawing without MSAA");
    msaa_ = 0;
    return false;
  }
  if (!msW_) log_.Info("Renderer: " + std::to_string(msaa_) + "x MSAA");
  msW_ = sw;
  msH_ = sh;
  return true;
}

void SdlFrontend::DeleteTargets() {
  for (unsigned* fbo : {&sceneFbo_, &msFbo_})
    if (*fbo) glDeleteFramebuffers(1, fbo);
  for (unsigned* rb : {&sceneColor_, &sceneDepth_, &msColor_, &msDepth_})
    if (*rb) glDeleteRenderbuffers(1, rb);
}

// The UI is painted before the world is drawn: on software GL its picture is brought up to date
// first, in a framebuffer of its own, so that the world and the UI over it are one pass of the
// rasteriser over the window.
void SdlFrontend::Render(const RenderView& view) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  PaintUi(view, w, h);
  const bool laid = hasPicture_ && picture_.Update(*ImGui::GetDrawData(), painter_.Pieces(), ui_);
  float seconds = static_cast<float>(SDL_GetPerformanceCounter() - startCounter_) /
                  SDL_GetPerformanceFrequency();
  int sw = w, sh = h;
  if (SceneTarget(w, h, sw, sh)) {
    if (MultisampleTarget(sw, sh)) {
      glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
      renderer_.Draw(view, sw, sh, seconds);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneFbo_);
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
      renderer_.Draw(view, sw, sh, seconds);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                      sw == w && sh == h ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer_.Draw(view, w, h, seconds);
  }
  glViewport(0, 0, w, h);
  if (laid)
    picture_.Lay(*ImGui::GetDrawData(), ui_);
  else if (ownUi_)
    ui_.Draw(*ImGui::GetDrawData());
  else
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void SdlFrontend::PaintUi(const RenderView& view, int w, int h) {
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
    if (ownUi_) ui_.UploadFontAtlas();
    if (hasPicture_) picture_.Invalidate();
  }
  ImGui::NewFrame();
  float steer = input_.WheelShown();
  float wheel = view.hud.visible && std::fabs(steer) < 0.01f ? view.hud.wheelAngle : steer;
  Rect ring;
  bool focused = input_.Focus().Ring(ring);
  painter_.Paint(ImGui::GetBackgroundDrawList(), view, input_.Ui(), canvas, w, h, wheel,
                 focused ? &ring : nullptr, &input_.Screen());
  ImGui::Render();
}

void SdlFrontend::Present(const RenderView& view) {
  input_.SetShown(view);
  Render(view);
  SDL_GL_SwapWindow(window_);
  // An offscreen window's swap waits for nothing, so a software rasteriser would still be
  // drawing this frame (or several) when the next one starts: wait for it, as a screen's swap
  // does, so that a presented frame is a drawn one and its time is what a player would see.
  if (offscreen_) glFinish();
  CapFrameRate();
  // A knock on the vehicle is felt in the pad (where it has motors).
  float impulse = 0;
  for (auto& i : view.sound.impacts)
    if (i.kind != SoundImpact::Kind::Splash) impulse = std::max(impulse, i.impulse);
  if (impulse > 0) input_.Rumble(std::clamp(impulse / 8000.0f, 0.25f, 1.0f));
  audio_.Frame(view.sound, CoveredByAd(view));
  shown_ = view;
  shown_.sound.shots.clear();
  shown_.sound.impacts.clear();
  hasShown_ = true;
}

void SdlFrontend::CapFrameRate() {
  if (settings_.vsync || settings_.frameCap <= 0) return;
  uint64_t freq = SDL_GetPerformanceFrequency(), now = SDL_GetPerformanceCounter();
  uint64_t period = freq / static_cast<uint64_t>(settings_.frameCap);
  if (nextFrame_ == 0 || now > nextFrame_ + period) nextFrame_ = now;  // a slow frame: start over
  nextFrame_ += period;
  if (nextFrame_ > now) SDL_Delay(static_cast<Uint32>((nextFrame_ - now) * 1000 / freq));
}

// What the player changed while playing stays for the next run: the window's size and place
// (as a window, not fullscreen), fullscreen itself, the controls screen's bindings, and what
// the game's settings panel set last (the mix, the steering sensitivity).
void SdlFrontend::RememberWindow() {
  if (settings_.path.empty()) return;
  FrontendSettings now = settings_;
  now.keys = input_.Settings().keys;
  now.pad = input_.Settings().pad;
  now.sound = input_.Settings().sound;
  now.steeringSensitivity = input_.Settings().steeringSensitivity;
  now.fullscreen = fullscreen_;
  if (!fullscreen_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))) {
    SDL_GetWindowSize(window_, &now.width, &now.height);
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    now.width = std::max(now.width, 320);
    now.height = std::max(now.height, 200);
    now.x = std::max(now.x, 0);
    now.y = std::max(now.y, 0);
  }
  // Against the file itself: a run started with --fullscreen differs from it from the start.
  std::ifstream f(settings_.path, std::ios::binary);
  std::string onDisk((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (SettingsJson(now) != onDisk) SaveSettings(settings_.path, now, log_);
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
