#include "frontend/UiFocus.hpp"

#include <algorithm>
#include <cmath>

#include "frontend/UiInput.hpp"

namespace bp {
namespace {

bool IsControl(const UIItem& item) {
  return item.kind == UIItem::Kind::Button || item.kind == UIItem::Kind::Slider ||
         item.kind == UIItem::Kind::Toggle;
}

// A control can take the focus when a press could reach it: some point of it lies on the
// canvas, outside the banners, with nothing that takes the pointer drawn above it. So a
// dialogue's backdrop hides the menu under it, and a label on a button does not.
bool Reachable(const std::vector<UIItem>& ui, size_t i, const RenderView& view) {
  const std::vector<AdItem>& ads = view.ads;
  const UIItem& item = ui[i];
  if (!IsControl(item) || !item.interactable || item.w <= 0 || item.h <= 0) return false;
  for (float fy : {0.5f, 0.15f, 0.85f})
    for (float fx : {0.5f, 0.15f, 0.85f}) {
      float x = item.x + item.w * fx, y = item.y + item.h * fy;
      if (!Rect{0, 0, view.canvasW, view.canvasH}.Contains(x, y)) continue;
      bool underAd = std::any_of(ads.begin(), ads.end(), [&](const AdItem& ad) {
        return ad.kind == AdItem::Kind::Banner && BannerRect(ad, view.canvasW, view.canvasH).Contains(x, y);
      });
      if (!underAd && TopItemAt(ui, x, y) == &item) return true;
    }
  return false;
}

float CentreX(const UIItem& u) {
  return u.x + u.w * 0.5f;
}
float CentreY(const UIItem& u) {
  return u.y + u.h * 0.5f;
}

// Gap between the spans [a0, a1] and [b0, b1]; 0 when they overlap.
float SpanGap(float a0, float a1, float b0, float b1) {
  return std::max({0.0f, b0 - a1, a0 - b1});
}

}  // namespace

void UiFocus::SetShown(const RenderView& view) {
  ui_ = view.ui;
  closeRect_ = AdCloseRect(view.canvasW, view.canvasH);
  pending_.clear();
  fullScreenAd_ = adClosable_ = false;
  for (const AdItem& ad : view.ads)
    if (ad.kind != AdItem::Kind::Banner) {
      fullScreenAd_ = true;
      adClosable_ = adClosable_ || ad.closable;
    }
  order_.clear();
  if (fullScreenAd_) return;  // it covers the game and takes every key
  for (size_t i = 0; i < ui_.size(); ++i)
    if (Reachable(ui_, i, view)) order_.push_back(i);

  // Reading order: rows top to bottom, left to right in a row. Controls whose centres are
  // closer in height than half the smaller one share a row.
  std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
    return CentreY(ui_[a]) != CentreY(ui_[b]) ? CentreY(ui_[a]) < CentreY(ui_[b])
                                              : CentreX(ui_[a]) < CentreX(ui_[b]);
  });
  for (size_t row = 0; row < order_.size();) {
    const UIItem& first = ui_[order_[row]];
    size_t end = row + 1;
    while (end < order_.size()) {
      const UIItem& next = ui_[order_[end]];
      if (CentreY(next) - CentreY(first) >= 0.5f * std::min(first.h, next.h)) break;
      ++end;
    }
    std::stable_sort(order_.begin() + row, order_.begin() + end,
                     [&](size_t a, size_t b) { return CentreX(ui_[a]) < CentreX(ui_[b]); });
    row = end;
  }
}

int UiFocus::Index() const {
  if (focused_ == 0) return -1;
  for (size_t i = 0; i < order_.size(); ++i)
    if (ui_[order_[i]].handle == focused_) return static_cast<int>(i);
  return -1;
}

uint64_t UiFocus::Focused() const {
  return Valid() ? focused_ : 0;
}

bool UiFocus::SliderFocused() const {
  int i = Index();
  return i >= 0 && ui_[order_[i]].kind == UIItem::Kind::Slider;
}

bool UiFocus::Reveal() {
  bool shown = visible_ && Valid();
  visible_ = true;
  if (!Valid()) focused_ = order_.empty() ? 0 : ui_[order_[0]].handle;
  return shown;
}

void UiFocus::Cycle(bool backwards) {
  if (!Reveal()) return;
  int n = static_cast<int>(order_.size());
  int i = (Index() + (backwards ? n - 1 : 1)) % n;
  focused_ = ui_[order_[i]].handle;
}

