// What the renderer needs to know of a light shape laid once over a plane as added light (the
// Glow shader's lamp pools, beams and brake glow): where it adds nothing, so that the pixels
// there need not be drawn, and whether it is the round pool that the shader can work out
// itself instead of looking it up. Software GL pays for every pixel of the square decal, the
// black corners too, and for each texture lookup about as much as for the rest of the pixel.
//
//   LitOutline    a convex polygon round everything a lookup of the image's finer levels lights
//   RoundOutline  a polygon round the round pool
//   IsRoundPool   whether the image is the round pool (1 - r²)², within a level
#pragma once

#include <vector>

#include "engine/ModelLibrary.hpp"

namespace bp {

struct UvPoint {
  float u, v;                        // texture coordinates, 0..1 over the image
};

// A convex polygon with up to `sides` sides (at least 4), in order round it, holding every
// point where a bilinear lookup of the image's own level or of one of the next `levels - 1`
// gives more light than kOutlineDark of 255 (light that faint adds under two levels of colour),
// but for the slivers along the edges where GL_REPEAT mixes in the opposite edge. It takes the
// levels of kOutlineLevelTexels texels a side or more: the coarser ones spread light over the
// whole square. Empty when nothing in those levels gives light.
constexpr int kOutlineLevelTexels = 16;
constexpr int kOutlineDark = 2;
struct GlowOutline {
  std::vector<UvPoint> corners;
  int levels = 0;
};
GlowOutline LitOutline(const ModelImage& image, int sides = 32);

// The polygon of `sides` sides round the circle the unit square's sides touch: where the
// round pool gives light.
std::vector<UvPoint> RoundOutline(int sides = 32);

// Whether each texel holds (1 - r²)² in grey (0 outside the circle the image's sides touch;
// r is 1 there), opaque, within one level: a pool of light the shader can work out itself.
bool IsRoundPool(const ModelImage& image);

}  // namespace bp
