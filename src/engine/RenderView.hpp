// What one frame shows, as plain data: the core builds it from the active scene and the
// ad clients; the front end draws it. Nothing here knows SDL, GL or ImGui.
#pragma once

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.hpp"
#include "engine/SoundView.hpp"

namespace bp {

class ModelLibrary;

// Unit meshes, all centred on the origin: Box a 1 m cube; Sphere 1 m across; Cylinder 1 m across
// and 1 m tall along Y; Capsule 0.5 m across and 1 m tall along Y; Cone 1 m across at its base
// (y -0.5) with its tip at y 0.5; Plane 1 x 1 m in XZ facing +Y; Quad 1 x 1 m in XY facing -Z.
// Plane and Quad are drawn from both sides; planes receive shadows but never cast them.
enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Cone, Quad };

// Shaders the renderer knows; a material's shader name maps onto one of these. Glow is unlit
// and added onto what lies behind it (lamp pools, beams, sparks), drawn with the transparent.
enum class ShaderKind { Lit, Unlit, Transparent, Water, Stripes, Checker, Glow };

struct DrawItem {
  MeshKind mesh = MeshKind::Box;
  Mat4 world;                        // unit mesh to world
  Color color;                       // material main colour
  ShaderKind shader = ShaderKind::Lit;
  bool castsShadow = true;
  int model = -1;                    // a model's mesh (ModelLibrary id) instead, when >= 0
  int texture = -1;                  // the material's texture (ModelLibrary id), or -1
  float tiling = 1;                  // its repeats per metre on primitives
  bool inside = false;               // drawn only while the camera is within its bounds
  int vehicle = 0;                   // the vehicle it is part of (1, 2, ... in the view), or 0
};

struct LightItem {
  enum class Kind { Directional, Point, Spot } kind = Kind::Directional;
  Vec3 position;
  Vec3 direction{0, -1, 0};          // where the light shines (directional and spot)
  Color color;
  float intensity = 1;
  float range = 10;                  // metres (point and spot)
  float spotAngle = 45;              // full cone angle in degrees (spot)
  bool shadows = false;              // the sun casts the shadow map
  float twin = 0;                    // a pair of lamps this far apart across its direction
  int vehicle = 0;                   // the vehicle whose lamp it is, as DrawItem::vehicle
};

struct CameraItem {
  Vec3 position;
  Quat rotation;                     // looks along its forward (+Z) axis
  float fovY = 60;                   // degrees
  float nearZ = 0.3f, farZ = 1000;
  bool orthographic = false;
  float orthoSize = 10;              // half height in metres when orthographic
};

// UI on a 1280 x 720 reference canvas, origin top left, y down; the front end scales it.
struct UIItem {
  enum class Kind { Panel, Image, Text, Button, Slider, Toggle } kind = Kind::Panel;
  uint64_t handle = 0;               // object handle, sent back with clicks and drags
  float x = 0, y = 0, w = 0, h = 0;  // rectangle on the reference canvas
  Color color;
  std::string text;                  // label, button caption, image name
  float fontSize = 24;
  int align = 1;                     // 0 left, 1 centre, 2 right
  bool interactable = true;
  float value = 0, minValue = 0, maxValue = 1;  // slider
  bool on = false;                   // toggle
};

// The on-screen driving controls of the active vehicle.
struct DrivingHud {
  bool visible = false;
  int scheme = 2;                    // 2 steering wheel and pedals, 0 left/right buttons
  float wheelAngle = 0;              // degrees, the wheel as the player holds it
  float speedKmh = 0;
  bool reverse = false;
};

// What the ad networks have on screen; drawn above everything and plainly marked as test ads.
struct AdItem {
  enum class Kind { Banner, Interstitial, RewardedVideo } kind = Kind::Banner;
  int corner = 0;                    // banners: 0 top left, 1 top right, 2 bottom left, 3 bottom right
  float w = 320, h = 50;             // banner size in reference pixels
  std::string text;
  bool closable = false;             // the close control has appeared
  float secondsLeft = 0;             // rewarded video countdown
  // The house network's card, drawn in the game's style and marked as the game's own.
  bool house = false;
  int cardKind = 0;                  // 0 tip, 1 shop vehicle (with price), 2 mode to try
  std::string title, price;          // text holds the card's sentence
};

// The UI canvas in reference pixels for a framebuffer: 1280 x 720 on a 16:9 window, as high
// and wider on a wider one, as wide and taller on a taller one, so that the UI anchors to the
// window's own edges and never sits in a 16:9 band.
inline void CanvasFor(int pixelWidth, int pixelHeight, float& width, float& height) {
  float scale = std::max(std::min(pixelWidth / 1280.0f, pixelHeight / 720.0f), 1e-3f);
  width = std::max(pixelWidth / scale, 1280.0f);
  height = std::max(pixelHeight / scale, 720.0f);
}

struct RenderView {
  float canvasW = 1280, canvasH = 720;  // the UI canvas the items are laid out on
  Color sky{0.5f, 0.7f, 0.95f, 1};
  Color ambient{0.35f, 0.35f, 0.4f, 1};
  bool hasCamera = false;
  CameraItem camera;
  std::vector<LightItem> lights;
  std::vector<DrawItem> draws;
  std::vector<UIItem> ui;
  DrivingHud hud;
  std::vector<AdItem> ads;
  float fogDensity = 0;              // exponential fog towards the sky's horizon colour; 0 none
  SoundView sound;                   // what is heard, from the camera shown
  float steeringSensitivity = 1;     // the player's, which the window's controls apply
  ModelLibrary* models = nullptr;    // the meshes and textures the draws name
};

// What the player did since the last frame, as the front end saw it.
struct FrameInput {
  struct UIEvent {
    enum class Kind { Click, SetValue } kind = Kind::Click;
    uint64_t handle = 0;
    float value = 0;                 // slider value or toggle state
  };
  std::vector<UIEvent> ui;            // from the pointer, or Return / Space / gamepad A on the
                                     // control with the keyboard focus
  std::vector<int> keysReleased;     // Key codes (Keys.hpp) released this frame; the gamepad's
                                     // A arrives as KeyReturn, B and Start as KeyEscape (not
                                     // when they, or Esc, closed a full-screen ad)
  float throttle = 0;                // -1..1, negative reverses
  float steer = 0;                   // -1 left .. 1 right
  float brake = 0;                   // 0..1
  bool horn = false;                 // the horn key or gamepad button is held
  std::vector<std::string> buttons;  // handlers of on-screen buttons a key worked ("camerabtn"):
                                     // the first pressable button bound to one is clicked
  bool closeAd = false;              // the close control of an ad on screen was pressed
  bool focusLost = false;
  bool quit = false;
};

}  // namespace bp
