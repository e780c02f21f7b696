// A hand-built frame for trying the window side alone: a parking lot with a bus, a finish
// zone, parked cars, buildings, UI, driving controls and test ads.
//
//   frontend_demo                                   play it (arrows/WASD, mouse on the HUD)
//   frontend_demo --screenshot out.png --frames N   draw N frames, save the last, quit
//   frontend_demo --bench N                         time N frames, print median and p95
//   frontend_demo --selftest                        feed clicks, keys and a virtual gamepad,
//                                                   check the FrameInput
// Options: --night, --no-headlights, --scheme 0|2, --ad banner|interstitial|rewarded|mrec,
//          --help-overlay, --menu (no driving controls), --dialog (a modal dialogue on top),
//          --size WxH, --shadow N, --scale S (3D resolution), --vsync
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Frontend.hpp"
#include "engine/Keys.hpp"
#include "engine/Log.hpp"
#include "engine/Settings.hpp"
#include "frontend/UiLayout.hpp"
#include "frontend/UiPainter.hpp"
#include "frontend/UiPicture.hpp"
#include "frontend/UiRenderer.hpp"

namespace bp {
namespace {

struct Options {
  std::string screenshot;
  int frames = 30;
  int bench = 0;
  bool selftest = false, night = false, help = false, vsync = false, headlights = true;
  bool menu = false, dialog = false;
  int scheme = 2;
  std::string ad = "banner";
  int width = 1280, height = 720, shadow = 2048;
  float scale = 1;
};

struct DemoState {
  Vec3 busPos{0, 0, -6};
  float busYaw = 0;  // degrees
  float speed = 0;   // m/s
  float wheelSteer = 0;
  float volume = 0.8f;
  float steeringSensitivity = 1;  // as the game's settings panel would set it
  bool lights = true, paused = false;
  int clicks = 0;
  float adSeconds = 5;
};

constexpr uint64_t kPauseButton = 11, kRestartButton = 12, kMenuButton = 13, kLockedButton = 14,
                   kVolumeSlider = 21, kLightsToggle = 22, kYesButton = 31, kNoButton = 32;

Mat4 Place(Vec3 pos, Vec3 eulerDegrees, Vec3 scale) {
  return Mat4::TRS(pos, Quat::Euler(eulerDegrees), scale);
}

void Add(RenderView& v, MeshKind mesh, const Mat4& world, Color color,
         ShaderKind shader = ShaderKind::Lit, bool shadow = true) {
  v.draws.push_back({mesh, world, color, shader, shadow});
}

// A part of a vehicle: local position/scale under the vehicle's transform.
void Part(RenderView& v, const Mat4& body, MeshKind mesh, Vec3 pos, Vec3 euler, Vec3 scale, Color c,
          ShaderKind shader = ShaderKind::Lit) {
  Add(v, mesh, body * Place(pos, euler, scale), c, shader);
}

void AddBus(RenderView& v, const DemoState& s) {
  Mat4 body = Place(s.busPos, {0, s.busYaw, 0}, {1, 1, 1});
  const Color yellow{0.98f, 0.74f, 0.12f, 1}, glass{0.12f, 0.2f, 0.3f, 1},
      dark{0.1f, 0.1f, 0.11f, 1};
  Part(v, body, MeshKind::Box, {0, 1.55f, 0}, {}, {2.5f, 2.3f, 11.5f}, yellow);     // body
  Part(v, body, MeshKind::Box, {0, 2.15f, 0.1f}, {}, {2.54f, 0.9f, 10.6f}, glass);  // window band
  Part(v, body, MeshKind::Box, {0, 2.15f, 5.72f}, {}, {2.3f, 1.0f, 0.1f}, glass);   // windscreen
  Part(v, body, MeshKind::Box, {0, 2.75f, -0.3f}, {}, {1.7f, 0.14f, 9.5f},
       {0.92f, 0.92f, 0.9f, 1});  // roof panel
  Part(v, body, MeshKind::Box, {0, 2.9f, 1.5f}, {}, {1.2f, 0.3f, 2.0f},
       {0.6f, 0.62f, 0.66f, 1});                                                   // air unit
  Part(v, body, MeshKind::Box, {0, 0.55f, 5.8f}, {}, {2.55f, 0.3f, 0.25f}, dark);  // bumpers
  Part(v, body, MeshKind::Box, {0, 0.55f, -5.8f}, {}, {2.55f, 0.3f, 0.25f}, dark);
  Part(v, body, MeshKind::Box, {0, 1.1f, 0}, {}, {2.56f, 0.12f, 11.4f},
       {0.15f, 0.25f, 0.6f, 1});  // stripe
  Part(v, body, MeshKind::Box, {-0.2f, 1.5f, 5.76f}, {}, {1.2f, 0.35f, 0.05f},
       {0.1f, 0.1f, 0.1f, 1});  // sign
  for (float x : {-0.9f, 0.9f}) {
    Part(v, body, MeshKind::Sphere, {x, 0.95f, 5.78f}, {}, {0.32f, 0.32f, 0.12f},
         {1, 0.97f, 0.8f, 1},
         ShaderKind::Unlit);  // headlights
    Part(v, body, MeshKind::Box, {x, 0.95f, -5.77f}, {}, {0.35f, 0.2f, 0.05f},
         {0.9f, 0.1f, 0.1f, 1},
         ShaderKind::Unlit);  // tail lights
  }
  for (float z : {3.8f, -3.4f})
    for (float x : {-1.12f, 1.12f}) {
      Part(v, body, MeshKind::Cylinder, {x, 0.5f, z},
           {0, s.wheelSteer * (z > 0 ? 30.0f : 0.0f), 90}, {1.0f, 0.34f, 1.0f}, dark);  // tyre
      Part(v, body, MeshKind::Cylinder, {x * 1.02f, 0.5f, z}, {0, 0, 90}, {0.55f, 0.32f, 0.55f},
           {0.75f, 0.75f, 0.78f, 1});  // hub
    }
  if (s.lights) {
    for (float x : {-0.9f, 0.9f}) {
      LightItem spot;
      spot.kind = LightItem::Kind::Spot;
      spot.position = body.TransformPoint({x, 0.95f, 5.9f});
      spot.direction = Normalize(Quat::Euler({8, s.busYaw, 0}).Forward());
      spot.color = {1, 0.95f, 0.8f, 1};
      spot.intensity = 2.2f;
      spot.range = 30;
      spot.spotAngle = 50;
      v.lights.push_back(spot);
    }
  }
}

void AddCar(RenderView& v, Vec3 pos, float yaw, Color paint) {
  Mat4 body = Place(pos, {0, yaw, 0}, {1, 1, 1});
  Part(v, body, MeshKind::Box, {0, 0.6f, 0}, {}, {1.8f, 0.7f, 4.3f}, paint);
  Part(v, body, MeshKind::Box, {0, 1.18f, -0.2f}, {}, {1.6f, 0.5f, 2.3f}, {0.15f, 0.2f, 0.26f, 1});
  for (float z : {1.35f, -1.35f})
    for (float x : {-0.85f, 0.85f})
      Part(v, body, MeshKind::Cylinder, {x, 0.33f, z}, {0, 0, 90}, {0.66f, 0.24f, 0.66f},
           {0.08f, 0.08f, 0.09f, 1});
}

void AddScene(RenderView& v, const DemoState& s, const Options& o, float t) {
  v.sky = o.night ? Color{0.05f, 0.07f, 0.16f, 1} : Color{0.42f, 0.64f, 0.92f, 1};
  v.ambient = o.night ? Color{0.12f, 0.13f, 0.2f, 1} : Color{0.42f, 0.44f, 0.5f, 1};
  v.fogDensity = 0.004f;
  LightItem sun;
  sun.kind = LightItem::Kind::Directional;
  sun.direction = Normalize(Vec3{0.5f, -1.0f, 0.45f});
  sun.color = o.night ? Color{0.35f, 0.4f, 0.6f, 1} : Color{1, 0.95f, 0.85f, 1};
  sun.intensity = o.night ? 0.25f : 1.0f;
  sun.shadows = true;
  v.lights.push_back(sun);

  // Ground: grass all round, an asphalt lot, a pond.
  Add(v, MeshKind::Plane, Place({0, -0.02f, 0}, {}, {600, 1, 600}), {0.33f, 0.55f, 0.25f, 1});
  Add(v, MeshKind::Plane, Place({0, 0, 8}, {}, {44, 1, 60}), {0.3f, 0.31f, 0.33f, 1});
  Add(v, MeshKind::Plane, Place({-34, 0.01f, 20}, {}, {18, 1, 26}), {0.15f, 0.42f, 0.62f, 1},
      ShaderKind::Water);

  // Parking bays: white lines, parked cars on both sides, a striped finish bay.
  const Color paints[] = {{0.75f, 0.1f, 0.1f, 1}, {0.15f, 0.35f, 0.75f, 1},
                          {0.9f, 0.9f, 0.92f, 1}, {0.2f, 0.6f, 0.3f, 1},
                          {0.1f, 0.1f, 0.12f, 1}, {0.85f, 0.55f, 0.1f, 1}};
  for (int i = 0; i < 12; ++i) {
    float z = -10 + i * 4.0f;
    for (float side : {-1.0f, 1.0f}) {
      Add(v, MeshKind::Box, Place({side * 14, 0.01f, z - 2}, {}, {8, 0.02f, 0.15f}),
          {0.95f, 0.95f, 0.95f, 1}, ShaderKind::Unlit, false);
      bool finish = side < 0 && i == 6;
      if (finish) continue;
      if ((i * 7 + static_cast<int>(side + 1)) % 5 != 0)
        AddCar(v, {side * 14, 0, z}, side > 0 ? 90.0f : -90.0f,
               paints[(i + static_cast<int>(side * 3 + 3)) % 6]);
    }
  }
  Vec3 zone{-14, 0, 14};
  Add(v, MeshKind::Box, Place(zone + Vec3{0, 0.02f, 0}, {}, {7.6f, 0.03f, 3.7f}),
      {0.15f, 0.85f, 0.3f, 1}, ShaderKind::Stripes, false);
  float pulse = 0.18f + 0.06f * std::sin(t * 3);
  Add(v, MeshKind::Box, Place(zone + Vec3{0, 1.5f, 0}, {}, {7.6f, 3, 3.7f}),
      {0.2f, 1, 0.35f, pulse}, ShaderKind::Transparent, false);

  // Cones along the lane and bollards at the entrance.
  for (int i = 0; i < 10; ++i) {
    Vec3 p{i % 2 ? 5.5f : -5.5f, 0.35f, 2.0f + i * 3.5f};
    Add(v, MeshKind::Cone, Place(p, {}, {0.5f, 0.7f, 0.5f}), {1, 0.45f, 0.05f, 1});
    Add(v, MeshKind::Cylinder, Place(p + Vec3{0, -0.05f, 0}, {}, {0.36f, 0.1f, 0.36f}),
        {0.95f, 0.95f, 0.95f, 1});
    Add(v, MeshKind::Box, Place({p.x, 0.03f, p.z}, {}, {0.62f, 0.06f, 0.62f}),
        {0.12f, 0.12f, 0.12f, 1});
  }
  for (int i = 0; i < 6; ++i)
    Add(v, MeshKind::Capsule, Place({-9.0f + i * 3.6f, 0.5f, -16}, {}, {1, 1, 1}),
        {0.85f, 0.8f, 0.2f, 1});

  // Buildings behind the lot, their windows a checker pattern.
  const Color walls[] = {{0.82f, 0.76f, 0.66f, 1},
                         {0.62f, 0.66f, 0.72f, 1},
                         {0.75f, 0.52f, 0.42f, 1},
                         {0.9f, 0.88f, 0.82f, 1}};
  for (int i = 0; i < 8; ++i) {
    float h = 8 + (i * 37 % 5) * 4.0f, w = 10 + (i * 13 % 3) * 3.0f;
    Vec3 p{-42 + i * 12.5f, h * 0.5f, 58};
    Add(v, MeshKind::Box, Place(p, {}, {w, h, 9}), walls[i % 4]);
    Add(v, MeshKind::Box, Place(p + Vec3{0, 0.5f, -4.55f}, {}, {w - 2, h - 3, 0.1f}),
        {0.25f, 0.35f, 0.5f, 1}, ShaderKind::Checker, false);
    Add(v, MeshKind::Box, Place(p + Vec3{0, h * 0.5f + 0.3f, 0}, {}, {w + 0.4f, 0.6f, 9.4f}),
        {0.35f, 0.33f, 0.32f, 1});
  }
  // Trees on the grass.
  for (int i = 0; i < 14; ++i) {
    float side = i % 2 ? 1.0f : -1.0f;
    Vec3 p{side * (27 + (i * 5 % 4)), 0, -14 + i * 4.5f};
    Add(v, MeshKind::Cylinder, Place(p + Vec3{0, 1.2f, 0}, {}, {0.4f, 2.4f, 0.4f}),
        {0.4f, 0.27f, 0.15f, 1});
    Add(v, MeshKind::Sphere, Place(p + Vec3{0, 3.4f, 0}, {}, {3, 2.8f, 3}),
        {0.18f + 0.04f * (i % 3), 0.45f, 0.18f, 1});
  }
  // Lamp posts; at night each lights the lot.
  for (int i = 0; i < 4; ++i) {
    Vec3 p{i % 2 ? 9.0f : -9.0f, 0, -4 + i * 12.0f};
    Add(v, MeshKind::Cylinder, Place(p + Vec3{0, 3, 0}, {}, {0.18f, 6, 0.18f}),
        {0.3f, 0.3f, 0.32f, 1});
    Add(v, MeshKind::Sphere, Place(p + Vec3{0, 6.1f, 0}, {}, {0.6f, 0.4f, 0.6f}),
        {1, 0.92f, 0.7f, 1}, ShaderKind::Unlit);
    if (o.night) {
      LightItem lamp;
      lamp.kind = LightItem::Kind::Point;
      lamp.position = p + Vec3{0, 5.8f, 0};
      lamp.color = {1, 0.85f, 0.6f, 1};
      lamp.intensity = 1.6f;
      lamp.range = 16;
      v.lights.push_back(lamp);
    }
  }
  // A road sign quad, seen from both sides.
  Add(v, MeshKind::Quad, Place({-6.5f, 2.3f, 30}, {0, 20, 0}, {1.6f, 1.0f, 1}),
      {0.1f, 0.35f, 0.8f, 1});
  Add(v, MeshKind::Cylinder, Place({-6.5f, 0.9f, 30}, {}, {0.08f, 1.8f, 0.08f}),
      {0.6f, 0.6f, 0.62f, 1});

  AddBus(v, s);
  // Follow camera: behind the bus, a little to the side, looking over it.
  Quat heading = Quat::Euler({0, s.busYaw, 0});
  Vec3 target = s.busPos + heading.Rotate({0, 1.5f, 6});
  Vec3 eye = s.busPos + heading.Rotate({-5, 8.5f, -17});
  Vec3 d = Normalize(target - eye);
  v.hasCamera = true;
  v.camera.position = eye;
  v.camera.rotation =
      Quat::Euler({-std::asin(d.y) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
  v.camera.fovY = 55;
  v.camera.farZ = 500;
}

UIItem Ui(UIItem::Kind kind, uint64_t handle, Rect r, Color c, std::string text = "",
          float font = 24) {
  UIItem u;
  u.kind = kind;
  u.handle = handle;
  u.x = r.x;
  u.y = r.y;
  u.w = r.w;
  u.h = r.h;
  u.color = c;
  u.text = std::move(text);
  u.fontSize = font;
  return u;
}

void AddUi(RenderView& v, const DemoState& s, const Options& o, float t) {
  using K = UIItem::Kind;
  // Level bar across the top between the banners.
  v.ui.push_back(Ui(K::Panel, 1, {340, 10, 600, 64}, {0.06f, 0.08f, 0.14f, 0.72f}));
  v.ui.push_back(Ui(K::Text, 2, {360, 10, 220, 64}, {1, 1, 1, 1}, "LEVEL 3", 30));
  v.ui.back().align = 0;
  char timer[32];
  int left = std::max(0, 90 - static_cast<int>(t));
  std::snprintf(timer, sizeof timer, "%d:%02d", left / 60, left % 60);
  v.ui.push_back(Ui(K::Text, 3, {560, 10, 160, 64}, {1, 0.85f, 0.2f, 1}, timer, 34));
  v.ui.push_back(Ui(K::Image, 4, {740, 22, 40, 40}, {1, 0.8f, 0.1f, 1}, "coin"));
  v.ui.push_back(Ui(K::Text, 5, {790, 10, 80, 64}, {1, 1, 1, 1}, "1 250", 26));
  v.ui.back().align = 0;
  v.ui.push_back(Ui(K::Button, kPauseButton, {872, 18, 56, 48}, {0.95f, 0.6f, 0.1f, 1},
                    s.paused ? ">" : "II", 26));

  // Settings panel on the right.
  v.ui.push_back(Ui(K::Panel, 6, {990, 90, 270, 300}, {0.08f, 0.1f, 0.16f, 0.8f}));
  v.ui.push_back(Ui(K::Text, 7, {1000, 98, 250, 40}, {1, 1, 1, 1}, "SETTINGS", 28));
  v.ui.push_back(Ui(K::Text, 8, {1010, 140, 230, 30}, {0.8f, 0.85f, 0.95f, 1}, "Sound", 20));
  v.ui.back().align = 0;
  UIItem slider = Ui(K::Slider, kVolumeSlider, {1010, 170, 230, 34}, {0.2f, 0.75f, 1, 1});
  slider.value = s.volume;
  v.ui.push_back(slider);
  UIItem toggle =
      Ui(K::Toggle, kLightsToggle, {1010, 214, 230, 40}, {0.25f, 0.8f, 0.35f, 1}, "Headlights", 22);
  toggle.on = s.lights;
  v.ui.push_back(toggle);
  v.ui.push_back(
      Ui(K::Button, kRestartButton, {1010, 266, 110, 52}, {0.2f, 0.65f, 0.3f, 1}, "RETRY", 22));
  v.ui.push_back(
      Ui(K::Button, kMenuButton, {1130, 266, 110, 52}, {0.9f, 0.9f, 0.9f, 1}, "MENU", 22));
  UIItem locked = Ui(K::Button, kLockedButton, {1010, 326, 230, 52}, {0.85f, 0.25f, 0.25f, 1},
                     "NEXT LEVEL", 22);
  locked.interactable = false;
  v.ui.push_back(locked);

  if (o.dialog) {
    // A question over everything: its backdrop covers the whole canvas.
    v.ui.push_back(Ui(K::Panel, 30, {0, 0, 1280, 720}, {0, 0, 0, 0.6f}));
    v.ui.push_back(
        Ui(K::Panel, 33, {400, 250, 480, 200}, {0.1f, 0.12f, 0.2f, 0.95f}, "Quit the level?", 28));
    v.ui.push_back(
        Ui(K::Button, kYesButton, {440, 360, 180, 60}, {0.2f, 0.65f, 0.3f, 1}, "YES", 24));
    v.ui.push_back(
        Ui(K::Button, kNoButton, {660, 360, 180, 60}, {0.85f, 0.25f, 0.25f, 1}, "NO", 24));
  }

  v.hud.visible = !o.menu;
  v.hud.scheme = o.scheme;
  v.hud.speedKmh = std::fabs(s.speed) * 3.6f;
  v.hud.reverse = s.speed < -0.1f;
  v.hud.wheelAngle = s.wheelSteer * hud::kWheelMaxDegrees;

  AdItem banner;
  banner.corner = 0;
  banner.text = "Play more bus games!";
  v.ads.push_back(banner);
  banner.corner = 1;
  banner.text = "Test banner, top right";
  v.ads.push_back(banner);
  if (o.ad == "interstitial" || o.ad == "rewarded") {
    AdItem full;
    full.kind = o.ad == "rewarded" ? AdItem::Kind::RewardedVideo : AdItem::Kind::Interstitial;
    full.secondsLeft = std::max(0.0f, s.adSeconds);
    full.closable = o.ad == "interstitial" || s.adSeconds <= 0;
    v.ads.push_back(full);
  } else if (o.ad == "mrec") {
    AdItem mrec;
    mrec.corner = 2;
    mrec.w = 300;
    mrec.h = 250;
    mrec.text = "Medium rectangle";
    v.ads.push_back(mrec);
  }
}

RenderView BuildView(const DemoState& s, const Options& o, float t) {
  RenderView v;
  AddScene(v, s, o, t);
  AddUi(v, s, o, t);
  v.sound.volume = s.volume;
  v.steeringSensitivity = s.steeringSensitivity;
  DrivenVehicle& car = v.sound.vehicle;
  car.present = true;
  car.position = s.busPos;
  car.rotation = Quat::Euler({0, s.busYaw, 0});
  car.speedKmh = s.speed * 3.6f;
  car.reverse = s.speed < -0.1f;
  return v;
}

// A toy bicycle model so the demo can be driven.
void Drive(DemoState& s, const FrameInput& in, float dt) {
  if (s.paused) return;
  float accel = in.throttle * 4.0f - s.speed * 0.3f;
  if (in.brake > 0) accel = -std::copysign(std::min(std::fabs(s.speed) / dt, 8.0f), s.speed);
  s.speed = std::clamp(s.speed + accel * dt, -4.0f, 14.0f);
  s.wheelSteer = in.steer;
  s.busYaw += s.speed * std::tan(in.steer * 35 * kDegToRad) / 7.2f * kRadToDeg * dt;
  s.busPos += Quat::Euler({0, s.busYaw, 0}).Forward() * (s.speed * dt);
}

void Apply(DemoState& s, RenderView& view, const FrameInput& in, Log& log) {
  for (const FrameInput::UIEvent& e : in.ui) {
    if (e.kind == FrameInput::UIEvent::Kind::Click) {
      ++s.clicks;
      view.sound.shots.push_back({"click", 1});
      if (e.handle == kPauseButton) s.paused = !s.paused;
      if (e.handle == kRestartButton) s = DemoState{};
      log.Info("demo: click " + std::to_string(e.handle));
    } else if (e.handle == kVolumeSlider) {
      s.volume = e.value;
    } else if (e.handle == kLightsToggle) {
      s.lights = e.value > 0.5f;
      view.sound.shots.push_back({"coin", 1});
    }
  }
}

// Pushes mouse events at canvas points and checks what Poll makes of them.
// Software GL draws a frame's fills ahead of its glyphs; no pixel may change for it, so a fill
// moves ahead of text only where the two do not overlap.
int CheckUiLayers() {
  const ImVec2 white(0.5f, 0.5f), glyph(0.1f, 0.2f);
  struct Quad {
    float x0, y0, x1, y1;
    bool text;
  };
  struct Case {
    const char* what;
    std::vector<Quad> quads;
    std::vector<std::vector<int>> layers;  // quads of each layer: its fills, then its text
  };
  const Case cases[] = {
      {"labels on their buttons: one layer, the fills first",
       {{0, 0, 100, 40, false},
        {10, 10, 90, 30, true},
        {200, 0, 300, 40, false},
        {210, 10, 290, 30, true}},
       {{0, 2, 1, 3}}},
      {"a panel over a label waits for it",
       {{0, 0, 100, 40, false},
        {10, 10, 90, 30, true},
        {50, 20, 400, 300, false},
        {60, 30, 200, 60, true}},
       {{0, 1}, {2, 3}}},
      {"a fill a pixel beside a label still waits for it",
       {{10, 10, 90, 30, true}, {90.5f, 10, 120, 30, false}},
       {{0}, {1}}},
      {"fills alone keep their order", {{0, 0, 50, 50, false}, {20, 20, 80, 80, false}}, {{0, 1}}},
  };
  int failures = 0;
  for (const Case& c : cases) {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
    for (const Quad& q : c.quads) {
      auto base = static_cast<ImDrawIdx>(vertices.size());
      for (ImVec2 p :
           {ImVec2(q.x0, q.y0), ImVec2(q.x1, q.y0), ImVec2(q.x1, q.y1), ImVec2(q.x0, q.y1)})
        vertices.push_back({p, q.text ? glyph : white, 0xFFFFFFFF});
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<ImDrawIdx>(base + k));
    }
    std::vector<ImDrawIdx> out;
    std::vector<UiRenderer::Layer> layers;
    UiRenderer::SplitFillsFromText(vertices.data(), indices.data(),
                                   static_cast<unsigned>(indices.size()), white, out, layers);
    // Each layer as the quads it draws, fills then text (a quad is its 6 indices in a row).
    std::vector<std::vector<int>> got;
    for (const UiRenderer::Layer& l : layers) {
      got.emplace_back();
      for (unsigned i = l.fillsBegin; i < l.fillsBegin + l.fillsCount; i += 6)
        got.back().push_back(out[i] / 4);
      for (unsigned i = l.textBegin; i < l.textBegin + l.textCount; i += 6)
        got.back().push_back(out[i] / 4);
    }
    bool ok = got == c.layers && out.size() == indices.size();
    std::printf("%s: UI layers: %s\n", ok ? "ok" : "FAILED", c.what);
    if (!ok) ++failures;
  }
  return failures;
}

// A draw list for a w x h display, clipped to it, drawing with ImGui's font atlas.
void StartList(ImDrawList& list, int w, int h) {
  list._ResetForNewFrame();
  list.PushClipRect(ImVec2(0, 0), ImVec2(w, h));
  list.PushTextureID(ImGui::GetIO().Fonts->TexID);
}

// A frame of that one list.
ImDrawData FrameOf(ImDrawList** lists, int w, int h) {
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  data.DisplaySize = ImVec2(w, h);
  data.FramebufferScale = ImVec2(1, 1);
  return data;
}

// FillRoundedRect draws the pixels ImGui's AddRectFilled does, over a background, through the
// software GL path's own UI draw (needs the window's GL and ImGui contexts).
int CheckRoundedFills(Log& log) {
  const int w = 160, h = 120;
  UiRenderer ui;
  if (!ui.Init(log)) {
    std::printf("FAILED: UI fills: the UI programs do not build\n");
    return 1;
  }
  GLuint fbo = 0, color = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  auto draw = [&](const std::function<void(ImDrawList&)>& paint) {
    ImDrawList list(ImGui::GetDrawListSharedData());
    StartList(list, w, h);
    paint(list);
    ImDrawList* lists[] = {&list};
    ImDrawData data = FrameOf(lists, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glClearColor(0.2f, 0.6f, 0.3f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ui.Draw(data);
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  struct Case {
    const char* what;
    ImVec2 a, b;
    float round;
    int corners;
    ImU32 color;
  };
  const Case cases[] = {
      {"an opaque button",
       {10, 10},
       {150, 66},
       12,
       ImDrawFlags_RoundCornersAll,
       IM_COL32(40, 110, 220, 255)},
      {"a translucent pedal", {20, 8}, {140, 112}, 14, 0, IM_COL32(48, 50, 56, 215)},
      {"a shadow strip below",
       {10, 50},
       {150, 66},
       12,
       ImDrawFlags_RoundCornersBottom,
       IM_COL32(0, 0, 0, 70)},
      {"an upper half",
       {10, 10},
       {150, 38},
       12.6f,
       ImDrawFlags_RoundCornersTop,
       IM_COL32(255, 255, 255, 30)},
      {"a pill", {10, 30}, {150, 70}, 20, 0, IM_COL32(255, 204, 0, 255)},
      {"a small rounding", {10, 10}, {50, 40}, 2.5f, 0, IM_COL32(200, 30, 30, 180)},
      {"off whole pixels", {10.4f, 10.2f}, {149.6f, 66.5f}, 12, 0, IM_COL32(250, 250, 250, 200)},
  };
  int failures = 0;
  for (const Case& c : cases) {
    auto want =
        draw([&](ImDrawList& l) { l.AddRectFilled(c.a, c.b, c.color, c.round, c.corners); });
    auto got =
        draw([&](ImDrawList& l) { FillRoundedRect(l, c.a, c.b, c.color, c.round, c.corners); });
    int worst = 0;
    for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(want[i] - got[i]));
    bool ok = worst <= 1;
    std::printf("%s: UI fills: %s draws ImGui's pixels (worst %d)\n", ok ? "ok" : "FAILED", c.what,
                worst);
    if (!ok) ++failures;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &color);
  ui.Shutdown();
  return failures;
}

// The software path keeps the UI as a picture and draws it again only where widgets changed:
// frame after frame, the picture laid over a background must read back as the frame's widgets
// drawn straight over it (within 8-bit rounding), whatever changed since the last frame.
int CheckUiPicture(Log& log) {
  const int w = 480, h = 270;
  UiRenderer ui;
  UiPicture picture;
  if (!ui.Init(log) || !picture.Init(log)) {
    std::printf("FAILED: UI picture: the programs do not build\n");
    return 1;
  }
  ui.UploadFontAtlas();
  // A frame's widgets: a translucent panel, a label on it, an opaque button with its text, a
  // slider's knob at `knob`, a line of text that says `text`, a bar on half pixels; `dim`: a
  // full-screen ad's dimming over them all, which the picture leaves to the direct draw. A clock
  // ticking every frame is drawn over the picture; stopped, it settles into it.
  struct Frame {
    const char* what;
    float knob;
    const char* text;
    bool label;
    ImU32 button;
    bool dim = false;
    int times = 1;  // frames in a row like this one, the clock ticking if `ticks`
    bool ticks = false;
    ImU32 panel = IM_COL32(16, 20, 30, 200);
  };
  auto paint = [&](ImDrawList& list, const Frame& f, const char* clock,
                   std::vector<UiPainter::PieceEnd>& pieces) {
    ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
    auto end = [&] { pieces.push_back({list.IdxBuffer.Size, list.VtxBuffer.Size}); };
    list.AddRectFilled(ImVec2(10, 10), ImVec2(200, 120), f.panel, 14);
    list.AddRect(ImVec2(10, 10), ImVec2(200, 120), IM_COL32(255, 255, 255, 28), 14, 0, 1.5f);
    end();
    if (f.label) {
      list.AddText(font, 18, ImVec2(24, 20), IM_COL32(255, 204, 0, 255), "MORE FROM US");
      end();
    }
    FillRoundedRect(list, ImVec2(30, 60), ImVec2(180, 100), f.button, 12);
    list.AddText(font, 18, ImVec2(60, 70), IM_COL32(255, 255, 255, 255), "PLAY");
    end();
    list.AddCircleFilled(ImVec2(f.knob, 160), 14, IM_COL32(250, 250, 250, 230), 24);
    list.AddCircle(ImVec2(f.knob, 160), 14, IM_COL32(40, 110, 220, 255), 24, 2);
    end();
    list.AddText(font, 22, ImVec2(210, 20), IM_COL32(255, 255, 255, 255), clock);
    end();
    // Edges through pixel centres, where the rasteriser's fill rule decides (glyph quads of
    // scaled fonts end on half pixels): the picture must decide them as the window does.
    list.AddRectFilled(ImVec2(220, 60.5f), ImVec2(300, 80.5f), IM_COL32(255, 204, 0, 255));
    end();
    if (f.dim) {
      list.AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(6, 8, 14, 215));
      end();
    }
  };
  // In the window's own framebuffer (its corner), as the game lays the picture.
  auto background = [&] {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glClearColor(0.35f, 0.6f, 0.25f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  };
  auto read = [&] {
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  const Frame frames[] = {
      {"the first frame, drawn directly, then into the picture", 60, "00:31", true,
       IM_COL32(40, 110, 220, 255), false, 12},
      {"the same again", 60, "00:31", true, IM_COL32(40, 110, 220, 255)},
      {"the clock ticks", 60, "00:30", true, IM_COL32(40, 110, 220, 255)},
      {"the knob moves", 140, "00:30", true, IM_COL32(40, 110, 220, 255)},
      {"the button is pressed", 140, "00:30", true, IM_COL32(30, 80, 170, 255)},
      {"the label goes", 140, "00:29", false, IM_COL32(30, 80, 170, 255)},
      {"a full-screen ad", 20, "00:29", false, IM_COL32(30, 80, 170, 255), true},
      {"the label comes back after it", 20, "00:29", true, IM_COL32(40, 110, 220, 255)},
      {"the clock ticks every frame", 20, "00:2", true, IM_COL32(40, 110, 220, 255), false, 12,
       true},
      {"the clock stops", 20, "00:28", true, IM_COL32(40, 110, 220, 255), false, 40},
      {"the panel under the label changes", 20, "00:28", true, IM_COL32(40, 110, 220, 255), false,
       3, false, IM_COL32(60, 20, 30, 200)},
  };
  int failures = 0;
  for (const Frame& f : frames) {
    int worst = 0;
    bool kept = true;
    for (int n = 0; n < f.times; ++n) {
      std::string clock = f.ticks ? f.text + std::to_string(n % 10) : f.text;
      ImDrawList list(ImGui::GetDrawListSharedData());
      StartList(list, w, h);
      std::vector<UiPainter::PieceEnd> pieces;
      paint(list, f, clock.c_str(), pieces);
      ImDrawList* lists[] = {&list};
      ImDrawData data = FrameOf(lists, w, h);
      background();
      ui.Draw(data);
      auto want = read();
      kept = picture.Update(data, pieces, ui);
      background();
      if (kept)
        picture.Lay(data, ui);
      else
        ui.Draw(data);
      auto got = read();
      for (size_t i = 0; i < want.size(); ++i) worst = std::max(worst, std::abs(want[i] - got[i]));
    }
    bool ok = kept == !f.dim && worst <= 2;  // kept: on the last of its frames
    std::printf("%s: UI picture: %s reads back as drawn straight (worst %d)\n", ok ? "ok" : "FAILED",
                f.what, worst);
    if (!ok) ++failures;
  }
  picture.Shutdown();
  ui.Shutdown();
  return failures;
}

int SelfTest(Frontend& fe, Log& log, Options o) {
  DemoState s;
  int w = 0, h = 0;
  fe.DrawableSize(w, h);
  Canvas c = Canvas::Fit(w, h);
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
  };
  // As the game does it: what the player did is applied before the frame is built.
  auto frame = [&](FrameInput& in) {
    fe.Poll(in);
    RenderView applied;
    Apply(s, applied, in, log);
    RenderView v = BuildView(s, o, 0);
    v.sound.shots = applied.sound.shots;
    fe.Present(v);
  };
  auto mouse = [&](Uint32 type, float x, float y) {
    Vec2 p = c.ToPixels(x, y);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(p.x);
      e.motion.y = static_cast<int>(p.y);
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.xrel = 1;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(p.x);
      e.button.y = static_cast<int>(p.y);
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
  };
  auto clicked = [](const FrameInput& in, uint64_t handle) {
    return std::any_of(in.ui.begin(), in.ui.end(), [&](const auto& e) {
      return e.kind == FrameInput::UIEvent::Kind::Click && e.handle == handle;
    });
  };
  FrameInput in;
  frame(in);  // something shown to hit

  mouse(SDL_MOUSEBUTTONDOWN, 1065, 292);
  mouse(SDL_MOUSEBUTTONUP, 1065, 292);
  frame(in);
  check(clicked(in, kRestartButton), "a click on a button reports its handle");

  mouse(SDL_MOUSEBUTTONDOWN, 1120, 350);
  mouse(SDL_MOUSEBUTTONUP, 1120, 350);
  frame(in);
  check(in.ui.empty(), "a button that is not interactable ignores clicks");

  mouse(SDL_MOUSEBUTTONDOWN, 1065, 292);
  mouse(SDL_MOUSEBUTTONUP, 700, 500);
  frame(in);
  check(in.ui.empty(), "releasing away from the button cancels the click");

  mouse(SDL_MOUSEBUTTONDOWN, 1200, 150);  // on the panel, beside its "Sound" label
  mouse(SDL_MOUSEBUTTONUP, 1200, 150);
  frame(in);
  check(in.ui.empty(), "the panel takes a click that hits no control");

  mouse(SDL_MOUSEBUTTONDOWN, 1030, 187);
  mouse(SDL_MOUSEMOTION, 1223, 187);
  mouse(SDL_MOUSEBUTTONUP, 1223, 187);
  frame(in);
  bool slid = !in.ui.empty() && in.ui.back().kind == FrameInput::UIEvent::Kind::SetValue &&
              in.ui.back().handle == kVolumeSlider && std::fabs(in.ui.back().value - 1.0f) < 0.02f;
  check(slid, "dragging the slider to its right end sets the value 1");

  mouse(SDL_MOUSEBUTTONDOWN, 1030, 234);
  mouse(SDL_MOUSEBUTTONUP, 1030, 234);
  frame(in);
  check(in.ui.size() == 1 && in.ui[0].handle == kLightsToggle && in.ui[0].value == 0.0f,
        "a click on the toggle switches it off");

  // Grabs the wheel at its top and drags a quarter turn clockwise; then lets go of it and
  // gives it time to come back.
  auto quarterTurn = [&] {
    mouse(SDL_MOUSEBUTTONDOWN, hud::kWheelX, hud::kWheelY - 100);
    mouse(SDL_MOUSEMOTION, hud::kWheelX + 70, hud::kWheelY - 70);
    mouse(SDL_MOUSEMOTION, hud::kWheelX + 100, hud::kWheelY);
    frame(in);
  };
  auto letGo = [&] {
    mouse(SDL_MOUSEBUTTONUP, hud::kWheelX + 100, hud::kWheelY);
    for (int i = 0; i < 8; ++i) {
      SDL_Delay(40);
      frame(in);
    }
  };
  quarterTurn();
  check(in.steer > 0.3f && in.steer < 0.4f, "a quarter turn of the wheel steers right by a third");
  letGo();
  check(std::fabs(in.steer) < 0.01f, "the wheel returns to centre when let go");

  // The sensitivity the game's settings panel set counts from the next frame on.
  s.steeringSensitivity = 2;
  frame(in);
  quarterTurn();
  check(in.steer > 0.6f && in.steer < 0.8f, "at sensitivity 2 a quarter turn steers by two thirds");
  s.steeringSensitivity = 1;
  letGo();

  mouse(SDL_MOUSEBUTTONDOWN, hud::kAccelerator.x + 50, hud::kAccelerator.y + 90);
  frame(in);
  check(in.throttle == 1.0f, "holding the accelerator gives full throttle");
  mouse(SDL_MOUSEBUTTONUP, hud::kAccelerator.x + 50, hud::kAccelerator.y + 90);
  frame(in);
  check(in.throttle == 0.0f, "letting go of the pedal ends the throttle");

  mouse(SDL_MOUSEBUTTONDOWN, 100, 25);  // on the top-left test banner
  mouse(SDL_MOUSEBUTTONUP, 100, 25);
  frame(in);
  check(in.ui.empty() && !in.closeAd, "a banner swallows the click");

  SDL_Event release{};
  release.type = SDL_KEYUP;
  release.key.keysym.scancode = SDL_SCANCODE_P;
  SDL_PushEvent(&release);
  frame(in);
  check(in.keysReleased.size() == 1 && in.keysReleased[0] == KeyP, "a released key is reported");

  // A finger on the accelerator while the mouse holds the brake: both pedals count.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 7;
  Vec2 gas = c.ToPixels(hud::kAccelerator.x + 50, hud::kAccelerator.y + 90);
  finger.tfinger.x = gas.x / w;
  finger.tfinger.y = gas.y / h;
  SDL_PushEvent(&finger);
  mouse(SDL_MOUSEBUTTONDOWN, hud::kBrake.x + 50, hud::kBrake.y + 70);
  frame(in);
  check(in.throttle == 0.0f, "accelerator by touch and brake by mouse cancel out");
  finger.type = SDL_FINGERUP;
  SDL_PushEvent(&finger);
  frame(in);
  check(in.throttle == -1.0f, "lifting the finger leaves the brake pedal held");
  mouse(SDL_MOUSEBUTTONUP, hud::kBrake.x + 50, hud::kBrake.y + 70);

  // Keyboard focus. Keys go in as SDL events; what the focus is on shows in what Return presses.
  auto key = [&](SDL_Scancode sc, bool shift = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = shift ? KMOD_LSHIFT : KMOD_NONE;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
  };
  auto keys = [&](std::initializer_list<SDL_Scancode> list) {
    for (SDL_Scancode sc : list) key(sc);
  };
  // What a press of Return hits now, as a handle (0 for nothing); a toggle reports its value.
  auto pressed = [&]() -> uint64_t {
    key(SDL_SCANCODE_RETURN);
    frame(in);
    return in.ui.size() == 1 ? in.ui[0].handle : 0;
  };
  // Whether the focus ring is drawn around a reference rectangle: the white outline just
  // outside its top edge, read back from the frame as the screenshot draws it.
  std::string shotPath = "frontend_selftest_focus.png";
  auto ringAround = [&](Rect r) {
    if (!fe.SaveScreenshot(shotPath)) return false;
    Vec2 p = c.ToPixels(r.x + r.w * 0.5f, r.y - 5);
    unsigned char px[3 * 9] = {};
    glReadPixels(static_cast<int>(p.x), h - 1 - static_cast<int>(p.y) - 4, 1, 9, GL_RGB,
                 GL_UNSIGNED_BYTE, px);
    for (int i = 0; i < 9; ++i)
      if (px[3 * i] > 235 && px[3 * i + 1] > 235 && px[3 * i + 2] > 235) return true;
    return false;
  };
  const Rect retryRect{1010, 266, 110, 52};

  // The demo drives: its HUD is up. Reading order: pause, slider, toggle, RETRY, MENU.
  s = DemoState{};
  frame(in);
  key(SDL_SCANCODE_TAB);
  check(pressed() == kPauseButton, "the first Tab focuses the first control in reading order");
  keys({SDL_SCANCODE_TAB, SDL_SCANCODE_TAB, SDL_SCANCODE_TAB});
  check(pressed() == kRestartButton, "Tab walks pause, slider, toggle, then RETRY");
  check(ringAround(retryRect), "the focused button has a ring drawn round it");
  key(SDL_SCANCODE_TAB, true);
  frame(in);
  check(pressed() == kLightsToggle && in.ui[0].value == 0.0f,
        "Shift+Tab goes back to the toggle, and Return switches it");
  key(SDL_SCANCODE_TAB);
  keys({SDL_SCANCODE_RIGHT, SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_UP});
  frame(in);
  check(in.ui.empty(), "arrows drive while the HUD is up: no slider step");
  check(pressed() == kRestartButton, "arrows leave the focus alone while the HUD is up");
  key(SDL_SCANCODE_SPACE);
  frame(in);
  check(in.ui.empty(), "Space brakes while the HUD is up and presses nothing");
  mouse(SDL_MOUSEMOTION, 700, 500);
  frame(in);
  check(!ringAround(retryRect), "moving the mouse hides the ring");
  check(pressed() == 0, "after the mouse, Return only shows the ring again");
  check(ringAround(retryRect) && pressed() == kRestartButton,
        "the focus kept its control and the next Return presses it");

  // Menus: no HUD, so arrows move the focus and change sliders; Space presses.
  o.menu = true;
  frame(in);
  key(SDL_SCANCODE_RIGHT);
  check(pressed() == kMenuButton, "Right goes from RETRY to MENU beside it");
  key(SDL_SCANCODE_LEFT);
  check(pressed() == kRestartButton, "Left comes back to RETRY");
  keys({SDL_SCANCODE_RIGHT, SDL_SCANCODE_UP});
  check(pressed() == kLightsToggle, "Up from MENU goes to the toggle above it");
  keys({SDL_SCANCODE_UP, SDL_SCANCODE_UP});
  check(pressed() == kPauseButton, "Up past the slider reaches the pause button");
  keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_RIGHT});
  frame(in);
  bool stepped = in.ui.size() == 1 && in.ui[0].kind == FrameInput::UIEvent::Kind::SetValue &&
                 in.ui[0].handle == kVolumeSlider && std::fabs(in.ui[0].value - 0.9f) < 1e-4f;
  check(stepped, "Right on the focused slider steps its value up a tenth");
  keys({SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_LEFT});
  frame(in);
  check(in.ui.size() == 3 && std::fabs(in.ui.back().value - 0.6f) < 1e-4f,
        "three Lefts in one frame add up on the slider");
  keys({SDL_SCANCODE_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_SPACE});
  frame(in);
  check(in.ui.size() == 1 && in.ui[0].handle == kRestartButton, "Space presses in menus");

  // A dialogue over everything: only its own buttons take the focus.
  o.dialog = true;
  frame(in);
  std::vector<uint64_t> reached;
  for (int i = 0; i < 4; ++i) {
    key(SDL_SCANCODE_TAB);
    reached.push_back(pressed());
  }
  check(reached == std::vector<uint64_t>{kYesButton, kNoButton, kYesButton, kNoButton},
        "under a dialogue Tab cycles its buttons only");
  keys({SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_DOWN});
  check(pressed() == kYesButton, "arrows cannot leave the dialogue either");
  o.dialog = false;
  frame(in);
  key(SDL_SCANCODE_DOWN);
  check(pressed() == kPauseButton,
        "when the focused button goes, the next key starts at the first");

  // Esc: the game's back key, unless a full-screen ad is up, which it closes.
  key(SDL_SCANCODE_ESCAPE);
  frame(in);
  check(in.keysReleased == std::vector<int>{KeyEscape} && !in.closeAd, "Esc is reported");
  o.ad = "interstitial";
  frame(in);
  key(SDL_SCANCODE_ESCAPE);
  frame(in);
  check(in.closeAd && in.keysReleased.empty(), "Esc closes a closable interstitial");
  key(SDL_SCANCODE_TAB);
  frame(in);
  check(ringAround(kAdClose), "under an interstitial the focus is its close control");
  check(pressed() == 0 && in.closeAd, "Return presses the close control");
  o.ad = "banner";
  frame(in);

  // A gamepad, as a virtual device SDL treats like a real one. The offscreen window never
  // has the keyboard focus, and SDL drops pad events for unfocused windows unless told not to.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                         SDL_CONTROLLER_BUTTON_MAX, 0);
  SDL_Joystick* joy = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
  if (!joy) {
    std::printf("skipped: gamepad checks (no virtual gamepad: %s)\n", SDL_GetError());
  } else {
    frame(in);
    auto button = [&](SDL_GameControllerButton b) {
      SDL_JoystickSetVirtualButton(joy, b, SDL_PRESSED);
      frame(in);
      FrameInput down = in;
      SDL_JoystickSetVirtualButton(joy, b, SDL_RELEASED);
      frame(in);
      down.ui.insert(down.ui.end(), in.ui.begin(), in.ui.end());
      down.keysReleased.insert(down.keysReleased.end(), in.keysReleased.begin(),
                               in.keysReleased.end());
      in = down;
    };
    auto padPressed = [&]() -> uint64_t {
      button(SDL_CONTROLLER_BUTTON_A);
      return in.ui.size() == 1 ? in.ui[0].handle : 0;
    };
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);  // shows the focus, on the pause button
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    check(padPressed() == kLightsToggle, "D-pad down twice from pause, then A, flips the toggle");
    check(in.keysReleased == std::vector<int>{KeyReturn}, "A still arrives as Return");
    button(SDL_CONTROLLER_BUTTON_B);
    check(in.keysReleased == std::vector<int>{KeyEscape}, "B arrives as Esc");
    button(SDL_CONTROLLER_BUTTON_START);
    check(in.keysReleased == std::vector<int>{KeyEscape}, "Start arrives as Esc");
    // In menus a flick of the stick moves the focus.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    frame(in);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, 0);
    frame(in);
    check(padPressed() == kRestartButton, "a stick flick down moves the focus one control");
    o.menu = false;  // driving: the D-pad still moves the focus, the stick only steers
    frame(in);
    button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    check(padPressed() == kMenuButton, "with the HUD up the D-pad moves the focus");
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, -32767);
    frame(in);
    frame(in);
    check(in.steer < -0.5f, "the stick steers while the HUD is up");
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 0);
    frame(in);
    check(padPressed() == kMenuButton, "and does not move the focus");
    SDL_JoystickClose(joy);
    SDL_JoystickDetachVirtual(device);
    frame(in);
  }
  std::remove(shotPath.c_str());
  s = DemoState{};
  frame(in);

