/*
 * Checks light outlines against the textures they are made from. LitOutline gives a polygon and a
 * number of mip levels; Lookup samples those levels as a bilinear filter would, and Inside tells
 * whether a lit sample falls within the polygon. Area limits how much of the unit square is kept,
 * so an outline that simply covers everything fails. IsRoundPool is tried on the real textures, on
 * altered copies and on a dark image.
 */
#include "engine/GlowShape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/TestHost.hpp"

namespace bp {
namespace {

// What a bilinear lookup gives at (u, v), the brightest channel, clamped at the edges.
float Lookup(const std::vector<uint8_t>& rgba, int w, int h, float u, float v) {
  // Texel centres lie at half steps: with w = 4, u = 0.5 gives x = 1.5, an even mix of texels 1
  // and 2.
  float x = u * w - 0.5f, y = v * h - 0.5f;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0, sum = 0;
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) {
      int tx = std::clamp(x0 + dx, 0, w - 1), ty = std::clamp(y0 + dy, 0, h - 1);
      const uint8_t* p = &rgba[(static_cast<size_t>(ty) * w + tx) * 4];
      float weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
      // Taking the maximum before weighting keeps the sum at or above the filtered value of each
      // single channel.
      sum += weight * std::max({p[0], p[1], p[2]});
    }
  return sum;
}

bool Inside(const std::vector<UvPoint>& polygon, float u, float v) {
  for (size_t k = 0; k < polygon.size(); ++k) {
    UvPoint a = polygon[k], b = polygon[(k + 1) % polygon.size()];
    // Holds for a convex polygon wound so that Area is positive: the cross product is then
    // negative only beyond an edge. The small slack keeps points on an edge inside despite
    // rounding.
    if ((b.u - a.u) * (v - a.v) - (b.v - a.v) * (u - a.u) < -1e-6f) return false;
  }
  return true;
}

float Area(const std::vector<UvPoint>& polygon) {
  float twice = 0;
  for (size_t k = 0; k < polygon.size(); ++k) {
    UvPoint a = polygon[k], b = polygon[(k + 1) % polygon.size()];
    // The shoelace sum is signed: the unit square taken as (0, 0), (1, 0), (1, 1), (0, 1) adds up
    // to 2, hence an area of 1.
    twice += a.u * b.v - b.u * a.v;
  }
  return 0.5f * twice;
}

// The game's light shapes: each outline holds every lookup of its levels that gives light,
// and leaves out the dark corners of those that have them.
TEST(GlowShapeTest, AnOutlineHoldsAllTheLightOfItsLevelsAndLeavesOutTheDarkCorners) {
  struct Case {
    const char* file;
    bool round;
    float areaBelow;  // of the unit square
  };
  const Case cases[] = {
      {"textures/pool.png", true, 0.9f},
      {"textures/headbeams.png", false, 0.85f},
      {"textures/beam.png", false, 0.9f},
      {"textures/spark.png", false, 0.9f},
  };
  ModelLibrary lib(test::GameAssets());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ModelImage& image = lib.Image(lib.Texture(c.file));
    EXPECT_EQ(IsRoundPool(image), c.round);
    GlowOutline outline = LitOutline(image);
    ASSERT_GE(outline.levels, 2);
    ASSERT_GE(outline.corners.size(), 4u);
    EXPECT_LT(Area(outline.corners), c.areaBelow);
    for (int level = 0; level < outline.levels; ++level) {
      // Level 0 is the image itself, so level n is read from mips[n - 1].
      const auto& rgba = level ? image.mips[level - 1].rgba : image.rgba;
      int w = level ? image.mips[level - 1].width : image.width;
      int h = level ? image.mips[level - 1].height : image.height;
      int missed = 0;
      for (int y = 0; y < 4 * h; ++y)
        for (int x = 0; x < 4 * w; ++x) {
          // Four samples per texel each way, at 1/8, 3/8, 5/8 and 7/8 of its width, so blends
          // between neighbours are tried too.
          float u = (x + 0.5f) / (4 * w), v = (y + 0.5f) / (4 * h);
          if (Lookup(rgba, w, h, u, v) > kOutlineDark && !Inside(outline.corners, u, v)) ++missed;
        }
      EXPECT_EQ(missed, 0) << "level " << level;
    }
  }
}

TEST(GlowShapeTest, OnlyTheRoundPoolIsWorkedOutAndItsOutlineHoldsItsCircle) {
  ModelLibrary lib(test::GameAssets());
  ModelImage pool = lib.Image(lib.Texture("textures/pool.png"));
  ASSERT_TRUE(IsRoundPool(pool));
  ModelImage off = pool;
  off.rgba[(32 * 64 + 20) * 4 + 1] += 3;  // one texel's green, three levels off
  EXPECT_FALSE(IsRoundPool(off));
  ModelImage seeThrough = pool;
  seeThrough.rgba[3] = 128;
  EXPECT_FALSE(IsRoundPool(seeThrough));

  std::vector<UvPoint> circle = RoundOutline();
  for (int k = 0; k < 360; ++k) {
    float a = k * kDegToRad;
    EXPECT_TRUE(Inside(circle, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a))) << k;
  }
  // The circle alone covers pi / 4, about 0.785, so the outline may add less than 0.015 around it.
  EXPECT_LT(Area(circle), 0.8f);
}

TEST(GlowShapeTest, AShapeWithoutLightHasNoOutline) {
  ModelImage dark;
  dark.width = dark.height = 32;
  dark.rgba.assign(32 * 32 * 4, 0);
  // Alpha is full everywhere, so the image is dark by its colour channels alone.
  for (size_t i = 3; i < dark.rgba.size(); i += 4) dark.rgba[i] = 255;
  dark.rgba[(5 * 32 + 7) * 4] = kOutlineDark;  // as faint as counts for nothing
  GlowOutline outline = LitOutline(dark);
  EXPECT_TRUE(outline.corners.empty());
  EXPECT_FALSE(IsRoundPool(dark));
}

}  // namespace
}  // namespace bp
