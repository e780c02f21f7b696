// Mouse and touch on the UI, the ads and the on-screen driving controls. Works on reference
// canvas coordinates against what the last presented frame showed; no SDL in here.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/RenderView.hpp"
#include "frontend/UiLayout.hpp"

namespace bp {

// The item a press at (x, y) lands on: the topmost one that takes the pointer, or null.
const UIItem* TopItemAt(const std::vector<UIItem>& ui, float x, float y);

class UiInput {
 public:
  void SetShown(const RenderView& view);                          // after each Present
  void Down(int64_t pointer, float x, float y, FrameInput& out);  // press at a canvas point
  void Move(int64_t pointer, float x, float y, FrameInput& out);  // drag or hover
  void Up(int64_t pointer, float x, float y, FrameInput& out);    // release
  void CancelAll();            // focus lost: let go of everything
  void Update(float seconds);  // wheel returns to centre when let go

  float WheelSteer() const;     // -1..1 from the on-screen wheel or arrows
  float PedalThrottle() const;  // 1 accelerator, -1 brake pedal, 0 neither
  float WheelDegrees() const { return wheelDegrees_; }
  bool Holding(uint64_t handle) const;  // a pointer pressed this UI item and is still down
  uint64_t Hovered() const { return hovered_; }
  bool HudHeld(int control) const;                          // control: one of the Control values
  bool SliderDragged(uint64_t handle, float& value) const;  // value being dragged to

  enum Control { None, Item, Blocked, Wheel, Left, Right, Accelerator, Brake, AdClose };

 private:
  struct Pointer {
    int64_t id = 0;
    Control control = None;
    uint64_t handle = 0;
    float lastAngle = 0;  // wheel grab angle, degrees
    float value = 0;      // slider value being dragged
    bool inside = true;   // still over the pressed item
  };
  const UIItem* ItemAt(float x, float y) const;
  const UIItem* Find(uint64_t handle) const;
  Pointer* Get(int64_t id);
  void Drag(Pointer& p, float x, float y, FrameInput& out);

  std::vector<UIItem> ui_;
  DrivingHud hud_;
  float canvasW_ = 1280, canvasH_ = 720;
  hud::Layout layout_;
  std::vector<AdItem> ads_;
  std::vector<Pointer> pointers_;
  float wheelDegrees_ = 0;
  uint64_t hovered_ = 0;
};

}  // namespace bp