  // A full-screen ad takes every press; its close control reports closeAd.
  o.ad = "interstitial";
  frame(in);
  mouse(SDL_MOUSEBUTTONDOWN, 1065, 292);
  mouse(SDL_MOUSEBUTTONUP, 1065, 292);
  frame(in);
  check(in.ui.empty() && !in.closeAd, "buttons under an interstitial cannot be pressed");
  mouse(SDL_MOUSEBUTTONDOWN, kAdClose.x + 38, kAdClose.y + 38);
  mouse(SDL_MOUSEBUTTONUP, kAdClose.x + 38, kAdClose.y + 38);
  frame(in);
  check(in.closeAd, "the close control of the interstitial closes it");

  o.night = true;  // local lights and the other shader variants
  o.ad = "rewarded";
  frame(in);
  check(glGetError() == GL_NO_ERROR, "drawing raised no OpenGL error");

  std::printf("%s: %d failure(s)\n", failures ? "FAILED" : "PASSED", failures);
  return failures ? 1 : 0;
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--screenshot")
      o.screenshot = next();
    else if (a == "--frames")
      o.frames = std::max(1, std::atoi(next()));
    else if (a == "--bench")
      o.bench = std::max(1, std::atoi(next()));
    else if (a == "--selftest")
      o.selftest = true;
    else if (a == "--night")
      o.night = true;
    else if (a == "--help-overlay")
      o.help = true;
    else if (a == "--menu")
      o.menu = true;
    else if (a == "--dialog")
      o.dialog = true;
    else if (a == "--vsync")
      o.vsync = true;
    else if (a == "--no-headlights")
      o.headlights = false;
    else if (a == "--scheme")
      o.scheme = std::atoi(next());
    else if (a == "--ad")
      o.ad = next();
    else if (a == "--shadow")
      o.shadow = std::atoi(next());
    else if (a == "--scale")
      o.scale = static_cast<float>(std::atof(next()));
    else if (a == "--size") {
      if (std::sscanf(next(), "%dx%d", &o.width, &o.height) != 2) return false;
    } else {
      std::fprintf(stderr, "frontend_demo: unknown option %s\n", a.c_str());
      return false;
    }
  }
  return true;
}

