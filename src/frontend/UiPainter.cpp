#include "frontend/UiPainter.hpp"

#include <imgui.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Log.hpp"
#include "frontend/UiInput.hpp"

namespace bp {
namespace {

constexpr float kBaseSizes[3] = {18, 34, 64};  // atlas sizes at canvas scale 1
// Latin-1 plus dashes, ellipsis, arrows, bullet and the euro sign.
const ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0x2190, 0x2193, 0x20AC, 0x20AC,
                            0x2605, 0x2606, 0};  // ... the stars of a level

bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

ImU32 Col(Color c, float alphaScale = 1) {
  return ImGui::ColorConvertFloat4ToU32(
      ImVec4(c.r, c.g, c.b, std::clamp(c.a * alphaScale, 0.0f, 1.0f)));
}
ImU32 Rgba(int r, int g, int b, int a = 255) {
  return IM_COL32(r, g, b, a);
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}
float Luminance(Color c) {
  return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
ImVec2 V(float x, float y) {
  return ImVec2(x, y);
}

}  // namespace

bool UiPainter::FontsFit(float canvasScale) const {
  float s = std::max(canvasScale, 0.5f);
  return builtScale_ > 0 && s / builtScale_ < 1.4f && builtScale_ / s < 1.4f;
}

bool UiPainter::BuildFonts(Log& log, float canvasScale) {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  builtScale_ = std::max(canvasScale, 0.5f);
  if (!fontsLooked_) {
    fonts_ = FindUiFonts();
    fontsLooked_ = true;
    if (FileExists(fonts_.regular))
      log.Info("UI: font " + fonts_.family + " (" + fonts_.regular + ")");
  }
  bool haveFiles = FileExists(fonts_.regular) && FileExists(fonts_.bold);
  if (!haveFiles && !warnedFont_) {
    log.Warning("UI: fontconfig finds no sans-serif font with Latin letters; using the built-in font");
    warnedFont_ = true;
  }
  for (int i = 0; i < 3; ++i) {
    sizes_[i] = std::round(kBaseSizes[i] * builtScale_);
    if (haveFiles) {
      ImFontConfig cfg;
      cfg.OversampleH = 2;
      cfg.OversampleV = 1;
      regular_[i] = atlas->AddFontFromFileTTF(fonts_.regular.c_str(), sizes_[i], &cfg, kGlyphs);
      bold_[i] = atlas->AddFontFromFileTTF(fonts_.bold.c_str(), sizes_[i], &cfg, kGlyphs);
    }
    if (!regular_[i] || !bold_[i] || !haveFiles) {
      ImFontConfig cfg;
      cfg.SizePixels = sizes_[i];
      regular_[i] = bold_[i] = atlas->AddFontDefault(&cfg);
    }
  }
  return atlas->Build();
}

UiPainter::Sized UiPainter::Font(bool bold, float pixels) const {
  int i = 0;
  while (i < 2 && sizes_[i] < pixels * 0.95f) ++i;
  return {bold ? bold_[i] : regular_[i], pixels};
}

// A full-screen design of 1280 x 720 (ad cards, the controls screen) in the canvas's middle.
Rect UiPainter::Centred(Rect r) const {
  return ToPixels(Placed(r, Anchor::Centre, canvas_.width, canvas_.height));
}

// On whole pixels, so that edges are crisp and Fill can draw them hard (a shift of under half a
// pixel).
Rect UiPainter::ToPixels(Rect r) const {
  Vec2 p = canvas_.ToPixels(r.x, r.y), q = canvas_.ToPixels(r.x + r.w, r.y + r.h);
  float x = std::round(p.x), y = std::round(p.y);
  return {x, y, std::round(q.x) - x, std::round(q.y) - y};
}

// A filled rectangle as ImDrawList::AddRectFilled draws it, in pieces where its sides lie on
// whole pixels: only the rounded corners carry the anti-aliased fringe, the straight parts are
// drawn hard. A fringe on a whole-pixel edge reaches half a pixel in and half out, so it covers
// exactly the pixels a hard edge does, yet software GL shades every 4 x 4 block it touches.
void FillRoundedRect(ImDrawList& list, const ImVec2& a, const ImVec2& b, unsigned color,
                     float round, int corners) {
  if ((corners & ImDrawFlags_RoundCornersMask_) == 0) corners |= ImDrawFlags_RoundCornersAll;
  auto has = [&](int c) { return (corners & c) == c; };
  // ImGui's own limit on the rounding.
  const float asked = round;
  bool pairAcross = has(ImDrawFlags_RoundCornersTop) || has(ImDrawFlags_RoundCornersBottom);
  bool pairDown = has(ImDrawFlags_RoundCornersLeft) || has(ImDrawFlags_RoundCornersRight);
  round = std::min(round, std::fabs(b.x - a.x) * (pairAcross ? 0.5f : 1.0f) - 1.0f);
  round = std::min(round, std::fabs(b.y - a.y) * (pairDown ? 0.5f : 1.0f) - 1.0f);
  float k = std::ceil(round) + 1;  // a corner's square: its arc and a whole pixel to spare
  auto side = [&](int c) { return (corners & c) ? k : 0.0f; };
  float top = side(ImDrawFlags_RoundCornersTop), bottom = side(ImDrawFlags_RoundCornersBottom);
  float left = side(ImDrawFlags_RoundCornersLeft), right = side(ImDrawFlags_RoundCornersRight);
  // Pieces only pay where the straight parts are long: a small shape is fewer triangles whole.
  float straight = std::max(b.x - a.x - left - right, b.y - a.y - top - bottom);
  if (round <= 0 || !OnWholePixels(a, b) || top + bottom > b.y - a.y || left + right > b.x - a.x ||
      straight < 16) {
    list.AddRectFilled(a, b, color, asked, corners);
    return;
  }
  const struct {
    int flag;
    ImVec2 lo;
  } squares[] = {{ImDrawFlags_RoundCornersTopLeft, a},
                 {ImDrawFlags_RoundCornersTopRight, V(b.x - k, a.y)},
                 {ImDrawFlags_RoundCornersBottomLeft, V(a.x, b.y - k)},
                 {ImDrawFlags_RoundCornersBottomRight, V(b.x - k, b.y - k)}};
  for (const auto& q : squares)
    if (has(q.flag)) list.AddRectFilled(q.lo, V(q.lo.x + k, q.lo.y + k), color, round, q.flag);
  auto hard = [&](float x0, float y0, float x1, float y1) {
    if (x1 > x0 && y1 > y0) list.AddRectFilled(V(x0, y0), V(x1, y1), color);
  };
  auto corner = [&](int c) { return has(c) ? k : 0.0f; };
  hard(a.x + corner(ImDrawFlags_RoundCornersTopLeft), a.y,
       b.x - corner(ImDrawFlags_RoundCornersTopRight), a.y + top);
  hard(a.x, a.y + top, b.x, b.y - bottom);
  hard(a.x + corner(ImDrawFlags_RoundCornersBottomLeft), b.y - bottom,
       b.x - corner(ImDrawFlags_RoundCornersBottomRight), b.y);
}

bool OnWholePixels(const ImVec2& a, const ImVec2& b) {
  auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
  return whole(a.x) && whole(a.y) && whole(b.x) && whole(b.y);
}

void UiPainter::Fill(const ImVec2& a, const ImVec2& b, unsigned color, float round, int corners) {
  FillRoundedRect(*dl_, a, b, color, round, corners);
}

// A small square panel (the minimap's path and its ends): a rounded square with a faint light
// rim. As a panel, its corners in pieces and the rim's stroke take 100-170 triangles, each of
// which costs software GL whole 4 x 4 blocks; the rim as a lit fill under the panel's colour
// inset by the rim's width looks the same at this size in a fraction of them.
void UiPainter::Dot(Rect r, Color color) {
  float round = std::min(14 * canvas_.scale, r.h * 0.5f);
  // The rim is white at 28/255 over the outer 1.25 px (a 1.5 px stroke half a pixel in).
  float rim = 0.5f + 0.5f * std::max(1.0f, 1.5f * canvas_.scale);
  dl_->AddRectFilled(V(r.x, r.y), V(r.x + r.w, r.y + r.h),
                     Col(Mix(color, Color{1, 1, 1, 1}, 28.0f / 255)), round);
  if (r.w - 2 * rim >= 1)
    dl_->AddRectFilled(V(r.x + rim, r.y + rim), V(r.x + r.w - rim, r.y + r.h - rim), Col(color),
                       std::max(0.0f, round - rim));
}

// Lines of text in a pixel rectangle, centred vertically, shrunk to fit its width.
void UiPainter::Text(const std::string& text, Rect r, float size, unsigned color, int align,
                     bool bold, bool shadow) {
  if (text.empty() || size <= 0) return;
  Sized f = Font(bold, size);
  std::vector<std::pair<const char*, const char*>> lines;
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  for (const char* p = begin;; ++p)
    if (p == end || *p == '\n') {
      lines.push_back({begin, p});
      if (p == end) break;
      begin = p + 1;
    }
  float widest = 0;
  for (auto& [b, e] : lines)
    widest = std::max(widest, f.font->CalcTextSizeA(f.size, FLT_MAX, 0, b, e).x);
  if (widest > r.w && widest > 0) f.size *= std::max(r.w / widest, 0.35f);
  float lineH = f.size * 1.15f;
  float y = r.y + (r.h - lineH * lines.size()) * 0.5f + (lineH - f.size) * 0.5f;
  for (auto& [b, e] : lines) {
    float w = f.font->CalcTextSizeA(f.size, FLT_MAX, 0, b, e).x;
    float x = align == 0 ? r.x : align == 2 ? r.x + r.w - w : r.x + (r.w - w) * 0.5f;
    if (shadow) {
      float o = std::max(1.0f, f.size * 0.06f);
      dl_->AddText(f.font, f.size, V(x + o, y + o), Rgba(0, 0, 0, ((color >> 24) & 0xFF) * 6 / 10),
                   b, e);
    }
    dl_->AddText(f.font, f.size, V(x, y), color, b, e);
    y += lineH;
  }
}

void UiPainter::Item(const UIItem& item, const UiInput& input) {
  Rect r = ToPixels({item.x, item.y, item.w, item.h});
  if (r.w <= 0 || r.h <= 0) return;
  float s = canvas_.scale;
  float fontPx = item.fontSize * s * textScale_;
  ImVec2 a = V(r.x, r.y), b = V(r.x + r.w, r.y + r.h);
  switch (item.kind) {
    case UIItem::Kind::Panel: {
      float round = std::min(14 * s, r.h * 0.5f);
      if (r.w == r.h && r.w <= 16 * s && item.color.a >= 1 && item.text.empty()) {
        Dot(r, item.color);
        break;
      }
      Fill(a, b, Col(item.color), round);
      if (item.color.a > 0.3f)
        dl_->AddRect(a, b, Rgba(255, 255, 255, 28), round, 0, std::max(1.0f, 1.5f * s));
      if (!item.text.empty())
        Text(item.text, r, fontPx, Rgba(255, 255, 255), item.align, true, true);
      break;
    }
    case UIItem::Kind::Image: {
      float round = std::min(6 * s, r.h * 0.5f);
      Fill(a, b, Col(item.color), round);
      // The image's name, faint, so a missing picture still says what it is.
      unsigned ink = Luminance(item.color) > 0.55f ? Rgba(0, 0, 0, 90) : Rgba(255, 255, 255, 110);
      if (!item.text.empty() && r.h > 12 * s)
        Text(item.text, {r.x + 4 * s, r.y, r.w - 8 * s, r.h}, std::min(16 * s, r.h * 0.5f), ink, 1,
             false);
      break;
    }
    case UIItem::Kind::Text: {
      // A label may stand over the 3D world in any colour, so every label casts a shadow.
      Text(item.text, r, fontPx, Col(item.color), item.align, item.fontSize >= 28, true);
      break;
    }
    case UIItem::Kind::Button: {
      Color base = item.color;
      bool pressed = input.Holding(item.handle);
      bool hovered = input.Hovered() == item.handle;
      float alpha = 1;
      if (!item.interactable) {
        float l = Luminance(base);
        base = Mix(base, Color{l, l, l, base.a}, 0.75f);
        alpha = 0.5f;
      } else if (pressed) {
        base = Mix(base, Color{0, 0, 0, base.a}, 0.25f);
      } else if (hovered) {
        base = Mix(base, Color{1, 1, 1, base.a}, 0.15f);
      }
      float round = std::min(12 * s, r.h * 0.3f);
      float drop = pressed ? 1 * s : 4 * s;
      if (pressed) {
        a.y += 3 * s;
        b.y += 3 * s;
      }
      // The drop shadow; under an opaque button only its lower edge shows, so only that is
      // filled (software GL pays for every covered pixel).
      bool opaque = base.a * alpha >= 1;
      float shadowTop = a.y + drop;
      ImDrawFlags corners = ImDrawFlags_RoundCornersAll;
      if (opaque && b.y - round > shadowTop) {
        shadowTop = b.y - round;
        corners = ImDrawFlags_RoundCornersBottom;
      }
      Fill(V(a.x, shadowTop), V(b.x, b.y + drop),
           Rgba(0, 0, 0, static_cast<int>(70 * alpha * base.a)), round, corners);
      // A soft highlight on the upper half. On an opaque button the upper half is filled in
      // the lit colour itself, the lower half reaching a little under it: each pixel is filled
      // once. The lower half's edge under the upper is hard only on whole pixels (see Fill).
      const float lit = 30.0f / 255;
      float mid = a.y + r.h * 0.5f;
      if (opaque && OnWholePixels(a, V(b.x, mid))) {
        Fill(V(a.x, mid - 2), b, Col(base), round, ImDrawFlags_RoundCornersBottom);
        Fill(a, V(b.x, mid), Col(Mix(base, Color{1, 1, 1, 1}, lit)), round,
             ImDrawFlags_RoundCornersTop);
      } else {
        Fill(a, b, Col(base, alpha), round);
        Fill(a, V(b.x, mid), Rgba(255, 255, 255, static_cast<int>(30 * alpha)), round,
             ImDrawFlags_RoundCornersTop);
      }
      dl_->AddRect(a, b, Rgba(0, 0, 0, static_cast<int>(60 * alpha)), round, 0, std::max(1.0f, s));
      unsigned ink = Luminance(base) > 0.62f ? Rgba(30, 30, 34) : Rgba(255, 255, 255);
      if (!item.interactable) ink = Rgba(235, 235, 235, 150);
      Text(item.text, {a.x + 6 * s, a.y, r.w - 12 * s, r.h}, fontPx, ink, 1, true,
           Luminance(base) <= 0.62f);
      break;
    }
    case UIItem::Kind::Slider: {
      float value = item.value;
      input.SliderDragged(item.handle, value);
      float range = item.maxValue - item.minValue;
      float t = range != 0 ? std::clamp((value - item.minValue) / range, 0.0f, 1.0f) : 0;
      float knob = r.h * 0.5f;
      float cy = r.y + r.h * 0.5f, th = std::max(r.h * 0.28f, 3.0f);
      float x0 = r.x + knob, x1 = r.x + r.w - knob, kx = x0 + (x1 - x0) * t;
      // A slider nobody can move is a gauge (the splash screen's progress): a full-height bar
      // with no knob.
      if (!item.interactable) {
        Fill(V(r.x, r.y), V(r.x + r.w, r.y + r.h), Rgba(200, 208, 222, 90), r.h * 0.5f);
        Fill(V(r.x, r.y), V(r.x + std::max(r.h, r.w * t), r.y + r.h), Col(item.color, 1),
             r.h * 0.5f);
        break;
      }
      float alpha = 1;
      // The empty track is light, so it still shows on the dark settings cards.
      Fill(V(x0 - th * 0.5f, cy - th * 0.5f), V(x1 + th * 0.5f, cy + th * 0.5f),
           Rgba(200, 208, 222, static_cast<int>(90 * alpha)), th);
      Fill(V(x0 - th * 0.5f, cy - th * 0.5f), V(kx, cy + th * 0.5f), Col(item.color, alpha), th);
      dl_->AddCircleFilled(V(kx, cy + 2 * s), knob * 0.85f, Rgba(0, 0, 0, 60), 24);
      dl_->AddCircleFilled(V(kx, cy), knob * 0.85f,
                           Rgba(250, 250, 250, static_cast<int>(255 * alpha)), 24);
      dl_->AddCircle(V(kx, cy), knob * 0.85f, Col(item.color, alpha), 24, std::max(1.5f, 2 * s));
      break;
    }
    case UIItem::Kind::Toggle: {
      float h = std::min(r.h, 40 * s), w = h * 1.8f;
      float y0 = r.y + (r.h - h) * 0.5f;
      float alpha = item.interactable ? 1 : 0.5f;
      Color track = item.on ? item.color : Color{0.35f, 0.37f, 0.42f, 1};
      Fill(V(r.x, y0), V(r.x + w, y0 + h), Col(track, alpha), h * 0.5f);
      float kx = item.on ? r.x + w - h * 0.5f : r.x + h * 0.5f;
      dl_->AddCircleFilled(V(kx, y0 + h * 0.5f), h * 0.42f,
                           Rgba(250, 250, 250, static_cast<int>(255 * alpha)), 24);
      Text(item.text, {r.x + w + 10 * s, r.y, r.w - w - 10 * s, r.h}, fontPx,
           Rgba(255, 255, 255, static_cast<int>(255 * alpha)), 0, false, true);
      break;
    }
  }
}

void UiPainter::Hud(const DrivingHud& hud, const UiInput& input, float wheelDegrees) {
  float s = canvas_.scale;
  const hud::Layout l = hud::Layout::For(canvas_.width, canvas_.height);
  auto pedal = [&](Rect ref, const char* label, bool held, Color color) {
    Rect r = ToPixels(ref);
    float inset = held ? 5 * s : 0;
    ImVec2 a = V(r.x + inset, r.y + inset), b = V(r.x + r.w - inset, r.y + r.h - inset);
    // The drop shadow only where it shows below the pedal (software GL pays for every pixel).
    Fill(V(a.x, b.y - 14 * s), V(b.x, b.y + 5 * s), Rgba(0, 0, 0, 80), 14 * s,
         ImDrawFlags_RoundCornersBottom);
    Fill(a, b, held ? Rgba(70, 72, 78, 235) : Rgba(48, 50, 56, 215), 14 * s);
    dl_->AddRect(a, b, Col(color, 0.9f), 14 * s, 0, 3 * s);
    // Rubber ridges.
    for (float y = a.y + 22 * s; y < b.y - 40 * s; y += 16 * s)
      dl_->AddLine(V(a.x + 16 * s, y), V(b.x - 16 * s, y), Rgba(110, 112, 120, 200), 4 * s);
    Text(label, {a.x, b.y - 36 * s, b.x - a.x, 30 * s}, 20 * s, Col(color), 1, true);
    EndPiece();
  };
  if (hud.scheme == 2) {
    Vec2 c = canvas_.ToPixels(l.wheelX, l.wheelY);
    float R = hud::kWheelRadius * s;
    float rim = 22 * s;
    float turn = wheelDegrees * kDegToRad;
    ImU32 dark = Rgba(35, 36, 42, 225), light = Rgba(85, 88, 98, 235);
    dl_->AddCircleFilled(V(c.x, c.y + 5 * s), R, Rgba(0, 0, 0, 60), 48);
    dl_->AddCircle(V(c.x, c.y), R - rim * 0.5f, dark, 64, rim);
    dl_->AddCircle(V(c.x, c.y), R - rim, light, 64, 2.5f * s);
    // Three spokes and the hub, turned with the wheel.
    for (float spoke : {0.0f, 0.5f * kPi, kPi}) {
      float ang = turn + spoke;
      ImVec2 tip = V(c.x + std::cos(ang) * (R - rim), c.y + std::sin(ang) * (R - rim));
      dl_->AddLine(V(c.x, c.y), tip, dark, 20 * s);
    }
    dl_->AddCircleFilled(V(c.x, c.y), R * 0.28f, dark, 32);
    dl_->AddCircle(V(c.x, c.y), R * 0.28f, light, 32, 2 * s);
    // Top-centre marker so the turn reads at a glance.
    float m = turn - 0.5f * kPi;
    ImVec2 mk = V(c.x + std::cos(m) * (R - rim * 0.5f), c.y + std::sin(m) * (R - rim * 0.5f));
    dl_->AddCircleFilled(mk, rim * 0.42f, Rgba(255, 196, 0), 16);
    EndPiece();
  } else {
    auto arrow = [&](Rect ref, bool left, bool held) {
      Rect r = ToPixels(ref);
      ImVec2 a = V(r.x, r.y), b = V(r.x + r.w, r.y + r.h);
      Fill(V(a.x, b.y - 18 * s), V(b.x, b.y + 5 * s), Rgba(0, 0, 0, 80), 18 * s,
           ImDrawFlags_RoundCornersBottom);
      Fill(a, b, held ? Rgba(75, 78, 86, 235) : Rgba(40, 42, 48, 210), 18 * s);
      float cx = r.x + r.w * 0.5f, cy = r.y + r.h * 0.5f, k = r.h * 0.28f;
      float dir = left ? -1.0f : 1.0f;
      dl_->AddTriangleFilled(V(cx + dir * k, cy), V(cx - dir * k * 0.7f, cy - k),
                             V(cx - dir * k * 0.7f, cy + k),
                             held ? Rgba(255, 210, 60) : Rgba(235, 235, 235));
      EndPiece();
    };
    arrow(l.left, true, input.HudHeld(UiInput::Left));
    arrow(l.right, false, input.HudHeld(UiInput::Right));
  }
  pedal(l.brake, "BRAKE", input.HudHeld(UiInput::Brake), {0.95f, 0.35f, 0.3f, 1});
  pedal(l.accelerator, "GAS", input.HudHeld(UiInput::Accelerator), {0.35f, 0.85f, 0.4f, 1});

  // Gear: D or R.
  Rect g = ToPixels(l.gear);
  Fill(V(g.x, g.y), V(g.x + g.w, g.y + g.h), Rgba(20, 22, 28, 200), 10 * s);
  Color gc = hud.reverse ? Color{1, 0.35f, 0.3f, 1} : Color{0.4f, 0.9f, 0.45f, 1};
  dl_->AddRect(V(g.x, g.y), V(g.x + g.w, g.y + g.h), Col(gc), 10 * s, 0, 2.5f * s);
  Text(hud.reverse ? "R" : "D", g, 44 * s, Col(gc), 1, true);
  EndPiece();

  // Speed readout.
  Rect sp = ToPixels(l.speed);
  Fill(V(sp.x, sp.y), V(sp.x + sp.w, sp.y + sp.h), Rgba(20, 22, 28, 170), sp.h * 0.5f);
  char speed[32];
  std::snprintf(speed, sizeof speed, "%d km/h",
                static_cast<int>(std::lround(std::fabs(hud.speedKmh))));
  Text(speed, sp, 34 * s, Rgba(255, 255, 255), 1, true);
  EndPiece();
}

namespace {

// Breaks text into lines of about `width` characters at spaces.
std::string Wrapped(const std::string& text, size_t width) {
  std::string out, line;
  size_t start = 0;
  while (start <= text.size()) {
    size_t space = text.find(' ', start);
    std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    if (space == std::string::npos) break;
    start = space + 1;
  }
  return out + line;
}

const char* const kCardBadge[] = {"TIP", "IN THE SHOP", "NEW MODE"};

}  // namespace

// The house network's card: the panels' dark glass and yellow of the game's own menus, and a
// badge that says whose card it is.
void UiPainter::HouseCard(const AdItem& ad, int pixelWidth, int pixelHeight) {
  float s = canvas_.scale;
  const ImU32 yellow = Rgba(255, 204, 0), ink = Rgba(24, 26, 32), white = Rgba(255, 255, 255),
              soft = Rgba(214, 218, 228);
  const char* badge = kCardBadge[std::clamp(ad.cardKind, 0, 2)];
  auto panel = [&](Rect r, float round) {
    Fill(V(r.x, r.y + 4 * s), V(r.x + r.w, r.y + r.h + 4 * s), Rgba(0, 0, 0, 70), round);
    Fill(V(r.x, r.y), V(r.x + r.w, r.y + r.h), Rgba(16, 20, 30, 236), round);
    dl_->AddRect(V(r.x, r.y), V(r.x + r.w, r.y + r.h), Col(Color{1, 0.8f, 0, 0.85f}), round, 0,
                 std::max(1.5f, 2 * s));
  };
  auto pill = [&](Rect r, const std::string& text, float size) {
    Fill(V(r.x, r.y), V(r.x + r.w, r.y + r.h), yellow, r.h * 0.5f);
    Text(text, r, size, ink, 1, true);
  };
  if (ad.kind == AdItem::Kind::Banner) {
    Rect r = ToPixels(BannerRect(ad, canvas_.width, canvas_.height));
    panel(r, 8 * s);
    if (ad.h <= 120) {
      // A strip: who it is from and the card's title, then its sentence.
      Rect tag{r.x + 8 * s, r.y + 6 * s, 168 * s, 18 * s};
      pill(tag, std::string("BUS PARKING \xC2\xB7 ") + badge, 11 * s);
      std::string line = ad.title + (ad.price.empty() ? "" : "  " + ad.price + " cash");
      Text(line, {tag.x + tag.w + 8 * s, r.y + 4 * s, r.w - tag.w - 24 * s, 22 * s}, 16 * s, yellow,
           0, true);
      Text(ad.text, {r.x + 10 * s, r.y + 26 * s, r.w - 20 * s, 20 * s}, 14 * s, soft, 0, false);
      return;
    }
    pill({r.x + 12 * s, r.y + 12 * s, 190 * s, 26 * s}, std::string("BUS PARKING \xC2\xB7 ") + badge,
         13 * s);
    Text(ad.title, {r.x + 12 * s, r.y + 46 * s, r.w - 24 * s, 40 * s}, 28 * s, yellow, 1, true, true);
    Text(Wrapped(ad.text, 30), {r.x + 14 * s, r.y + 92 * s, r.w - 28 * s, 96 * s}, 18 * s, white,
         1, false);
    if (!ad.price.empty()) {
      Rect price{r.x + r.w * 0.5f - 80 * s, r.y + r.h - 52 * s, 160 * s, 36 * s};
      pill(price, ad.price + " cash", 20 * s);
    }
    return;
  }
  // Full screen: the whole window dims, the card sits in the middle of it.
  Fill(V(0, 0), V(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)),
       Rgba(6, 8, 14, 215));
  Rect card = Centred({240, 110, 800, 500});
  panel(card, 22 * s);
  pill(Centred({480, 140, 320, 44}), std::string("FROM BUS PARKING \xC2\xB7 ") + badge, 20 * s);
  Text(ad.title, Centred({270, 210, 740, 90}), 60 * s, yellow, 1, true, true);
  Text(Wrapped(ad.text, 44), Centred({290, 310, 700, 150}), 30 * s, white, 1, false, true);
  if (!ad.price.empty()) pill(Centred({520, 480, 240, 60}), ad.price + " cash", 32 * s);
  Text("This is the game's own card, not an advertiser's.", Centred({270, 560, 740, 36}), 20 * s,
       soft, 1, false);
  if (ad.closable) AdCloseButton();
}

