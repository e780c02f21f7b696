#include "engine/GlowShape.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Math.hpp"

namespace bp {
namespace {

// The corners of the squares a bilinear lookup gives light in: within a texel of a lit
// texel's centre. A lookup at the very edge also mixes in the opposite edge's texels (GL_REPEAT):
// a light shape is not made to tile, and what that sliver half a texel wide adds is left out.
void LitCorners(const std::vector<uint8_t>& rgba, int width, int height, int above,
                std::vector<UvPoint>& out) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (std::max({p[0], p[1], p[2]}) <= above) continue;
      for (float u : {(x - 0.5f) / width, (x + 1.5f) / width})
        for (float v : {(y - 0.5f) / height, (y + 1.5f) / height})
          out.push_back({std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)});
    }
}

// The polygon of the supporting lines of `points` at `sides` even angles round the middle:
// each touches the points' hull, so consecutive lines meet at the polygon's corners.
std::vector<UvPoint> Outline(const std::vector<UvPoint>& points, int sides) {
  std::vector<float> nx(sides), ny(sides), h(sides, -1e30f);
  for (int k = 0; k < sides; ++k) {
    float a = 2 * kPi * k / sides;
    nx[k] = std::cos(a), ny[k] = std::sin(a);
    for (const UvPoint& p : points)
      h[k] = std::max(h[k], nx[k] * (p.u - 0.5f) + ny[k] * (p.v - 0.5f));
  }
  std::vector<UvPoint> corners;
  auto same = [](UvPoint a, UvPoint b) {
    return std::fabs(a.u - b.u) <= 1e-6f && std::fabs(a.v - b.v) <= 1e-6f;
  };
  for (int k = 0; k < sides; ++k) {
    int n = (k + 1) % sides;
    float det = nx[k] * ny[n] - ny[k] * nx[n];
    float x = (h[k] * ny[n] - ny[k] * h[n]) / det, y = (nx[k] * h[n] - h[k] * nx[n]) / det;
    UvPoint c{std::clamp(x + 0.5f, 0.0f, 1.0f), std::clamp(y + 0.5f, 0.0f, 1.0f)};
    if (corners.empty() || !same(c, corners.back())) corners.push_back(c);
  }
  if (corners.size() > 1 && same(corners.front(), corners.back())) corners.pop_back();
  return corners;
}

}  // namespace

GlowOutline LitOutline(const ModelImage& image, int sides) {
  GlowOutline out;
  std::vector<UvPoint> points;
  auto add = [&](const std::vector<uint8_t>& rgba, int width, int height) {
    if (std::min(width, height) < kOutlineLevelTexels ||
        rgba.size() < static_cast<size_t>(width) * height * 4)
      return false;
    LitCorners(rgba, width, height, kOutlineDark, points);
    ++out.levels;
    return true;
  };
  if (add(image.rgba, image.width, image.height))
    for (const ModelImage::Level& level : image.mips)
      if (!add(level.rgba, level.width, level.height)) break;
  if (!points.empty()) out.corners = Outline(points, std::max(sides, 4));
  return out;
}

std::vector<UvPoint> RoundOutline(int sides) {
  sides = std::max(sides, 4);
  std::vector<UvPoint> corners;
  float r = 0.5f / std::cos(kPi / sides);  // each side touches the circle
  for (int k = 0; k < sides; ++k) {
    float a = 2 * kPi * (k + 0.5f) / sides;
    corners.push_back({std::clamp(0.5f + r * std::cos(a), 0.0f, 1.0f),
                       std::clamp(0.5f + r * std::sin(a), 0.0f, 1.0f)});
  }
  return corners;
}

bool IsRoundPool(const ModelImage& image) {
  int w = image.width, h = image.height;
  if (w < 8 || h < 8 || image.rgba.size() < static_cast<size_t>(w) * h * 4) return false;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float u = 2 * (x + 0.5f) / w - 1, v = 2 * (y + 0.5f) / h - 1;
      float f = std::max(1 - (u * u + v * v), 0.0f);
      float want = 255 * f * f;
      const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
      if (p[3] != 255) return false;
      for (int c = 0; c < 3; ++c)
        if (std::fabs(p[c] - want) > 1) return false;
    }
  return true;
}

}  // namespace bp