// A pad SDL knows no mapping for (a bare virtual joystick), and a gamecontrollerdb.txt in the
// settings folder that maps it, written before the window opens as a player would.
struct MappedPad {
  int device = -1;
  std::string folder;
  std::shared_ptr<std::vector<std::string>> lines =
      std::make_shared<std::vector<std::string>>();  // the log, to see the pad arrive
};

MappedPad MapAPadFromTheSettingsFolder(FrontendSettings& settings, Log& log) {
  MappedPad m;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  m.device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
  if (m.device < 0) return m;
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(m.device), guid, sizeof guid);
  std::memcpy(guid + 4, "0000", 4);  // as mapping files write it: no name checksum
  char folder[] = "/tmp/busparking-padXXXXXX";
  if (!mkdtemp(folder)) return m;
  m.folder = folder;
  std::FILE* f = std::fopen((m.folder + "/gamecontrollerdb.txt").c_str(), "w");
  std::fprintf(f, "# a comment line, as the community file has them\n");
  std::fprintf(f, "%s,Mapped Test Pad,a:b2,b:b3,x:b0,y:b1,leftx:a0,lefty:a1,platform:Linux,\n", guid);
  std::fclose(f);
  settings.path = m.folder + "/settings.json";
  log.AddListener([lines = m.lines](LogLevel, std::string_view text) {
    lines->emplace_back(text);
  });
  return m;
}

