// The ambient zones, the tutorial's hands and the blinking indicator.
#include <gtest/gtest.h>

#include "game/presentation/audiancecreater.hpp"
#include "game/presentation/audiancescript.hpp"
#include "game/presentation/dropstone.hpp"
#include "game/presentation/indicatorscript.hpp"
#include "game/presentation/tutorialscript.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

// Boots the Zones scene for each test and hands the trigger events straight to the scripts, so the
// zone rules are checked without anything having to drive into a collider.
class ZonesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(t.Boot("Zones")); }
  template <class T>
  void Enter(const char* zone, const char* who) {
    // The event carries the object together with its own tag, which is what tells Bus from Car in
    // these tests.
    SceneObject* o = t.host->Find(who);
    t.Script<T>(zone)->OnTriggerEnter({*o, o->tag()});
  }
  bool Active(const char* path) { return t.host->Find(path)->activeSelf(); }
  bool Kinematic() { return t.host->Find("Stone")->Get<RigidBody>()->isKinematic; }
  int Notes() {
    // Counts the log lines that match the whole text, level prefix included, so a repeated entry
    // shows up as a higher number.
    int n = 0;
    for (auto& l : t.lines) n += l == "info: gsgggdgdgdfg";
    return n;
  }
  test::TestHost t{test::FixtureAssets("freedrive")};
};

TEST_F(ZonesTest, OnlyThePlayerTagSetsThemOff) {
  Enter<audiancecreater>("AudienceZone", "Car");
  Enter<audiancescript>("NoteZone", "Car");
  Enter<dropstone>("StoneZone", "Car");
  EXPECT_FALSE(Active("Crowd/P1"));
  EXPECT_EQ(Notes(), 0);
  EXPECT_TRUE(Kinematic());

  Enter<audiancecreater>("AudienceZone", "Bus");
  Enter<audiancescript>("NoteZone", "Bus");
  Enter<dropstone>("StoneZone", "Bus");
  for (const char* p : {"Crowd/P1", "Crowd/P2", "Crowd/P3"}) EXPECT_TRUE(Active(p)) << p;
  EXPECT_EQ(Notes(), 1);
  EXPECT_FALSE(Kinematic());
}

TEST_F(ZonesTest, TheReleasedStoneFallsOntoTheGround) {
  SceneObject* stone = t.host->Find("Stone");
  t.Seconds(1);
  EXPECT_FLOAT_EQ(stone->position().y, 8);  // hangs while kinematic
  Enter<dropstone>("StoneZone", "Bus");
  // Dropping from 8 to 0.5 at 9.81 m/s² takes about 1.2 s, so three seconds also leave time to
  // settle.
  t.Seconds(3);
  EXPECT_NEAR(stone->position().y, 0.5f, 0.1f);  // resting on the ground
}

TEST_F(ZonesTest, ASecondEntryRepeatsHarmlessly) {
  Enter<dropstone>("StoneZone", "Bus");
  Enter<dropstone>("StoneZone", "Bus");
  EXPECT_FALSE(Kinematic());
  Enter<audiancescript>("NoteZone", "Bus");
  Enter<audiancescript>("NoteZone", "Bus");
  // The note is logged once per entry, whereas the stone, once released, simply stays released.
  EXPECT_EQ(Notes(), 2);
  Enter<audiancecreater>("EmptyZone", "Bus");  // no audience: nothing happens
  EXPECT_FALSE(Active("Crowd/P1"));
}

class TutorialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.Boot("Tutorial"));
    // The script exists only once the scene has booted, so the pointer is fetched here and not in
    // the initialiser.
    tut = t.Script<tutorialscript>("Overlay");
  }
  // Which hands show, as a string of 0 and 1.
  std::string Hands() {
    std::string s;
    for (auto& h : tut->allbutton) s += h->activeSelf() ? '1' : '0';
    return s;
  }
  float Scale() { return t.host->clock().timeScale; }
  test::TestHost t{test::FixtureAssets("freedrive")};
  tutorialscript* tut = nullptr;
};

TEST_F(TutorialTest, FourHandsEachFreezingTheGameUntilTapped) {
  // The samples at 2.9 s and 3.1 s bracket the first hand's three-second delay, leaving a tenth of
  // a second for frame steps.
  t.Seconds(2.9f);
  EXPECT_EQ(Hands(), "0000");
  EXPECT_EQ(Scale(), 1);
  t.Seconds(0.2f);
  EXPECT_EQ(Hands(), "1000");
  EXPECT_EQ(Scale(), 0);
  for (int k = 1; k <= 3; ++k) {
    t.Seconds(10);  // frozen: wall time changes nothing
    tut->buttonpressed();
    EXPECT_EQ(Scale(), 1);
    EXPECT_EQ(Hands(), "0000");
    // Each later hand comes four seconds after the tap before it: none at 3.9 s, hand k at 4.1 s.
    t.Seconds(3.9f);
    EXPECT_EQ(Hands(), "0000") << "hand " << k;
    t.Seconds(0.2f);
    std::string want = "0000";
    want[size_t(k)] = '1';
    EXPECT_EQ(Hands(), want);
    EXPECT_EQ(Scale(), 0);
  }
  tut->buttonpressed();  // the fourth tap
  EXPECT_EQ(Hands(), "0000");
  EXPECT_EQ(Scale(), 1);
  // Longer than the four-second wait, so a fifth hand or a wrap back to the first would show by
  // now.
  t.Seconds(6);
  EXPECT_EQ(Hands(), "0000");
  EXPECT_EQ(Scale(), 1);
}

// The tap at 3.1 s makes the next hand due at about 7.1 s. Closing at 4.1 s must cancel it, and
// the check at 9.1 s lies well past that moment.
TEST_F(TutorialTest, CloseEndsAPendingWait) {
  t.Seconds(3.1f);
  tut->buttonpressed();
  t.Seconds(1);
  tut->closetut();
  EXPECT_FALSE(t.host->Find("Overlay")->activeSelf());
  // Reads the child's own flag, because the closed overlay would hide it in the hierarchy anyway.
  EXPECT_FALSE(t.host->Find("Overlay/Last")->activeSelf());
  EXPECT_EQ(Scale(), 1);
  t.Seconds(5);
  EXPECT_EQ(Hands(), "0000");
  EXPECT_EQ(Scale(), 1);
}

TEST_F(TutorialTest, CloseWhileAHandShowsRunsTheGame) {
  t.Seconds(3.1f);
  ASSERT_EQ(Scale(), 0);
  tut->closetut();
  EXPECT_EQ(Scale(), 1);
  EXPECT_FALSE(t.host->Find("Overlay")->activeInHierarchy());
}

TEST_F(TutorialTest, IndicatorBlinksEveryHalfSecondOfGameTime) {
  SceneObject* arrow = t.host->Find("Arrow");
  EXPECT_TRUE(t.Logged("fgghdhhfhfh"));
  const struct {
    float at;
    bool on;
  } steps[] = {{0.4f, true}, {0.6f, true}, {1.1f, false}, {1.6f, true}, {2.1f, false}};
  float now = 0;
  for (auto& s : steps) {
    // Seconds takes a duration, so each step advances by the difference, for example 0.6 - 0.4 =
    // 0.2 s.
    t.Seconds(s.at - now);
    now = s.at;
    EXPECT_EQ(arrow->activeSelf(), s.on) << "at " << s.at;
  }
  t.host->clock().timeScale = 0;
  t.Seconds(2);
  EXPECT_FALSE(arrow->activeSelf());
}

}  // namespace
}  // namespace bp
