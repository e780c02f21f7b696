/*
 * Follows each pressed pointer from Down to Up and turns it into UI events, an ad close request or
 * a held driving control. Down decides once what the press belongs to; later movement never hands
 * it to another control. Hits are tested against the copy of the frame stored by SetShown, so that
 * must be called before presses can find anything. Steering and pedals are not sent as events but
 * read from the held pointers and the wheel angle.
 */
#include "frontend/UiInput.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/UiLayout.hpp"

namespace bp {
namespace {

bool Blocks(const UIItem& item) {
  switch (item.kind) {
    case UIItem::Kind::Text:
      return false;
    // Invisible panels (layout roots) let the pointer through.
    case UIItem::Kind::Panel:
    case UIItem::Kind::Image:
      return item.color.a > 0.02f;
    default:
      return true;
  }
}

// Compares squared distances, which spares a square root.
bool InWheel(const hud::Layout& l, float x, float y) {
  float dx = x - l.wheelX, dy = y - l.wheelY;
  return dx * dx + dy * dy <= hud::kWheelRadius * hud::kWheelRadius;
}

float AngleAt(const hud::Layout& l, float x, float y) {
  return std::atan2(y - l.wheelY, x - l.wheelX) * kRadToDeg;
}

// The knob's centre travels from half a height inside one end to half a height inside the other.
// With w 200, h 20 and a press 55 from the left, t is (55 - 10) / 180 = 0.25. The max avoids
// dividing by zero on a slider no wider than its knob.
float SliderValue(const UIItem& s, float x) {
  float knob = s.h * 0.5f;
  float t = std::clamp((x - s.x - knob) / std::max(s.w - 2 * knob, 1.0f), 0.0f, 1.0f);
  return s.minValue + t * (s.maxValue - s.minValue);
}

}  // namespace

// Searches from the back because later items are drawn on top. The result points into the given
// vector and is valid only while that is unchanged.
const UIItem* TopItemAt(const std::vector<UIItem>& ui, float x, float y) {
  for (auto it = ui.rbegin(); it != ui.rend(); ++it)
    if (Blocks(*it) && Rect{it->x, it->y, it->w, it->h}.Contains(x, y)) return &*it;
  return nullptr;
}

void UiInput::SetShown(const RenderView& view) {
  ui_ = view.ui;
  hud_ = view.hud;
  canvasW_ = view.canvasW;
  canvasH_ = view.canvasH;
  layout_ = hud::Layout::For(canvasW_, canvasH_);
  ads_ = view.ads;
  // Controls that went away with the frame are let go.
  for (Pointer& p : pointers_) {
    // The range test relies on Wheel to Brake being consecutive in the Control enum.
    bool hudGone = !hud_.visible && p.control >= Wheel && p.control <= Brake;
    bool itemGone = p.control == Item && !Find(p.handle);
    // The pointer stays in the list as Blocked, so the rest of its press does nothing until Up
    // removes it.
    if (hudGone || itemGone) p.control = Blocked;
  }
}

const UIItem* UiInput::Find(uint64_t handle) const {
  for (const UIItem& item : ui_)
    if (item.handle == handle) return &item;
  return nullptr;
}

const UIItem* UiInput::ItemAt(float x, float y) const {
  return TopItemAt(ui_, x, y);
}

UiInput::Pointer* UiInput::Get(int64_t id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

void UiInput::Down(int64_t pointer, float x, float y, FrameInput& out) {
  // A second press with the same id releases the first, keeping one entry per id.
  if (Get(pointer)) Up(pointer, x, y, out);
  Pointer p;
  p.id = pointer;
  // Stays Blocked when an ad, a disabled control or a plain panel or image takes the press, so it
  // cannot fall through to the driving controls beneath.
  p.control = Blocked;
  // Ads lie above everything: a full-screen ad takes every press, a banner the ones on it.
  bool adTaken = false;
  for (const AdItem& ad : ads_) {
    if (ad.kind != AdItem::Kind::Banner) {
      adTaken = true;
      if (ad.closable && AdCloseRect(canvasW_, canvasH_).Contains(x, y)) p.control = AdClose;
    } else if (BannerRect(ad, canvasW_, canvasH_).Contains(x, y)) {
      adTaken = true;
    }
  }
  if (!adTaken) {
    if (const UIItem* item = ItemAt(x, y)) {
      bool control = item->kind == UIItem::Kind::Button || item->kind == UIItem::Kind::Slider ||
                     item->kind == UIItem::Kind::Toggle;
      if (control && item->interactable) {
        p.control = Item;
        p.handle = item->handle;
        if (item->kind == UIItem::Kind::Slider) {
          // A slider jumps to the pressed point at once; buttons and toggles wait for the release.
          p.value = SliderValue(*item, x);
          out.ui.push_back({FrameInput::UIEvent::Kind::SetValue, item->handle, p.value});
        }
      }
    } else if (hud_.visible) {
      if (hud_.scheme == 2 && InWheel(layout_, x, y)) {
        p.control = Wheel;
        p.lastAngle = AngleAt(layout_, x, y);
      } else if (hud_.scheme != 2 && layout_.left.Contains(x, y)) {
        p.control = Left;
      } else if (hud_.scheme != 2 && layout_.right.Contains(x, y)) {
        p.control = Right;
      } else if (layout_.accelerator.Contains(x, y)) {
        p.control = Accelerator;
      } else if (layout_.brake.Contains(x, y)) {
        p.control = Brake;
      } else {
        p.control = None;
      }
    } else {
      p.control = None;
    }
  }
  pointers_.push_back(p);
}

void UiInput::Drag(Pointer& p, float x, float y, FrameInput& out) {
  if (p.control == Wheel) {
    // Turn the wheel by how far the grab point went round its centre.
    float a = AngleAt(layout_, x, y);
    // atan2 jumps between 180 and -180, so the difference is brought back to the short way round:
    // from 179 to -179 gives -358, which becomes 2.
    float d = a - p.lastAngle;
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    p.lastAngle = a;
    // Turning beyond the stop is not stored up, so turning back takes effect immediately.
    wheelDegrees_ = std::clamp(wheelDegrees_ + d, -hud::kWheelMaxDegrees, hud::kWheelMaxDegrees);
  } else if (p.control == Item) {
    const UIItem* item = Find(p.handle);
    if (!item) return;
    // Updated on every move, so sliding off a button and back on before release still clicks it.
    p.inside = Rect{item->x, item->y, item->w, item->h}.Contains(x, y);
    if (item->kind == UIItem::Kind::Slider) {
      float v = SliderValue(*item, x);
      if (v != p.value) {
        p.value = v;
        out.ui.push_back({FrameInput::UIEvent::Kind::SetValue, item->handle, v});
      }
    }
  }
}

void UiInput::Move(int64_t pointer, float x, float y, FrameInput& out) {
  // Only negative ids hover; other pointers leave the hovered item as it was.
  if (pointer < 0) {
    const UIItem* item = ItemAt(x, y);
    hovered_ = item ? item->handle : 0;
  }
  if (Pointer* p = Get(pointer)) Drag(*p, x, y, out);
}

void UiInput::Up(int64_t pointer, float x, float y, FrameInput& out) {
  Pointer* p = Get(pointer);
  if (!p) return;
  // Applies the release position first, so the inside flag and a slider's final value are current
  // for the checks below.
  Drag(*p, x, y, out);
  if (p->control == AdClose && AdCloseRect(canvasW_, canvasH_).Contains(x, y)) out.closeAd = true;
  if (p->control == Item && p->inside) {
    const UIItem* item = Find(p->handle);
    // The item is looked up and tested again because the frame may have changed since the press.
    if (item && item->interactable && item->kind == UIItem::Kind::Button)
      out.ui.push_back({FrameInput::UIEvent::Kind::Click, item->handle, 0});
    if (item && item->interactable && item->kind == UIItem::Kind::Toggle)
      out.ui.push_back({FrameInput::UIEvent::Kind::SetValue, item->handle, item->on ? 0.0f : 1.0f});
  }
  pointers_.erase(pointers_.begin() + (p - pointers_.data()));
}

// Drops the presses without sending clicks or value changes. The wheel angle is kept, and Update
// brings it back to centre.
void UiInput::CancelAll() {
  pointers_.clear();
  hovered_ = 0;
}

// At 600 degrees per second a wheel at its 270 degree stop needs 0.45 s to return. The max and min
// stop it at zero instead of letting it swing past.
void UiInput::Update(float seconds) {
  if (HudHeld(Wheel)) return;
  // Self-centring: fast enough to feel sprung, slow enough to see.
  float step = 600 * seconds;
  wheelDegrees_ = wheelDegrees_ > 0 ? std::max(0.0f, wheelDegrees_ - step)
                                    : std::min(0.0f, wheelDegrees_ + step);
}

// Arrows add a full lock each, so holding both cancels out; the clamp covers an arrow pressed
// while the wheel is still returning.
float UiInput::WheelSteer() const {
  float steer = wheelDegrees_ / hud::kWheelMaxDegrees;
  if (HudHeld(Left)) steer -= 1;
  if (HudHeld(Right)) steer += 1;
  return std::clamp(steer, -1.0f, 1.0f);
}

// Holding both pedals gives 0.
float UiInput::PedalThrottle() const {
  return (HudHeld(Accelerator) ? 1.0f : 0.0f) - (HudHeld(Brake) ? 1.0f : 0.0f);
}

bool UiInput::Holding(uint64_t handle) const {
  for (const Pointer& p : pointers_)
    if (p.control == Item && p.handle == handle && p.inside) return true;
  return false;
}

bool UiInput::HudHeld(int control) const {
  for (const Pointer& p : pointers_)
    if (p.control == control) return true;
  return false;
}

// Unlike Holding, this ignores whether the pointer is still over the item, since a slider drag
// continues outside it. The value is left untouched when the result is false.
bool UiInput::SliderDragged(uint64_t handle, float& value) const {
  for (const Pointer& p : pointers_)
    if (p.control == Item && p.handle == handle) {
      value = p.value;
      return true;
    }
  return false;
}

}  // namespace bp
