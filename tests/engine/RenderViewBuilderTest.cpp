// The view of a frame follows the scene as it stands at that frame: the camera shown, where
// nested objects are drawn and lit, and what an object switched off or on takes with it.
#include <gtest/gtest.h>

#include "engine/RenderViewBuilder.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

void ExpectSameMatrix(const Mat4& a, const Mat4& b, const char* what) {
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a.m[i], b.m[i]) << what << " [" << i << "]";
}

struct ViewTest : ::testing::Test {
  test::TestHost t{test::FixtureAssets("view")};
  RenderViewBuilder builder;
  RenderView view;
  void SetUp() override { ASSERT_TRUE(t.Boot("View")); }
  SceneObject& Object(const char* path) {
    SceneObject* o = t.host->Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  const RenderView& Build() {
    builder.Build(*t.host, view);
    return view;
  }
};

// The enabled camera of an active object with the highest depth, the first of equals.
TEST_F(ViewTest, ShowsTheDeepestActiveEnabledCamera) {
  struct Step {
    const char* change;  // the object switched, "" for none
    bool active;
    const char* shown;
  } steps[] = {
      {"", true, "Main"},          // depth 1 before Later's 1; Top is off, Unplugged disabled
      {"Off", true, "Off/Top"},    // its parent switched on: depth 2
      {"Off/Top", false, "Main"},  // the camera's own object off
      {"Main", false, "Later"},
      {"Later", false, "Low"},
  };
  for (const Step& s : steps) {
    if (*s.change) Object(s.change).SetActive(s.active);
    const RenderView& v = Build();
    ASSERT_TRUE(v.hasCamera) << s.shown;
    Vec3 want = Object(s.shown).position(), got = v.camera.position;
    EXPECT_EQ(got.x, want.x) << s.shown;
    EXPECT_EQ(got.y, want.y) << s.shown;
    EXPECT_EQ(got.z, want.z) << s.shown;
  }
  Object("Low").SetActive(false);
  EXPECT_FALSE(Build().hasCamera) << "only the disabled one left";
}

// A nested object is drawn and lit where its own transform puts it, in the same frame as its
// parents move, and goes with a parent switched off.
TEST_F(ViewTest, NestedObjectsFollowTheirParentsAtOnce) {
  SceneObject& rig = Object("Rig");
  SceneObject& lamp = Object("Rig/Arm/Lamp");
  for (Vec3 at : {Vec3{3, 1, 10}, Vec3{-4, 0, 2}}) {
    rig.SetPosition(at);
    const RenderView& v = Build();
    ASSERT_EQ(v.draws.size(), 1u);
    ExpectSameMatrix(v.draws[0].world, lamp.WorldMatrix(), "lamp's world matrix");
    EXPECT_EQ(v.draws[0].mesh, MeshKind::Sphere);
    ASSERT_EQ(v.lights.size(), 1u);
    EXPECT_EQ(v.lights[0].position.x, lamp.position().x);
    EXPECT_EQ(v.lights[0].position.y, lamp.position().y);
    EXPECT_EQ(v.lights[0].position.z, lamp.position().z);
  }
  Object("Rig/Arm").SetActive(false);
  EXPECT_TRUE(Build().draws.empty());
  EXPECT_TRUE(view.lights.empty());
  Object("Rig/Arm").SetActive(true);
  EXPECT_EQ(Build().draws.size(), 1u);
}

}  // namespace
}  // namespace bp
