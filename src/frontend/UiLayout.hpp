// Where things sit on screen: the 1280 x 720 reference canvas fitted into the window, the
// on-screen driving controls and the test ads. Shared by the painter and the pointer input.
#pragma once

#include <string>
#include <vector>

#include "engine/RenderView.hpp"

namespace bp {

constexpr float kCanvasWidth = 1280, kCanvasHeight = 720;

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// The canvas scaled uniformly into the framebuffer: 1280 x 720 reference pixels on a 16:9
// window, wider or taller (CanvasFor) on any other shape, so that it covers the whole window.
struct Canvas {
  float scale = 1, offsetX = 0, offsetY = 0;
  float width = kCanvasWidth, height = kCanvasHeight;  // reference pixels
  static Canvas Fit(int pixelWidth, int pixelHeight) {
    Canvas c;
    // A minimised window reports no pixels; keep the mapping invertible all the same.
    c.scale = std::max(std::min(pixelWidth / kCanvasWidth, pixelHeight / kCanvasHeight), 1e-3f);
    CanvasFor(pixelWidth, pixelHeight, c.width, c.height);
    return c;
  }
  Vec2 ToPixels(float x, float y) const { return {offsetX + x * scale, offsetY + y * scale}; }
  Vec2 ToReference(float px, float py) const {
    return {(px - offsetX) / scale, (py - offsetY) / scale};
  }
};

// Where a thing laid out for 1280 x 720 goes on a canvas of another shape: it keeps its
// distance from the edges it belongs to.
enum class Anchor { TopLeft, TopRight, BottomLeft, BottomRight, Bottom, Centre };
inline Rect Placed(Rect r, Anchor a, float canvasW, float canvasH) {
  float dx = canvasW - kCanvasWidth, dy = canvasH - kCanvasHeight;
  float fx = (a == Anchor::TopRight || a == Anchor::BottomRight) ? 1
             : (a == Anchor::Bottom || a == Anchor::Centre)      ? 0.5f
                                                                 : 0;
  float fy = (a == Anchor::BottomLeft || a == Anchor::BottomRight || a == Anchor::Bottom) ? 1
             : a == Anchor::Centre                                                       ? 0.5f
                                                                                         : 0;
  return {r.x + dx * fx, r.y + dy * fy, r.w, r.h};
}

// The on-screen driving controls, in reference pixels of the 1280 x 720 design.
namespace hud {
constexpr float kWheelX = 190, kWheelY = 540, kWheelRadius = 130;  // steering wheel (scheme 2)
constexpr float kWheelMaxDegrees = 270;                            // wheel turn for full lock
constexpr Rect kLeft{40, 560, 140, 130};                           // scheme 0 arrows
constexpr Rect kRight{200, 560, 140, 130};
constexpr Rect kBrake{990, 545, 110, 145};  // pedals
constexpr Rect kAccelerator{1120, 500, 120, 190};
constexpr Rect kGear{1000, 450, 80, 70};
constexpr Rect kSpeed{540, 640, 200, 60};

// The controls on a canvas of any shape: wheel and arrows in the bottom-left corner, pedals
// and gear in the bottom-right one, the speed at the bottom in the middle.
struct Layout {
  float wheelX = kWheelX, wheelY = kWheelY;
  Rect left = kLeft, right = kRight, brake = kBrake, accelerator = kAccelerator, gear = kGear,
       speed = kSpeed;
  static Layout For(float canvasW, float canvasH) {
    Layout l;
    Rect wheel = Placed({kWheelX, kWheelY, 0, 0}, Anchor::BottomLeft, canvasW, canvasH);
    l.wheelX = wheel.x;
    l.wheelY = wheel.y;
    l.left = Placed(kLeft, Anchor::BottomLeft, canvasW, canvasH);
    l.right = Placed(kRight, Anchor::BottomLeft, canvasW, canvasH);
    l.brake = Placed(kBrake, Anchor::BottomRight, canvasW, canvasH);
    l.accelerator = Placed(kAccelerator, Anchor::BottomRight, canvasW, canvasH);
    l.gear = Placed(kGear, Anchor::BottomRight, canvasW, canvasH);
    l.speed = Placed(kSpeed, Anchor::Bottom, canvasW, canvasH);
    return l;
  }
};
}  // namespace hud

// A banner's rectangle in its corner of the canvas, at its reference size.
inline Rect BannerRect(const AdItem& ad, float canvasW = kCanvasWidth,
                       float canvasH = kCanvasHeight) {
  float x = (ad.corner == 1 || ad.corner == 3) ? canvasW - ad.w : 0;
  float y = (ad.corner == 2 || ad.corner == 3) ? canvasH - ad.h : 0;
  return {x, y, ad.w, ad.h};
}

// The controls screen: every action with its keys and its pad buttons, one row each, the
// focused cell, and whether the next key or button pressed becomes that cell's binding.
struct ControlsScreen {
  struct Row {
    std::string label, keys, pad;
  };
  bool open = false;
  std::vector<Row> rows;  // the actions, then "Reset all to defaults"
  int row = 0, column = 0;  // column 0 keyboard, 1 gamepad
  bool waiting = false;
  std::string note;  // a line under the table ("Press a key for Horn", "Saved")

  static constexpr Rect kPanel{170, 20, 940, 680};
  static constexpr float kTop = 96, kRowH = 31;  // first row's top, row height
  static constexpr float kLabelX = 200, kKeysX = 520, kPadX = 820, kCellW = 270;
  static Rect Cell(int row, int column) {
    return {column == 0 ? kKeysX : kPadX, kTop + row * kRowH, kCellW, kRowH - 3};
  }
  // The cell under a canvas point as row * 2 + column, or -1.
  int CellAt(float x, float y) const {
    for (int r = 0; r < int(rows.size()); ++r)
      for (int c = 0; c < 2; ++c)
        if (Cell(r, c).Contains(x, y)) return r * 2 + c;
    return -1;
  }
};

// The close control of a full-screen ad, in the canvas's top-right corner.
constexpr Rect kAdClose{1180, 24, 76, 76};
inline Rect AdCloseRect(float canvasW, float canvasH) {
  return Placed(kAdClose, Anchor::TopRight, canvasW, canvasH);
}

}  // namespace bp