void UiPainter::AdCloseButton() {
  float s = canvas_.scale;
  Rect c = ToPixels(AdCloseRect(canvas_.width, canvas_.height));
  ImVec2 m = V(c.x + c.w * 0.5f, c.y + c.h * 0.5f);
  float rad = c.w * 0.42f, k = rad * 0.42f;
  const ImU32 ink = Rgba(30, 30, 34);
  dl_->AddCircleFilled(m, rad, Rgba(250, 250, 250), 32);
  dl_->AddCircle(m, rad, Rgba(0, 0, 0, 120), 32, 2 * s);
  dl_->AddLine(V(m.x - k, m.y - k), V(m.x + k, m.y + k), ink, 5 * s);
  dl_->AddLine(V(m.x - k, m.y + k), V(m.x + k, m.y - k), ink, 5 * s);
}

void UiPainter::Ad(const AdItem& ad, int pixelWidth, int pixelHeight) {
  if (ad.house) {
    HouseCard(ad, pixelWidth, pixelHeight);
    return;
  }
  float s = canvas_.scale;
  const ImU32 tagColor = Rgba(255, 204, 0), ink = Rgba(30, 30, 34);
  if (ad.kind == AdItem::Kind::Banner) {
    Rect r = ToPixels(BannerRect(ad, canvas_.width, canvas_.height));
    ImVec2 a = V(r.x, r.y), b = V(r.x + r.w, r.y + r.h);
    Fill(a, b, Rgba(248, 247, 240, 245));
    dl_->AddRect(a, b, Rgba(120, 120, 120, 255), 0, 0, std::max(1.0f, s));
    bool tall = ad.h > 120;
    Rect tag = tall ? Rect{r.x + 8 * s, r.y + 8 * s, 96 * s, 26 * s}
                    : Rect{r.x + 6 * s, r.y + (r.h - 24 * s) * 0.5f, 84 * s, 24 * s};
    Fill(V(tag.x, tag.y), V(tag.x + tag.w, tag.y + tag.h), tagColor, 4 * s);
    Text("TEST AD", tag, 16 * s, ink, 1, true);
    std::string label = ad.text.empty() ? "Test banner" : ad.text;
    if (tall) {
      Rect pic{r.x + 12 * s, r.y + 44 * s, r.w - 24 * s, r.h - 100 * s};
      dl_->AddRectFilledMultiColor(V(pic.x, pic.y), V(pic.x + pic.w, pic.y + pic.h),
                                   Rgba(90, 160, 230), Rgba(120, 200, 170), Rgba(250, 210, 120),
                                   Rgba(230, 140, 120));
      Text(label, {r.x + 8 * s, r.y + r.h - 50 * s, r.w - 16 * s, 44 * s}, 20 * s, ink, 1, false);
    } else {
      Text(label, {tag.x + tag.w + 8 * s, r.y, r.w - tag.w - 22 * s, r.h}, 18 * s, ink, 0, false);
    }
    return;
  }
  // Full-screen ads cover the whole window, not only the canvas.
  Fill(V(0, 0), V(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)),
       Rgba(8, 10, 16, 235));
  Rect card = Centred({190, 90, 900, 540});
  ImVec2 a = V(card.x, card.y), b = V(card.x + card.w, card.y + card.h);
  dl_->AddRectFilledMultiColor(a, b, Rgba(40, 90, 170), Rgba(60, 150, 160), Rgba(230, 170, 80),
                               Rgba(180, 70, 90));
  dl_->AddRect(a, b, Rgba(255, 255, 255, 90), 0, 0, 2 * s);
  Rect tag = Centred({540, 130, 200, 50});
  Fill(V(tag.x, tag.y), V(tag.x + tag.w, tag.y + tag.h), tagColor, 8 * s);
  Text("TEST AD", tag, 32 * s, ink, 1, true);
  bool video = ad.kind == AdItem::Kind::RewardedVideo;
  std::string title = !ad.text.empty() ? ad.text : video ? "Rewarded video" : "Interstitial";
  Text(title, Centred({220, 220, 840, 80}), 46 * s, Rgba(255, 255, 255), 1, true, true);
  if (video) {
    char line[64];
    if (ad.secondsLeft > 0)
      std::snprintf(line, sizeof line, "Reward in %d s",
                    static_cast<int>(std::ceil(ad.secondsLeft)));
    else
      std::snprintf(line, sizeof line, "Reward earned");
    Text(line, Centred({220, 330, 840, 70}), 40 * s, Rgba(255, 255, 255), 1, true, true);
    Rect bar = Centred({340, 440, 600, 18});
    Fill(V(bar.x, bar.y), V(bar.x + bar.w, bar.y + bar.h), Rgba(0, 0, 0, 110), bar.h * 0.5f);
    // The bar fills over the countdown; its length is unknown, so it eases towards full.
    float t = ad.secondsLeft > 0 ? 1.0f / (1.0f + ad.secondsLeft * 0.25f) : 1.0f;
    Fill(V(bar.x, bar.y), V(bar.x + bar.w * t, bar.y + bar.h), tagColor, bar.h * 0.5f);
  } else {
    Text("This is where the advertiser's picture would be.", Centred({220, 340, 840, 60}), 26 * s,
         Rgba(255, 255, 255, 230), 1, false, true);
  }
  if (ad.closable) AdCloseButton();
}

