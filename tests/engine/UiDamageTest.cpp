// The UI picture is drawn again only where a frame's widgets changed: whatever changes, every
// pixel whose widgets (or their order) differ must lie in a changed region, and the regions and
// the tiles laid over the world must not overlap (a pixel drawn twice would blend twice).
#include <gtest/gtest.h>

#include <random>

#include "engine/UiDamage.hpp"

namespace bp {
namespace {

UiPiece P(int x0, int y0, int x1, int y1, uint64_t hash) {
  return {{x0, y0, x1, y1}, hash};
}

bool Disjoint(const std::vector<PixelRect>& rects) {
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].Overlaps(rects[j])) return false;
  return true;
}

TEST(UiDamage, ChangedRegionsOfTypicalFrames) {
  const UiPiece panel = P(0, 0, 100, 50, 1), label = P(10, 10, 60, 30, 2),
                speed = P(200, 200, 260, 230, 3), speedNow = P(202, 200, 258, 230, 4),
                dot = P(300, 10, 310, 20, 5);
  struct Case {
    const char* what;
    std::vector<UiPiece> before, now;
    std::vector<PixelRect> regions;
  } cases[] = {
      {"the same frame", {panel, label, speed}, {panel, label, speed}, {}},
      {"the speed's text changed: its old and new bounds, joined",
       {panel, label, speed},
       {panel, label, speedNow},
       {{200, 200, 260, 230}}},
      {"a dot appeared", {panel, label}, {panel, label, dot}, {dot.bounds}},
      {"a label went", {panel, label, dot}, {panel, dot}, {label.bounds}},
      {"a panel moved over its label: both, joined",
       {panel, label},
       {label, panel},
       {panel.bounds}},
      {"the first frame", {}, {panel, dot}, {panel.bounds, dot.bounds}},
      {"a piece with no pixels changes nothing", {panel}, {panel, P(5, 5, 5, 9, 7)}, {}},
  };
  for (const Case& c : cases) {
    std::vector<PixelRect> got = ChangedRegions(c.before, c.now);
    EXPECT_EQ(got, c.regions) << c.what;
  }
}

// Random frames of widgets on a small screen, each changed from the last in a random way
// (moved, recoloured, gone, added, swapped with the next): a pixel whose widgets differ is
// inside a region, and the regions are disjoint.
TEST(UiDamage, EveryChangedPixelLiesInARegion) {
  std::mt19937 random(7);
  auto roll = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const int size = 64;
  auto widget = [&] {
    int x = roll(size), y = roll(size);
    return P(x, y, x + 1 + roll(20), y + 1 + roll(20), random());
  };
  // Each pixel's widgets in drawing order.
  auto picture = [&](const std::vector<UiPiece>& pieces) {
    std::vector<std::vector<uint64_t>> px(size * size);
    for (const UiPiece& p : pieces)
      for (int y = std::max(p.bounds.y0, 0); y < std::min(p.bounds.y1, size); ++y)
        for (int x = std::max(p.bounds.x0, 0); x < std::min(p.bounds.x1, size); ++x)
          px[y * size + x].push_back(p.hash);
    return px;
  };
  std::vector<UiPiece> frame;
  for (int i = 0; i < 12; ++i) frame.push_back(widget());
  int failures = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<UiPiece> next = frame;
    for (int k = roll(3); k >= 0; --k) {
      int i = roll(static_cast<int>(next.size()) + 1);
      switch (roll(5)) {
        case 0:
          if (i < int(next.size())) next[i] = widget();
          break;
        case 1:
          if (i < int(next.size())) next[i].hash = random();
          break;
        case 2:
          if (i < int(next.size())) next.erase(next.begin() + i);
          break;
        case 3:
          next.insert(next.begin() + i, widget());
          break;
        case 4:
          if (i + 1 < int(next.size())) std::swap(next[i], next[i + 1]);
          break;
      }
    }
    std::vector<PixelRect> regions = ChangedRegions(frame, next);
    auto was = picture(frame), is = picture(next);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (was[y * size + x] == is[y * size + x]) continue;
        bool inside = std::any_of(regions.begin(), regions.end(), [&](const PixelRect& r) {
          return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
        });
        if (!inside) ++failures;
      }
    EXPECT_TRUE(Disjoint(regions)) << "round " << round;
    frame = next;
  }
  EXPECT_EQ(failures, 0) << "changed pixels outside every region";
}

// Drawn over the picture, a changing piece must still come after every piece it overlaps.
TEST(UiDamage, OnlyChangingPiecesNothingLaterCoversAreDrawnOver) {
  const UiPiece speed = P(540, 640, 740, 700, 1), pedal = P(990, 545, 1100, 690, 2),
                panel = P(1030, 230, 1260, 570, 3), label = P(1070, 250, 1220, 270, 4),
                ring = P(1000, 540, 1110, 700, 5);
  struct Case {
    const char* what;
    std::vector<UiPiece> pieces;
    std::vector<bool> changing, over;
  } cases[] = {
      {"the speed while driving", {speed, pedal, panel}, {true, false, false}, {true, false, false}},
      {"a held pedal with a focus ring over it",
       {speed, pedal, ring},
       {true, true, false},
       {true, false, false}},
      {"the ring itself changing, last", {pedal, ring}, {false, true}, {false, true}},
      {"a panel under its label", {panel, label}, {true, false}, {false, false}},
      {"a panel and its label both changing", {panel, label}, {true, true}, {true, true}},
      {"nothing changing", {speed, pedal}, {false, false}, {false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawnOver(c.pieces, c.changing), c.over) << c.what;
}

TEST(UiDamage, JoiningCanReachRectanglesAlreadyPassed) {
  // The first and last overlap only once the first has grown by the middle one.
  std::vector<PixelRect> rects = {{0, 0, 10, 10}, {50, 0, 60, 10}, {5, 5, 55, 8}, {0, 0, 0, 5}};
  JoinOverlapping(rects);
  EXPECT_EQ(rects, (std::vector<PixelRect>{{0, 0, 60, 10}}));
}

TEST(UiDamage, TilesCoverEveryPieceOnceAndNoMore) {
  const int w = 100, h = 60, tile = 8;
  std::vector<UiPiece> pieces = {P(3, 3, 20, 11, 1), P(10, 0, 30, 5, 2), P(90, 50, 140, 90, 3),
                                 P(-5, 40, 2, 44, 4), P(50, 20, 50, 30, 5)};
  std::vector<PixelRect> tiles = CoveringTiles(pieces, w, h, tile);
  EXPECT_TRUE(Disjoint(tiles));
  int covered = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inPiece = std::any_of(pieces.begin(), pieces.end(), [&](const UiPiece& p) {
        return x >= p.bounds.x0 && x < p.bounds.x1 && y >= p.bounds.y0 && y < p.bounds.y1;
      });
      bool inTile = std::any_of(tiles.begin(), tiles.end(), [&](const PixelRect& r) {
        return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
      });
      if (inPiece) {
        EXPECT_TRUE(inTile) << x << "," << y;
      }
      covered += inTile;
    }
  // Tiles: four on row 0 and three on row 1 for the first two, (11..12, 6..7) clipped at the
  // screen's corner to 12 x 12 pixels, (0, 5) for the one half off screen; the empty piece none.
  EXPECT_EQ(covered, 7 * 64 + 12 * 12 + 64);
  for (const PixelRect& r : tiles) EXPECT_TRUE(r.x1 <= w && r.y1 <= h && r.x0 >= 0 && r.y0 >= 0);
}

}  // namespace
}  // namespace bp
