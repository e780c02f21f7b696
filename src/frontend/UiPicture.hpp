// The 2D layer on software GL, kept as a picture between frames. Most of the UI is the same
// frame after frame (buttons, labels, pedals, panels), and rasterising its thousands of small
// triangles (anti-aliased fringes, glyphs, outlines) costs software GL more than copying their
// pixels: so the UI is drawn into a window-sized texture of its own, only where its widgets
// changed (UiDamage), and that texture is laid over the 3D world where there is UI.
//
// The picture holds colour premultiplied by cover: drawn with ImGui's blending (colour SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA; alpha ONE, ONE_MINUS_SRC_ALPHA) over transparent, it is C, A with
// C + B (1 - A) what the layers drawn straight over a background B give, up to 8-bit rounding.
// Pieces that keep changing (the speed readout while driving, a held pedal) are not kept in
// the picture but drawn over it each frame, where nothing later in the picture overlaps them:
// drawing the picture again every frame would cost more than they do.
//
// It is drawn with the clip origin at the upper left, as GL drivers draw a window, and so
// stored top row first: a triangle edge through a pixel's centre (glyph quads of scaled fonts
// end on half pixels) then fills the same pixels in both.
#pragma once

#include <imgui.h>

#include <utility>
#include <vector>

#include "engine/UiDamage.hpp"
#include "frontend/UiPainter.hpp"
#include "frontend/UiRenderer.hpp"

namespace bp {

class Log;

class UiPicture {
 public:
  using Run = std::pair<unsigned, unsigned>;  // indices [first, second) of the frame's list

  // Compiles the program that lays the picture; false if GL refuses it (logged) or has no
  // glClipControl (before 4.5).
  bool Init(Log& log);
  void Shutdown();
  void Invalidate();  // draw it all again next frame (the font atlas changed)
  // Brings the picture up to this frame's list, painted as `pieces`, drawing again only where
  // they changed; leaves framebuffer 0 bound. False if the frame is not one it keeps (more
  // than one list or command, another origin or scale, UI over most of the window, the first
  // frames of a new screen): then draw the frame directly.
  bool Update(const ImDrawData& data, const std::vector<UiPainter::PieceEnd>& pieces,
              UiRenderer& ui);
  // The picture over the bound framebuffer where there is UI, then the pieces drawn over it,
  // from the frame Update was given.
  void Lay(const ImDrawData& data, UiRenderer& ui);

  // The pieces of a list of one command as painted: bounds and hash of each.
  static std::vector<UiPiece> PiecesOf(const ImDrawList& list,
                                       const std::vector<UiPainter::PieceEnd>& pieces);

 private:
  bool Resize(int width, int height);
  void LayPicture();
  // Clears the regions and draws the parts of the frame's list into them.
  void DrawAgain(const ImDrawData& data, const std::vector<PixelRect>& regions,
                 const std::vector<UiRenderer::Region>& parts, UiRenderer& ui);
  void Cover(const std::vector<UiPiece>& kept);  // the tiles laid, from the picture's pieces
  // Flags the pieces that changed within the last frames, by their place in the list.
  std::vector<bool> Changing(const std::vector<UiPiece>& now);

  static constexpr int kSettleFrames = 30;  // a piece unchanged this long goes into the picture
  static constexpr int kDeferFrames = 10;   // a new screen's frames drawn directly

  unsigned program_ = 0;
  int scaleLocation_ = -1, topRowLocation_ = -1;
  unsigned vao_ = 0, vbo_ = 0;
  unsigned fbo_ = 0, texture_ = 0;
  int width_ = 0, height_ = 0;
  bool valid_ = false;            // the texture holds shown_
  std::vector<UiPiece> shown_;    // what the picture was drawn from
  int coverVertices_ = 0;         // where it is laid, as triangles in vbo_: tiles over every piece
  std::vector<UiPiece> last_;     // every piece of the last frame
  std::vector<int> changedAt_;    // the frame each of them last changed
  int frame_ = 0;
  int deferred_ = 0;       // frames drawn directly in a row since much of the picture changed
  std::vector<Run> over_;  // index runs of the pieces drawn over it
};

}  // namespace bp
