// The window side of the game as the core sees it: one call gathers what the player did, one
// draws a frame. The SDL/OpenGL implementation lives in frontend/; nothing here needs it.
//
//   Settings ... FrontendSettings
//   Frame ...... Poll, Present
//   Other ...... SaveScreenshot, WantsQuit, DrawableSize
//   Factory .... CreateSdlFrontend
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.hpp"
#include "engine/Controls.hpp"
#include "engine/RenderView.hpp"

namespace bp {

class Log;

struct FrontendSettings {
  int width = 1280, height = 720;  // window size in screen coordinates
  int x = -1, y = -1;              // window position on the desktop; -1: centred
  bool fullscreen = false;         // desktop fullscreen; F11 toggles it at run time
  bool vsync = true;               // wait for the display's refresh in Present
  int frameCap = 60;               // frames a second at most when vsync is off; 0 no cap
  std::string title = "Bus Parking";
  float uiScale = 1;              // text size multiplier for UI labels (0.75 .. 1.5)
  float steeringSensitivity = 1;  // keyboard/gamepad/wheel steer multiplier (0.2 .. 3)
  int shadowMapSize = -1;         // sun shadow map edge in texels; 0 no shadows; -1 picks:
                                  // 2048, or none on software GL, where they halve the frame rate
  int msaa = -1;                  // samples a pixel of the 3D world (smooth edges); 0 off; -1
                                  // picks: 4, or none on software GL (see PickMsaaSamples)
  float renderScale = 1;          // 3D resolution / window resolution (0.5..1), for slow
                                  // machines; the UI is always drawn at full size
  ControlBindings keys = DefaultKeys();  // every action's keys; unknown names are reported
  ControlBindings pad = DefaultPad();    // every action's gamepad buttons and axes
  std::string ads = "house";      // "house": the game's own cards; "test": the offline test ads
  SoundLevels sound;              // the player's mix, each 0..1; the settings panel sets it too
  std::string assetsDir;          // where sounds/ is; not a setting of the file
  std::string path;               // the settings file (its folder may hold gamecontrollerdb.txt);
                                  // empty: nothing is saved
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  virtual void Poll(FrameInput& input) = 0;  // frame start: overwrite with what the player did
  virtual void Present(const RenderView& view) = 0;  // frame end: draw, start sounds, swap
  virtual bool SaveScreenshot(const std::string& pngPath) = 0;   // last presented frame as a PNG
  virtual bool WantsQuit() const = 0;                            // the window was closed
  virtual void DrawableSize(int& width, int& height) const = 0;  // framebuffer size in pixels
};

// Opens the window, GL context and sound device; null (and an error line) if no window opens.
std::unique_ptr<Frontend> CreateSdlFrontend(const FrontendSettings& settings, Log& log);

}  // namespace bp