// A white outline with a soft pulsing cyan glow, drawn just outside the control. White and
// cyan keep it apart from the yellow the menus use to mark a chosen option; a dark
// under-stroke keeps it visible on white and yellow buttons.
void UiPainter::FocusRing(Rect ref) {
  float s = canvas_.scale;
  Rect r = ToPixels(ref);
  float pad = 5 * s;
  ImVec2 a = V(r.x - pad, r.y - pad), b = V(r.x + r.w + pad, r.y + r.h + pad);
  float round = std::min(14 * s, (b.y - a.y) * 0.35f);
  float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(ImGui::GetTime()) * 5);
  for (int i = 3; i >= 1; --i) {
    float g = i * 3 * s;
    dl_->AddRect(V(a.x - g, a.y - g), V(b.x + g, b.y + g),
                 Rgba(70, 200, 255, static_cast<int>((90 + 80 * pulse) / i)), round + g, 0, 3 * s);
  }
  dl_->AddRect(a, b, Rgba(10, 12, 18, 220), round, 0, 8 * s);
  dl_->AddRect(a, b, Rgba(255, 255, 255), round, 0, 4 * s);
}

// The controls screen over a dimmed window: an action a row, its keys and its pad buttons.
void UiPainter::Controls(const ControlsScreen& cs, int pixelWidth, int pixelHeight) {
  float s = canvas_.scale;
  Fill(V(0, 0), V(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)),
       Rgba(0, 0, 0, 140));
  Rect box = Centred(ControlsScreen::kPanel);
  Fill(V(box.x, box.y), V(box.x + box.w, box.y + box.h), Rgba(12, 14, 20, 235), 16 * s);
  dl_->AddRect(V(box.x, box.y), V(box.x + box.w, box.y + box.h), Rgba(255, 204, 0, 200), 16 * s, 0,
               2 * s);
  Text("Controls", Centred({170, 28, 940, 40}), 30 * s, Rgba(255, 204, 0), 1, true);
  const ImU32 head = Rgba(255, 204, 0), white = Rgba(255, 255, 255), soft = Rgba(200, 205, 216);
  Text("Keyboard", Centred({ControlsScreen::kKeysX, 66, ControlsScreen::kCellW, 26}), 18 * s, head,
       1, true);
  Text("Gamepad", Centred({ControlsScreen::kPadX, 66, ControlsScreen::kCellW, 26}), 18 * s, head,
       1, true);
  for (int r = 0; r < int(cs.rows.size()); ++r) {
    const auto& row = cs.rows[r];
    float y = ControlsScreen::kTop + r * ControlsScreen::kRowH;
    bool last = r + 1 == int(cs.rows.size());
    Text(row.label, Centred({ControlsScreen::kLabelX, y, 310, ControlsScreen::kRowH - 3}), 18 * s,
         last ? head : white, 0, last);
    for (int c = 0; c < 2; ++c) {
      if (last && c == 1) continue;
      Rect cell = Centred(ControlsScreen::Cell(r, c));
      bool focused = r == cs.row && (c == cs.column || last);
      ImU32 fill = focused ? (cs.waiting ? Rgba(255, 204, 0, 230) : Rgba(70, 200, 255, 90))
                           : Rgba(255, 255, 255, 18);
      Fill(V(cell.x, cell.y), V(cell.x + cell.w, cell.y + cell.h), fill, 6 * s);
      if (last) continue;
      std::string text = focused && cs.waiting ? "press..." : (c == 0 ? row.keys : row.pad);
      Text(text, cell, 17 * s, focused && cs.waiting ? Rgba(20, 20, 24) : soft, 1, false);
    }
  }
  Text(cs.note, Centred({190, 660, 900, 30}), 18 * s, soft, 1, false);
}