int CheckMappedPad(Frontend& fe, MappedPad& m, Log&) {
  if (m.device < 0) {
    std::printf("skipped: the mapping file (no virtual joystick: %s)\n", SDL_GetError());
    return 0;
  }
  int failures = 0;
  auto check = [&](bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
  };
  FrameInput in;
  for (int i = 0; i < 3; ++i) {
    fe.Poll(in);
    fe.Present(RenderView{});
  }
  auto logged = [&](const std::string& text) {
    return std::any_of(m.lines->begin(), m.lines->end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  check(logged("1 gamepad mappings from " + m.folder + "/gamecontrollerdb.txt"),
        "the settings folder's gamecontrollerdb.txt is read");
  check(logged("gamepad connected: Mapped Test Pad"), "the pad arrives under its mapped name");
  // Its button 0 is the mapping's X, which brakes.
  SDL_Joystick* joy = SDL_JoystickOpen(m.device);
  SDL_JoystickSetVirtualButton(joy, 0, SDL_PRESSED);
  fe.Poll(in);
  fe.Poll(in);
  check(in.brake == 1.0f, "its button 0 is X through the mapping, and brakes");
  SDL_JoystickSetVirtualButton(joy, 0, SDL_RELEASED);
  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(m.device);

  // The controls screen: H opens it, Return on the first row waits for a key, I becomes the
  // accelerator, in the game at once and in the settings file for the next run.
  auto tap = [&](SDL_Scancode sc) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.scancode = sc;
      SDL_PushEvent(&e);
    }
    fe.Poll(in);
    fe.Present(RenderView{});
  };
  tap(SDL_SCANCODE_H);
  tap(SDL_SCANCODE_RETURN);
  tap(SDL_SCANCODE_I);
  tap(SDL_SCANCODE_ESCAPE);
  std::ifstream saved(m.folder + "/settings.json");
  std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  check(text.find("\"throttle\": [\"I\"]") != std::string::npos,
        "a key chosen on the controls screen is saved to the settings file");
  FrontendSettings reread;
  check(ParseSettings(text, reread).problems.empty() && reread.keys.throttle ==
            std::vector<std::string>{"I"},
        "and the file reads back with it");
  check(in.keysReleased.empty(), "the keys pressed on the screen reach nothing else");
  std::filesystem::remove_all(m.folder);
  std::printf("%s: %d failure(s) with the mapping file\n", failures ? "FAILED" : "PASSED", failures);
  return failures ? 1 : 0;
}

