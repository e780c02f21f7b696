#include "engine/UiDamage.hpp"

#include <algorithm>

namespace bp {

bool PixelRect::Overlaps(const PixelRect& o) const {
  return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
}

// The pieces both frames draw, in the same order, leave their pixels as they were; a pixel
// outside every other piece's bounds is drawn by those alone. They are found greedily: each of
// this frame's pieces matches the first equal piece after the last match.
std::vector<PixelRect> ChangedRegions(const std::vector<UiPiece>& before,
                                      const std::vector<UiPiece>& now) {
  std::vector<PixelRect> regions;
  std::vector<bool> kept(before.size(), false);
  size_t next = 0;
  for (const UiPiece& piece : now) {
    if (piece.bounds.Empty()) continue;
    size_t i = next;
    while (i < before.size() && !(before[i] == piece)) ++i;
    if (i < before.size()) {
      kept[i] = true;
      next = i + 1;
    } else {
      regions.push_back(piece.bounds);
    }
  }
  for (size_t i = 0; i < before.size(); ++i)
    if (!kept[i]) regions.push_back(before[i].bounds);
  JoinOverlapping(regions);
  return regions;
}

void JoinOverlapping(std::vector<PixelRect>& rects) {
  std::erase_if(rects, [](const PixelRect& r) { return r.Empty(); });
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size();) {
        if (!rects[i].Overlaps(rects[j])) {
          ++j;
          continue;
        }
        PixelRect& a = rects[i];
        const PixelRect& b = rects[j];
        a = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
             std::max(a.y1, b.y1)};
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        j = i + 1;  // the grown rectangle may now overlap one already passed
      }
  }
}

std::vector<bool> DrawnOver(const std::vector<UiPiece>& pieces, const std::vector<bool>& changing) {
  std::vector<bool> over(pieces.size(), false);
  std::vector<PixelRect> above;  // the bounds of later pieces kept in the picture
  for (size_t k = pieces.size(); k-- > 0;) {
    const PixelRect& b = pieces[k].bounds;
    over[k] = k < changing.size() && changing[k] &&
              std::none_of(above.begin(), above.end(),
                           [&](const PixelRect& r) { return r.Overlaps(b); });
    if (!over[k]) above.push_back(b);
  }
  return over;
}

// Row by row, runs of covered tiles; a run under one of the same width continues it.
std::vector<PixelRect> CoveringTiles(const std::vector<UiPiece>& pieces, int width, int height,
                                     int tile) {
  std::vector<PixelRect> rects;
  if (width <= 0 || height <= 0 || tile <= 0) return rects;
  const int cols = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
  std::vector<unsigned char> covered(static_cast<size_t>(cols) * rows, 0);
  for (const UiPiece& p : pieces) {
    PixelRect b{std::max(p.bounds.x0, 0), std::max(p.bounds.y0, 0), std::min(p.bounds.x1, width),
                std::min(p.bounds.y1, height)};
    if (b.Empty()) continue;
    for (int ty = b.y0 / tile; ty <= (b.y1 - 1) / tile; ++ty)
      std::fill_n(covered.begin() + ty * cols + b.x0 / tile, (b.x1 - 1) / tile - b.x0 / tile + 1,
                  1);
  }
  std::vector<size_t> above, here;  // rects ending on the row above, on this row
  for (int ty = 0; ty < rows; ++ty) {
    here.clear();
    for (int tx = 0; tx < cols;) {
      if (!covered[ty * cols + tx]) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < cols && covered[ty * cols + end]) ++end;
      PixelRect run{tx * tile, ty * tile, std::min(end * tile, width),
                    std::min((ty + 1) * tile, height)};
      auto same = std::find_if(above.begin(), above.end(), [&](size_t k) {
        return rects[k].x0 == run.x0 && rects[k].x1 == run.x1;
      });
      if (same != above.end()) {
        rects[*same].y1 = run.y1;
        here.push_back(*same);
      } else {
        here.push_back(rects.size());
        rects.push_back(run);
      }
      tx = end;
    }
    std::swap(above, here);
  }
  return rects;
}

}  // namespace bp
