// Keyboard and gamepad on the UI: one focused control among those a pointer could press in
// the frame on screen, moved in reading order or towards a direction, pressed by key. Works on
// reference canvas coordinates; no SDL in here.
//
//   Frame ..... SetShown
//   Moving .... Cycle, Move, Hide
//   Acting .... Press, Step, Back
//   Reading ... Focused, Visible, Ring, Focusable
#pragma once

#include <cstdint>
#include <vector>

#include "engine/RenderView.hpp"
#include "frontend/UiLayout.hpp"

namespace bp {

class UiFocus {
 public:
  enum class Dir { Left, Right, Up, Down };

  void SetShown(const RenderView& view);  // the frame about to be drawn; keeps the focus by handle

  // Each call reveals the focus. When it was hidden or its control has gone, the call only
  // puts it on the current control (or the first one) so the player sees where it is.
  void Cycle(bool backwards);             // next / previous control in reading order
  void Move(Dir dir);                     // nearest control in that direction
  void Press(FrameInput& out);            // click the button, flip the toggle, close an ad
  bool Step(int steps, FrameInput& out);  // a focused slider moves by tenths; false if none
  bool Back(FrameInput& out);             // closes a closable full-screen ad; false if none up
  void Hide() { visible_ = false; }       // the mouse or a finger was used

  uint64_t Focused() const;  // handle of the focused control, 0 if none
  bool Visible() const { return visible_; }
  bool Ring(Rect& r) const;  // the rectangle to outline this frame, if any
  bool FullScreenAd() const { return fullScreenAd_; }
  bool SliderFocused() const;
  const std::vector<size_t>& Focusable() const { return order_; }  // ui indices, reading order

 private:
  bool Valid() const { return Index() >= 0; }
  int Index() const;  // position of the focused control in order_, -1 if it is not there
  bool Reveal();      // true if the focus was already visible on a control
  void Queue(FrameInput& out, FrameInput::UIEvent::Kind kind, uint64_t handle, float value);

  std::vector<UIItem> ui_;
  Rect closeRect_ = kAdClose;  // where the shown full-screen ad's close control is
  std::vector<size_t> order_;
  bool fullScreenAd_ = false, adClosable_ = false;
  uint64_t focused_ = 0;
  bool visible_ = false;
  // Values sent since the frame was shown, so two steps before the next frame add up.
  std::vector<std::pair<uint64_t, float>> pending_;
};

}  // namespace bp
