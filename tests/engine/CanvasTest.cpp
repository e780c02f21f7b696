// The UI canvas takes the window's own shape, and scene UI is laid out on it: a control
// anchored to an edge keeps to that edge, a centred one stays in the middle.
#include <gtest/gtest.h>

#include "engine/RenderViewBuilder.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

TEST(Canvas, TakesTheWindowsShape) {
  struct Case {
    int pw, ph;
    float w, h;
  } cases[] = {
      {1280, 720, 1280, 720}, {2560, 1440, 1280, 720},  // 16:9 at any size
      {1800, 700, 1800 * 720 / 700.0f, 720},  // wider
      {1000, 1000, 1280, 1280},                                               // square
      {0, 0, 1280, 720},                                                      // minimised
  };
  for (auto& c : cases) {
    float w = 0, h = 0;
    CanvasFor(c.pw, c.ph, w, h);
    EXPECT_NEAR(w, c.w, 0.01f) << c.pw << " x " << c.ph;
    EXPECT_NEAR(h, c.h, 0.01f) << c.pw << " x " << c.ph;
  }
}

// The main menu on a 16:9 window and on a much wider one: the controls on the right keep
// their margin from the right edge, the widest item (centred) stays in the middle.
TEST(Canvas, SceneUiAnchorsToTheCanvasEdges) {
  test::TestHost t(test::GameAssets());
  ASSERT_TRUE(t.Boot("MainMenu"));
  t.Frames(2);
  struct Seen {
    float right = 0, widestCentre = 0;
  };
  auto layout = [&](float w, float h) {
    RenderViewBuilder b;
    b.SetCanvas(w, h);
    RenderView v;
    b.Build(*t.host, v);
    Seen s;
    float widest = 0;
    for (auto& u : v.ui) {
      s.right = std::max(s.right, u.x + u.w);
      if (u.w > widest) {
        widest = u.w;
        s.widestCentre = u.x + u.w * 0.5f;
      }
    }
    return s;
  };
  Seen normal = layout(1280, 720), wide = layout(2000, 720);
  EXPECT_NEAR(2000 - wide.right, 1280 - normal.right, 0.5f) << "right margin";
  EXPECT_NEAR(normal.widestCentre, 640, 0.5f);
  EXPECT_NEAR(wide.widestCentre, 1000, 0.5f) << "centred on the wide window";
}

}  // namespace
}  // namespace bp
