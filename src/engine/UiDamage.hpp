// What of the 2D layer has to be drawn again. On software GL the front end keeps the UI in a
// picture of its own between frames: each widget it paints is a piece, the pixels it covers and
// a hash of its triangles; comparing a frame's pieces with those the picture was drawn from
// names the regions to draw again, and the pieces' tiles say where the picture is laid over the
// 3D world. Most frames change a few small regions (the clock, the speed, the minimap) or none.
//
//   PixelRect        a rectangle of whole pixels
//   UiPiece          one painted widget: its bounds and hash
//   ChangedRegions   where two frames' pieces draw different pixels
//   JoinOverlapping  rectangles made disjoint by joining the ones that overlap
//   CoveringTiles    disjoint rectangles of tiles covering every piece
//   DrawnOver        the pieces that keep changing and may be drawn over the picture instead
#pragma once

#include <cstdint>
#include <vector>

namespace bp {

// Pixels [x0, x1) x [y0, y1), y down from the window's top left corner.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  bool Overlaps(const PixelRect& o) const;  // share at least one pixel
  int Area() const { return Empty() ? 0 : (x1 - x0) * (y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};

// One widget as painted: every pixel its triangles touch lies in bounds; the hash covers
// everything that decides those pixels (positions, colours, texture coordinates, texture).
struct UiPiece {
  PixelRect bounds;
  uint64_t hash = 0;
  bool operator==(const UiPiece&) const = default;
};

// Disjoint regions outside which `now` draws the same pixels as `before`: the bounds of the
// pieces the one frame draws and the other does not, or draws in another order.
std::vector<PixelRect> ChangedRegions(const std::vector<UiPiece>& before,
                                      const std::vector<UiPiece>& now);

// Joins overlapping rectangles into their bounds until no two overlap; drops empty ones.
void JoinOverlapping(std::vector<PixelRect>& rects);

// Which pieces are drawn straight over the laid picture instead of kept in it: those that keep
// changing (`changing`, one flag a piece; the speed readout while driving, a pedal held) where
// no later piece of the picture overlaps them, so that drawing them last changes no pixel.
// Drawing those few every frame costs less than drawing them into the picture and laying it.
std::vector<bool> DrawnOver(const std::vector<UiPiece>& pieces, const std::vector<bool>& changing);

// Disjoint rectangles of `tile` x `tile` tiles, clipped to the screen, covering every piece.
std::vector<PixelRect> CoveringTiles(const std::vector<UiPiece>& pieces, int width, int height,
                                     int tile);

}  // namespace bp