void UiPainter::Paint(ImDrawList* list, const RenderView& view, const UiInput& input,
                      const Canvas& canvas, int pixelWidth, int pixelHeight, float wheelDegrees,
                      const Rect* focus, const ControlsScreen* controls) {
  dl_ = list;
  canvas_ = canvas;
  pieces_.clear();
  if (view.hud.visible) Hud(view.hud, input, wheelDegrees);
  for (const UIItem& item : view.ui) {
    Item(item, input);
    EndPiece();
  }
  for (const AdItem& ad : view.ads)
    if (ad.kind == AdItem::Kind::Banner) {
      Ad(ad, pixelWidth, pixelHeight);
      EndPiece();
    }
  for (const AdItem& ad : view.ads)
    if (ad.kind != AdItem::Kind::Banner) {
      Ad(ad, pixelWidth, pixelHeight);
      EndPiece();
    }
  if (focus) FocusRing(*focus);
  EndPiece();
  if (controls && controls->open) Controls(*controls, pixelWidth, pixelHeight);
  EndPiece();
  dl_ = nullptr;
}

void UiPainter::EndPiece() {
  PieceEnd end{dl_->IdxBuffer.Size, dl_->VtxBuffer.Size};
  int begin = pieces_.empty() ? 0 : pieces_.back().indices;
  if (end.indices > begin) pieces_.push_back(end);
}

}  // namespace bp