int Run(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, o)) return 2;
  Log log;
  FrontendSettings settings;
  settings.assetsDir = BUSPARKING_BUILD_ASSETS;
  settings.width = o.width;
  settings.height = o.height;
  settings.vsync = o.vsync || (o.screenshot.empty() && !o.bench && !o.selftest);
  settings.shadowMapSize = o.shadow;
  settings.renderScale = o.scale;
  settings.title = "Bus Parking - front end demo";
  MappedPad mapped;
  if (o.selftest) mapped = MapAPadFromTheSettingsFolder(settings, log);
  auto fe = CreateSdlFrontend(settings, log);
  if (!fe) return 1;
  if (o.selftest) {
    int failures = SelfTest(*fe, log, o);
    return CheckMappedPad(*fe, mapped, log) + failures + CheckUiLayers() + CheckRoundedFills(log) +
           CheckUiPicture(log);
  }
  if (o.help) {
    SDL_Event key{};
    key.type = SDL_KEYUP;
    key.key.keysym.scancode = SDL_SCANCODE_H;
    SDL_PushEvent(&key);
  }

  DemoState s;
  s.adSeconds = 5;
  s.lights = o.headlights;
  auto start = std::chrono::steady_clock::now();
  std::vector<double> times;
  int frames = o.bench ? o.bench : o.frames;
  bool interactive = o.screenshot.empty() && !o.bench;
  for (int f = 0; interactive || f < frames; ++f) {
    auto t0 = std::chrono::steady_clock::now();
    float t = std::chrono::duration<float>(t0 - start).count();
    FrameInput in;
    fe->Poll(in);
    if (in.quit || fe->WantsQuit()) break;
    if (std::find(in.keysReleased.begin(), in.keysReleased.end(), KeyP) != in.keysReleased.end())
      s.lights = !s.lights;
    if (in.closeAd) o.ad = "banner";
    Drive(s, in, 1.0f / 60);
    s.adSeconds -= 1.0f / 60;
    RenderView view = BuildView(s, o, t);
    Apply(s, view, in, log);
    fe->Present(view);
    if (o.bench) glFinish();  // count the frame as drawn, not merely queued
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    if (f == 0 && o.bench)
      log.Info("frontend_demo: " + std::to_string(view.draws.size()) + " draws, " +
               std::to_string(view.ui.size()) + " UI items");
  }
  if (o.bench && times.size() > 5) {
    std::vector<double> sorted(times.begin() + 5, times.end());  // the first frames warm caches
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2],
           p95 = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    std::printf("frontend_demo: %zu frames, median %.2f ms, p95 %.2f ms\n", sorted.size(), median,
                p95);
  }
  if (!o.screenshot.empty() && !fe->SaveScreenshot(o.screenshot)) return 1;
  return 0;
}

}  // namespace
}  // namespace bp

int main(int argc, char** argv) {
  return bp::Run(argc, argv);
}