void UiFocus::Move(Dir dir) {
  if (!Reveal()) return;
  const UIItem& a = ui_[order_[Index()]];
  bool across = dir == Dir::Left || dir == Dir::Right;
  float sign = dir == Dir::Right || dir == Dir::Down ? 1.0f : -1.0f;
  // A control level with this one (their spans overlap across the way) beats any that is
  // not, however near: Right from a button goes along its row, not to a small one above.
  // Among level ones the nearest wins; among the others the nearest in the way's direction,
  // with sideways distance counting less.
  const UIItem* best = nullptr;
  bool bestLevel = false;
  float bestScore = 0;
  for (size_t i : order_) {
    const UIItem& b = ui_[i];
    if (b.handle == a.handle) continue;
    float ahead = sign * (across ? CentreX(b) - CentreX(a) : CentreY(b) - CentreY(a));
    if (ahead <= 1) continue;
    float gap =
        across ? SpanGap(a.x, a.x + a.w, b.x, b.x + b.w) : SpanGap(a.y, a.y + a.h, b.y, b.y + b.h);
    float side =
        across ? SpanGap(a.y, a.y + a.h, b.y, b.y + b.h) : SpanGap(a.x, a.x + a.w, b.x, b.x + b.w);
    float off = std::fabs(across ? CentreY(b) - CentreY(a) : CentreX(b) - CentreX(a));
    bool level = side == 0;
    float score = level ? gap + 0.1f * off : 13 * gap * gap + off * off;
    if (!best || (level && !bestLevel) || (level == bestLevel && score < bestScore)) {
      best = &b;
      bestLevel = level;
      bestScore = score;
    }
  }
  if (best) focused_ = best->handle;
}

void UiFocus::Queue(FrameInput& out, FrameInput::UIEvent::Kind kind, uint64_t handle, float value) {
  out.ui.push_back({kind, handle, value});
  if (kind == FrameInput::UIEvent::Kind::Click) return;
  for (auto& [h, v] : pending_)
    if (h == handle) {
      v = value;
      return;
    }
  pending_.push_back({handle, value});
}

void UiFocus::Press(FrameInput& out) {
  if (fullScreenAd_) {
    if (adClosable_) {
      out.closeAd = true;
      visible_ = true;
    }
    return;
  }
  if (!Reveal()) return;
  const UIItem& item = ui_[order_[Index()]];
  float on = item.on ? 1.0f : 0.0f;
  for (auto& [h, v] : pending_)
    if (h == item.handle) on = v;
  if (item.kind == UIItem::Kind::Button)
    Queue(out, FrameInput::UIEvent::Kind::Click, item.handle, 0);
  else if (item.kind == UIItem::Kind::Toggle)
    Queue(out, FrameInput::UIEvent::Kind::SetValue, item.handle, on > 0.5f ? 0.0f : 1.0f);
}

bool UiFocus::Step(int steps, FrameInput& out) {
  if (!SliderFocused()) return false;
  if (!Reveal()) return true;
  const UIItem& s = ui_[order_[Index()]];
  float value = s.value;
  for (auto& [h, v] : pending_)
    if (h == s.handle) value = v;
  float lo = std::min(s.minValue, s.maxValue), hi = std::max(s.minValue, s.maxValue);
  float step = (hi - lo) / 10;
  if (step <= 0) return true;
  // Land on whole tenths of the range, so a value dragged to 0.43 steps to 0.5 or 0.4.
  float x = (value - lo) / step;
  float t = (steps > 0 ? std::floor(x + 1e-3f) : std::ceil(x - 1e-3f)) + static_cast<float>(steps);
  float next = std::clamp(lo + t * step, lo, hi);
  if (next != value) Queue(out, FrameInput::UIEvent::Kind::SetValue, s.handle, next);
  return true;
}

bool UiFocus::Back(FrameInput& out) {
  if (!fullScreenAd_) return false;
  if (adClosable_) out.closeAd = true;
  return true;
}

bool UiFocus::Ring(Rect& r) const {
  if (!visible_) return false;
  if (fullScreenAd_) {
    r = closeRect_;
    return adClosable_;
  }
  int i = Index();
  if (i < 0) return false;
  const UIItem& item = ui_[order_[i]];
  r = {item.x, item.y, item.w, item.h};
  return true;
}

}  // namespace bp
