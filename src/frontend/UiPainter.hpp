// Paints the 2D layer with ImGui draw lists: UI items, the driving controls, the ads (test
// ads and the house network's cards) and the controls screen, laid out on the canvas.
#pragma once

#include <string>
#include <vector>

#include "engine/RenderView.hpp"
#include "frontend/SystemFonts.hpp"
#include "frontend/UiLayout.hpp"

struct ImDrawList;
struct ImFont;
struct ImVec2;

namespace bp {

class Log;
class UiInput;

// A filled rectangle as ImDrawList::AddRectFilled draws it (corners: ImDrawFlags), the same
// pixels for fewer: where its sides lie on whole pixels only its rounded corners are drawn
// with the anti-aliased fringe.
void FillRoundedRect(ImDrawList& list, const ImVec2& a, const ImVec2& b, unsigned color,
                     float round = 0, int corners = 0);
bool OnWholePixels(const ImVec2& a, const ImVec2& b);  // both corners on pixel edges

class UiPainter {
 public:
  bool BuildFonts(Log& log, float canvasScale);  // (re)fills ImGui's font atlas for this scale
  bool FontsFit(float canvasScale) const;        // the atlas still suits this scale
  void SetTextScale(float scale) { textScale_ = scale; }  // UI label size multiplier
  // wheelDegrees: the steering wheel as drawn; focus: the keyboard/gamepad focus to outline
  // (null for none), on the reference canvas; controls: the controls screen, if open.
  void Paint(ImDrawList* list, const RenderView& view, const UiInput& input, const Canvas& canvas,
             int pixelWidth, int pixelHeight, float wheelDegrees, const Rect* focus,
             const ControlsScreen* controls);
  // Where each widget of the last Paint ends in its list: its indices end at `indices`, its
  // vertices at `vertices` (each begins where the one before ends).
  struct PieceEnd {
    int indices = 0, vertices = 0;
  };
  const std::vector<PieceEnd>& Pieces() const { return pieces_; }

 private:
  struct Sized {
    ImFont* font;
    float size;
  };
  Sized Font(bool bold, float pixels) const;
  void Text(const std::string& text, Rect r, float size, unsigned color, int align, bool bold,
            bool shadow = false);
  // FillRoundedRect into the list being painted.
  void Fill(const ImVec2& a, const ImVec2& b, unsigned color, float round = 0, int corners = 0);
  void Dot(Rect r, Color color);  // a small round panel, opaque
  Rect ToPixels(Rect r) const;
  Rect Centred(Rect r) const;
  void Item(const UIItem& item, const UiInput& input);
  void Hud(const DrivingHud& hud, const UiInput& input, float wheelDegrees);
  void Ad(const AdItem& ad, int pixelWidth, int pixelHeight);
  void HouseCard(const AdItem& ad, int pixelWidth, int pixelHeight);
  void AdCloseButton();
  void FocusRing(Rect r);
  void Controls(const ControlsScreen& controls, int pixelWidth, int pixelHeight);
  void EndPiece();  // the widget painted since the last piece's end is one piece

  ImFont* regular_[3] = {};
  ImFont* bold_[3] = {};
  float sizes_[3] = {};
  float builtScale_ = 0;
  bool warnedFont_ = false;
  bool fontsLooked_ = false;
  UiFontFiles fonts_;
  float textScale_ = 1;
  // Valid during Paint.
  ImDrawList* dl_ = nullptr;
  Canvas canvas_;
  std::vector<PieceEnd> pieces_;
};

}  // namespace bp
