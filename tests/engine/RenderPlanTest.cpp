#include "engine/RenderPlan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bp {
namespace {

// A camera at the origin looking along +Z.
RenderView ViewAhead() {
  RenderView v;
  v.hasCamera = true;
  v.camera.position = {0, 0, 0};
  v.camera.rotation = Quat::Euler({0, 0, 0});
  v.camera.fovY = 60;
  v.camera.nearZ = 0.3f;
  v.camera.farZ = 500;
  return v;
}

DrawItem Item(Vec3 at, MeshKind mesh = MeshKind::Box, ShaderKind shader = ShaderKind::Lit,
              float scale = 1) {
  DrawItem d;
  d.mesh = mesh;
  d.shader = shader;
  d.world = Mat4::TRS(at, Quat{}, {scale, scale, scale});
  d.color = {1, 1, 1, 1};
  return d;
}

// Whether the opaque batch of `mesh` takes local lights; a failure when there is none.
bool Lit(const RenderPlan& plan, int mesh) {
  for (const auto& b : plan.opaque)
    if (b.mesh == mesh) return b.lights;
  ADD_FAILURE() << "mesh " << mesh << " not drawn";
  return false;
}

// A street lamp over the road ahead, reaching the items the cab tests place.
LightItem StreetLamp() {
  LightItem street;
  street.kind = LightItem::Kind::Point;
  street.position = {2, 6, 3};
  street.range = 18;
  return street;
}

int Count(const std::vector<DrawBatch>& batches) {
  int n = 0;
  for (const auto& b : batches) n += b.count;
  return n;
}

TEST(RenderPlanTest, CullsWhatTheCameraCannotSeeAndBatchesTheRestByShaderAndMesh) {
  RenderView v = ViewAhead();
  v.draws = {Item({0, 0, 10}), Item({1, 0, 20}), Item({0, 0, -10}),           // behind
             Item({0, 0, 12}, MeshKind::Sphere), Item({200, 0, 10}),           // far left of view
             Item({0, 0, 15}, MeshKind::Box, ShaderKind::Unlit), Item({0, 0, 600})};  // past far
  RenderPlan plan;
  plan.Build(v, {});
  EXPECT_EQ(plan.culled, 3);
  ASSERT_EQ(plan.opaque.size(), 3u);  // lit boxes, lit sphere, unlit box
  EXPECT_EQ(Count(plan.opaque), 4);
  for (const auto& b : plan.opaque)
    if (b.mesh == int(MeshKind::Box) && b.shader == int(ShaderKind::Lit)) {
      EXPECT_EQ(b.count, 2);
      // Near to far within a batch.
      EXPECT_LT(plan.instances[b.first].world[14], plan.instances[b.first + 1].world[14]);
    }
}

TEST(RenderPlanTest, TransparentItemsGoBackToFrontAndLargeOnesAfterSmall) {
  RenderView v = ViewAhead();
  v.draws = {Item({0, 0, 40}, MeshKind::Plane, ShaderKind::Lit, 100),  // ground-sized
             Item({0, 0, 5}, MeshKind::Quad, ShaderKind::Transparent),
             Item({0, 0, 30}, MeshKind::Quad, ShaderKind::Transparent),
             Item({0, 0, 20}, MeshKind::Box, ShaderKind::Transparent), Item({0, 0, 8})};
  RenderPlan plan;
  plan.Build(v, {});
  ASSERT_EQ(plan.opaque.size(), 2u);
  EXPECT_FALSE(plan.opaque[0].large);
  EXPECT_TRUE(plan.opaque[1].large);
  ASSERT_EQ(plan.transparent.size(), 3u);  // quad 30, box 20, quad 5: no two neighbours share
  float z[3];
  for (int i = 0; i < 3; ++i) z[i] = plan.instances[plan.transparent[i].first].world[14];
  EXPECT_GT(z[0], z[1]);
  EXPECT_GT(z[1], z[2]);
}

TEST(RenderPlanTest, ShadowCastersAreTheSolidItemsInTheSunsBoxButNeverPlanes) {
  RenderView v = ViewAhead();
  LightItem sun;
  sun.direction = Normalize(Vec3{0.3f, -1, 0.4f});
  sun.shadows = true;
  v.lights = {sun};
  v.draws = {Item({0, 0, 10}), Item({0, 0, 10}, MeshKind::Plane, ShaderKind::Lit, 20),
             Item({0, 0, 12}, MeshKind::Box, ShaderKind::Transparent), Item({0, 0, -8})};
  v.draws[0].castsShadow = true;
  PlanSettings s;
  s.shadowSize = 1024;
  RenderPlan plan;
  plan.Build(v, s);
  ASSERT_TRUE(plan.shadows);
  // The box in view and the one behind the camera (its shadow may fall into view).
  EXPECT_EQ(Count(plan.casters), 2);
  s.shadowSize = 0;
  plan.Build(v, s);
  EXPECT_FALSE(plan.shadows);
  EXPECT_TRUE(plan.casters.empty());
}

TEST(RenderPlanTest, ShadesTheNearestLocalLightsAndMarksOnlyTheItemsTheyReach) {
  RenderView v = ViewAhead();
  for (int i = 0; i < 5; ++i) {
    LightItem l;
    l.kind = LightItem::Kind::Point;
    l.position = {0, 1, 10.0f + 20 * i};
    l.range = 5;
    v.lights.push_back(l);
  }
  LightItem spot;
  spot.kind = LightItem::Kind::Spot;
  spot.position = {0, 1, 0};
  spot.direction = {0, 0, -1};  // shines away from the items
  spot.range = 30;
  spot.spotAngle = 40;
  v.lights.push_back(spot);
  v.draws = {Item({0, 0, 10}), Item({0, 0, 19}), Item({0, 0, 18}, MeshKind::Sphere)};
  RenderPlan plan;
  PlanSettings s;
  s.software = true;
  plan.Build(v, s);
  ASSERT_EQ(plan.locals.size(), size_t(RenderPlan::kMaxLightsSoftware));
  // Nearest by distance less range: the long spot at the camera, then the first point light.
  EXPECT_EQ(plan.locals[0]->kind, LightItem::Kind::Spot);
  EXPECT_EQ(plan.locals[1]->position.z, 10);
  EXPECT_EQ(plan.lightPos.size(), 4 * plan.locals.size());
  for (const auto& b : plan.opaque) {
    float z = plan.instances[b.first].world[14];
    EXPECT_EQ(b.lights, z == 10) << "item at z " << z;  // the spot shines away from all
    EXPECT_EQ(b.reach, z == 10 ? 2u : 0u) << "item at z " << z;  // only the point light
  }
}

// The shader shades a spot's cone edge from the packed lights alone, spots first: full light
// within three quarters of the half angle, none beyond it.
TEST(RenderPlanTest, PacksSpotLightsFirstWithTheirConeEdgeReadyForTheShader) {
  RenderView v = ViewAhead();
  LightItem point;
  point.kind = LightItem::Kind::Point;
  point.position = {0, 1, 2};
  LightItem spot;
  spot.kind = LightItem::Kind::Spot;
  spot.position = {0, 1, 4};
  spot.direction = {0, -2, 0};  // not of unit length, as a scene may give it
  spot.spotAngle = 60;
  v.lights = {point, spot};
  RenderPlan plan;
  plan.Build(v, PlanSettings{});
  ASSERT_EQ(plan.locals.size(), 2u);
  EXPECT_EQ(plan.spots, 1);
  EXPECT_EQ(plan.locals[0]->kind, LightItem::Kind::Spot);
  const float* dir = &plan.lightDir[0];
  auto edge = [&](float degrees) {  // at this angle off the cone's axis
    float a = degrees * kDegToRad;
    Vec3 way{std::sin(a), std::cos(a), 0};  // from the lit point back to the light
    way = way * 3.0f;
    return (dir[0] * way.x + dir[1] * way.y + dir[2] * way.z) / Length(way) + dir[3];
  };
  EXPECT_NEAR(edge(30), 0, 1e-4f);
  EXPECT_NEAR(edge(22.5f), 1, 1e-4f);
  EXPECT_GT(edge(0), 1);
  EXPECT_LT(edge(40), 0);
}

// A bus's head lamps lie inside its own bounds but shine ahead, away from its body: they
// light the bus in front of it, not their own, so their own bus needs no per-pixel lights.
TEST(RenderPlanTest, AVehiclesHeadLampsLightWhatIsAheadButNotItsOwnBody) {
  RenderView v = ViewAhead();
  LightItem lamps;
  lamps.kind = LightItem::Kind::Spot;
  lamps.position = {0, 1, 15};  // on the front of the bus at z 10, which is 12 m long
  lamps.direction = {0, 0, 1};
  lamps.range = 45;
  lamps.spotAngle = 64;
  lamps.vehicle = 1;
  v.lights.push_back(lamps);
  DrawItem own = Item({0, 0, 10}, MeshKind::Box, ShaderKind::Lit, 12);
  own.vehicle = 1;
  DrawItem ahead = Item({0, 0, 30}, MeshKind::Sphere, ShaderKind::Lit, 12);
  ahead.vehicle = 2;
  v.draws = {own, ahead};
  RenderPlan plan;
  PlanSettings s;
  s.software = true;
  plan.Build(v, s);
  ASSERT_EQ(plan.opaque.size(), 2u);
  for (const auto& b : plan.opaque)
    EXPECT_EQ(b.lights, b.mesh == static_cast<int>(MeshKind::Sphere)) << "mesh " << b.mesh;
  // A point light on a vehicle still lights its own body.
  v.lights[0].kind = LightItem::Kind::Point;
  plan.Build(v, s);
  for (const auto& b : plan.opaque) EXPECT_TRUE(b.lights) << "mesh " << b.mesh;
}

// From the driver's seat the cab's insides are lit only by what can shine in through its
// windows: another vehicle's lamps, not the street lamps over its roof.
TEST(RenderPlanTest, ACabsInsidesTakeNoStreetLightButAnotherVehiclesLamps) {
  RenderView v = ViewAhead();
  LightItem street = StreetLamp();
  LightItem oncoming;
  oncoming.kind = LightItem::Kind::Spot;
  oncoming.position = {0, 1, 25};
  oncoming.direction = {0, 0, -1};
  oncoming.range = 40;
  oncoming.spotAngle = 60;
  oncoming.vehicle = 2;
  DrawItem cab = Item({0, 0, 1}, MeshKind::Box, ShaderKind::Lit, 4);  // the eye is within it
  cab.inside = true;
  cab.vehicle = 1;
  DrawItem kerb = Item({2, 0, 6}, MeshKind::Sphere);
  v.draws = {cab, kerb};
  RenderPlan plan;
  PlanSettings s;
  s.software = true;
  v.lights = {street};
  plan.Build(v, s);
  EXPECT_FALSE(Lit(plan, int(MeshKind::Box)));
  EXPECT_TRUE(Lit(plan, int(MeshKind::Sphere)));
  v.lights = {street, oncoming};
  plan.Build(v, s);
  EXPECT_TRUE(Lit(plan, int(MeshKind::Box)));
}

// From the driver's seat the rest of the bus shows its inner side, in its roof's shade too;
// from the chase camera of a tall bus, within its body's box but away from its insides, the
// street lamps light its body as ever.
TEST(RenderPlanTest, FromTheDriversSeatItsOwnBusTakesNoStreetLight) {
  RenderView v = ViewAhead();
  LightItem street = StreetLamp();
  v.lights = {street};
  DrawItem body = Item({0, -1, 3});  // its box holds the eye
  body.model = 0;
  body.vehicle = 1;
  DrawItem insides = body;
  insides.model = 1;
  insides.inside = true;
  v.draws = {body, insides};
  std::vector<float> radius(kUnitMeshCount, 1.0f);
  radius.insert(radius.end(), {7.0f, 0});
  std::vector<MeshLod> lods(kUnitMeshCount + 2);
  lods[kUnitMeshCount].lo = {-1.5f, 0, -6};
  lods[kUnitMeshCount].hi = {1.5f, 4.5f, 6};
  lods[kUnitMeshCount + 1].lo = {-1, 0.4f, -5};
  lods[kUnitMeshCount + 1].hi = {1, 1.8f, 5};
  PlanSettings s;
  s.software = true;
  s.meshCount = kUnitMeshCount + 2;
  s.meshRadius = &radius;
  s.lods = &lods;
  RenderPlan plan;
  for (float insidesRadius : {4.0f, 2.0f}) {  // the eye within their sphere, or not
    radius.back() = insidesRadius;
    plan.Build(v, s);
    EXPECT_EQ(Lit(plan, kUnitMeshCount), insidesRadius < 3) << "insides' radius " << insidesRadius;
  }
}

// Headlights: a pair of lamps is two spot lights of half the intensity, side by side across
// their direction, where the GPU shades many lights; software GL shades it as one, so that it
// takes only one of its two lights.
TEST(RenderPlanTest, APairOfLampsIsTwoLightsOnTheGpuAndOneOnSoftwareGl) {
  RenderView v = ViewAhead();
  LightItem lamps;
  lamps.kind = LightItem::Kind::Spot;
  lamps.position = {0, 1, 5};
  lamps.direction = {0, 0, 1};
  lamps.intensity = 2;
  lamps.range = 40;
  lamps.twin = 1.8f;
  LightItem lamp = lamps;
  lamp.position = {20, 1, 30};
  lamp.twin = 0;
  v.lights = {lamps, lamp};
  RenderPlan plan;
  for (bool software : {false, true}) {
    PlanSettings s;
    s.software = software;
    plan.Build(v, s);
    SCOPED_TRACE(software ? "software GL" : "GPU");
    ASSERT_EQ(plan.locals.size(), software ? 2u : 3u);
    float sideways = 0, power = 0;
    for (const LightItem* l : plan.locals)
      if (l->position.z == 5) {
        sideways += std::fabs(l->position.x);
        power += l->intensity;
        EXPECT_EQ(l->position.y, 1);
      }
    EXPECT_FLOAT_EQ(power, 2) << "the pair gives the light the scene names, either way";
    EXPECT_FLOAT_EQ(sideways, software ? 0 : 1.8f);
  }
}

// Added light (the Glow shader: lamp pools, headlight beams) shows only in the dark: by day its
// items are not drawn at all.
TEST(RenderPlanTest, GlowIsDrawnOnlyInTheDark) {
  RenderView v = ViewAhead();
  v.draws = {Item({0, 0, 10}, MeshKind::Plane, ShaderKind::Glow, 4), Item({0, 0, 12})};
  RenderPlan plan;
  v.sky = {0.5f, 0.72f, 0.98f, 1};
  plan.Build(v, {});
  EXPECT_EQ(plan.glow, 0);
  EXPECT_TRUE(plan.transparent.empty());
  EXPECT_EQ(Count(plan.opaque), 1);
  v.sky = {0.04f, 0.07f, 0.17f, 1};
  plan.Build(v, {});
  EXPECT_GT(plan.glow, 0.5f);
  ASSERT_EQ(plan.transparent.size(), 1u);
  EXPECT_EQ(plan.transparent[0].shader, int(ShaderKind::Glow));
}

TEST(RenderPlanTest, SlabsCoverTheViewAndEachNamesTheLightsReachingIntoIt) {
  RenderView v = ViewAhead();
  for (float z : {10.0f, 14.0f, 60.0f}) {
    LightItem l;
    l.kind = LightItem::Kind::Point;
    l.position = {0, 1, z};
    l.range = 5;
    v.lights.push_back(l);
  }
  RenderPlan plan;
  plan.Build(v, {});
  std::vector<RenderPlan::Slab> slabs;
  Vec3 axis;
  plan.Slabs(slabs, axis);
  EXPECT_NEAR(axis.z, 1, 1e-5);
  ASSERT_FALSE(slabs.empty());
  EXPECT_LT(slabs.front().from, -1e29f);
  EXPECT_GT(slabs.back().to, 1e29f);
  for (size_t i = 0; i + 1 < slabs.size(); ++i) {
    EXPECT_EQ(slabs[i].to, slabs[i + 1].from);
    EXPECT_NE(slabs[i].lights, slabs[i + 1].lights) << "neighbours lit alike are one slab";
  }
  // The point at z 12 lies in the overlap of the first two lights.
  for (const auto& slab : slabs) {
    if (slab.from <= 12 && 12 < slab.to) {
      EXPECT_EQ(slab.lights.size(), 2u);
    }
  }
}

// The mip level a GPU picks on level ground seen from height h, d metres ahead: the ground
// moves dist² / (f h) metres per pixel towards the horizon.
float GroundLambda(float texelsPerMetre, float h, float d, float focal) {
  return std::log2(texelsPerMetre * (h * h + d * d) / (focal * h));
}

TEST(RenderPlanTest, TextureBandsCoverTheGroundWithTheLevelEachPartNeeds) {
  RenderView v = ViewAhead();
  v.camera.position = {0, 4, 0};
  v.camera.rotation = Quat::Euler({15, 0, 0});  // looking down ahead, as the chase camera
  PlanSettings s;
  RenderPlan plan;
  plan.Build(v, s);
  std::vector<RenderPlan::TextureBand> bands;
  Vec3 axis;
  const float texels = 64;  // a 256 texel texture repeating every 4 m
  plan.TextureBands(texels, 9, 0, bands, axis);
  EXPECT_NEAR(axis.z, 1, 1e-5);
  ASSERT_GE(bands.size(), 2u);
  EXPECT_LT(bands.front().from, -1e29f);
  EXPECT_GT(bands.back().to, 1e29f);
  for (size_t i = 0; i + 1 < bands.size(); ++i) {
    EXPECT_EQ(bands[i].to, bands[i + 1].from);
    EXPECT_LT(bands[i].level, bands[i + 1].level) << "coarser further out";
  }
  EXPECT_LE(bands.size(), 6u) << "thin far bands join their neighbours";
  EXPECT_LE(bands.back().level, 8);
  // 10 m ahead the band's level is the GPU's, give or take one.
  float focal = s.height * 0.5f / std::tan(30 * kDegToRad);
  float lambda = GroundLambda(texels, 4, 10, focal);
  for (const auto& band : bands) {
    if (band.from <= 10 && 10 < band.to) {
      EXPECT_NEAR(band.level, lambda + 0.5f, 1.01f);
    }
  }

  // A flat projection has no perspective to follow: one band, the full-size level.
  v.camera.orthographic = true;
  plan.Build(v, s);
  plan.TextureBands(texels, 9, 0, bands, axis);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(bands[0].level, 0);
}

TEST(RenderPlanTest, ModelsBatchByTheirOwnMeshAndUseTheirRadius) {
  RenderView v = ViewAhead();
  DrawItem a = Item({0, 0, 10}), b = Item({0, 0, 12}), c = Item({-9, 0, 10});
  a.model = b.model = 0;
  c.model = 1;  // centre outside the view, but its 6 m radius reaches in
  v.draws = {a, b, c, Item({0, 0, 11})};
  std::vector<float> radius(kUnitMeshCount + 2, 1.0f);
  radius[kUnitMeshCount + 1] = 6;
  PlanSettings s;
  s.meshCount = kUnitMeshCount + 2;
  s.meshRadius = &radius;
  RenderPlan plan;
  plan.Build(v, s);
  EXPECT_EQ(plan.culled, 0);
  ASSERT_EQ(plan.opaque.size(), 3u);
  for (const auto& batch : plan.opaque) {
    EXPECT_EQ(batch.count, batch.mesh == kUnitMeshCount ? 2 : 1);
  }
  s.meshCount = kUnitMeshCount;  // models the GL side does not hold are skipped
  plan.Build(v, s);
  EXPECT_EQ(Count(plan.opaque), 1);
}

// A model seen from outside its box draws the coarsest of its copies whose error stays under
// kLodErrorPixels on screen, and its far copy where its bounds are under kFarPixels; from within
// its box (with the near plane's reach, 0.6 m here), or through a flat projection, its own mesh.
// Here (720 px high, 60 degrees) 1 cm is a pixel at ~6 m, 4 cm at ~25 m, and a 4 m radius is
// 45 px at ~55 m; scaled twice, everything is twice as far. The box (2 m either way) lies well
// within the sphere: from 3 m the eye is inside the sphere, outside the box. Without a box, the
// sphere decides.
TEST(RenderPlanTest, ModelsDrawTheCoarsestCopyTheirSizeOnScreenAllows) {
  RenderView v = ViewAhead();
  const int model = kUnitMeshCount, far = model + 1, outside = model + 2, fine = model + 3,
            coarse = model + 4;
  std::vector<float> radius(kUnitMeshCount + 5, 4.0f);
  std::vector<MeshLod> lods(kUnitMeshCount + 5);
  lods[model] = {far, {{outside, 0}, {fine, 0.01f}, {coarse, 0.04f}}, {-2, -2, -2}, {2, 2, 2}};
  PlanSettings s;
  s.height = 720;
  s.meshCount = kUnitMeshCount + 5;
  s.meshRadius = &radius;
  s.lods = &lods;
  struct Case {
    float distance, scale;
    int mesh;
    bool box = true;
  };
  const Case cases[] = {{2.5f, 1, model}, {3, 1, outside},   {5, 1, outside},
                        {10, 1, fine},    {30, 1, coarse},   {80, 1, far},
                        {4.5f, 2, model}, {6, 2, outside},   {30, 2, fine},
                        {80, 2, coarse},  {3, 1, model, false}, {5, 1, outside, false}};
  for (const Case& c : cases) {
    DrawItem item = Item({0, 0, c.distance}, MeshKind::Box, ShaderKind::Lit, c.scale);
    item.model = 0;
    v.draws = {item};
    MeshLod& lod = lods[model];
    lod.lo = c.box ? Vec3{-2, -2, -2} : Vec3{1, 1, 1};
    lod.hi = c.box ? Vec3{2, 2, 2} : Vec3{-1, -1, -1};
    RenderPlan plan;
    plan.Build(v, s);
    ASSERT_EQ(plan.opaque.size(), 1u);
    EXPECT_EQ(plan.opaque[0].mesh, c.mesh)
        << "at " << c.distance << " m, scaled " << c.scale << (c.box ? "" : ", no box");
  }
  v.camera.orthographic = true;
  RenderPlan plan;
  plan.Build(v, s);
  ASSERT_EQ(plan.opaque.size(), 1u);
  EXPECT_EQ(plan.opaque[0].mesh, model);
}

// A cab's insides draw only while the camera is within their bounds: from the driver's seat,
// not from behind the vehicle, where the shell hides them.
TEST(RenderPlanTest, InsidesDrawOnlyFromWithinTheirBounds) {
  RenderView v = ViewAhead();  // the camera at the origin
  std::vector<float> radius(kUnitMeshCount + 1, 6.0f);
  PlanSettings s;
  s.meshCount = kUnitMeshCount + 1;
  s.meshRadius = &radius;
  for (float distance : {4.0f, 12.0f}) {
    DrawItem item = Item({0, 0, distance});
    item.model = 0;
    item.inside = true;
    v.draws = {item};
    RenderPlan plan;
    plan.Build(v, s);
    EXPECT_EQ(Count(plan.opaque), distance < 6 ? 1 : 0) << "at " << distance << " m";
  }
}

}  // namespace
}  // namespace bp
