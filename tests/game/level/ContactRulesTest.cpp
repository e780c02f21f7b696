/*
 * Hands contacts straight to a vehicle's ParkingContactRules and checks the flags, sounds, markers
 * and body that result. The suite runs once for each mode in kModes, with level 4 and vehicle V0
 * in play. The fail and complete flags outlast a single contact, so they are lowered in the
 * set-up, after the level has started, and again between two contacts in one test. All modes'
 * flags are read together, so one raised in the wrong mode shows up too.
 */
#include <gtest/gtest.h>

#include "LevelFixture.hpp"

namespace bp::test {
namespace {

// The other party of a contact, as the physics would hand it over.
Contact With(SceneObject& other) {
  // The tag is read at the moment of the call, so a test that changes it must do so first.
  return Contact{other, other.tag()};
}

// Which of the eight flags are raised, as "mode:fc" pairs ("junglemode:f-").
std::string RaisedFlags() {
  // Modes with both flags down are left out, so an empty string means nothing was raised. Each
  // pair ends in a space, which the expected texts must include.
  std::string out;
  for (auto& m : kModes)
    if (*m.mode->failfalg || *m.mode->comflag)
      out += m.scene + ":" + (*m.mode->failfalg ? "f" : "-") + (*m.mode->comflag ? "c" : "-") + " ";
  return out;
}

class ContactRulesTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    Play(4);
    rules = t.Script<ParkingContactRules>("Vehicles/V0");
    ASSERT_NE(rules, nullptr);
    LowerAllFlags();
  }
  ParkingContactRules* rules = nullptr;
};

// Without the second lowering, the solid contact would pass on the flag that the trigger had
// already raised.
TEST_P(ContactRulesTest, WaterFailsAsTriggerAndAsSolidRaisingOnlyThisModesFlag) {
  SceneObject& pool = *Find("Levels/Level4/Pool");
  rules->OnTriggerEnter(With(pool));
  EXPECT_EQ(RaisedFlags(), M().scene + ":f- ");
  LowerAllFlags();
  rules->OnCollisionEnter(With(pool));
  EXPECT_EQ(RaisedFlags(), M().scene + ":f- ");
  EXPECT_TRUE(t.Logged("Fail............./////////////////////////////////////////"));
}

TEST_P(ContactRulesTest, EnteringTheFinishZoneCompletesSwitchesMarkersAndFreezesTheVehicle) {
  SceneObject& zone = *Find("Levels/Level4/Finish");
  rules->OnTriggerEnter(With(zone));
  EXPECT_EQ(RaisedFlags(), M().scene + ":-c ");
  EXPECT_TRUE(t.Logged("Comp............./////////////////////////////////////////"));
  EXPECT_EQ(Find("Vehicles/V0/Fireworks")->Get<SoundSource>()->plays, 1u);
  EXPECT_EQ(Find("Vehicles/V0/Clapping")->Get<SoundSource>()->plays, 1u);
  EXPECT_TRUE(Find("Levels/Level4/Finish/On")->activeSelf());
  EXPECT_FALSE(Find("Levels/Level4/Finish/Off")->activeSelf());
  EXPECT_TRUE(Find("Vehicles/V0")->Get<RigidBody>()->isKinematic);
}

// The finish counts only as a trigger, unlike water, which fails the run either way.
TEST_P(ContactRulesTest, ASolidCompleteObjectAndOtherTagsDoNothing) {
  rules->OnCollisionEnter(With(*Find("Levels/Level4/Finish")));
  rules->OnTriggerEnter(With(*Find("Levels/Level4")));  // "Untagged"
  SceneObject& lower = *Find("Levels/Level4/Pool");
  lower.SetTag("water");  // tags are compared case-sensitively
  rules->OnTriggerEnter(With(lower));
  EXPECT_EQ(RaisedFlags(), "");
  EXPECT_FALSE(Find("Vehicles/V0")->Get<RigidBody>()->isKinematic);
}

// A result does not switch the rules off: the pool still raises the fail flag after a completion,
// so both flags stand at the end.
TEST_P(ContactRulesTest, ContactsAfterTheResultStillRaiseFlags) {
  rules->OnTriggerEnter(With(*Find("Levels/Level4/Finish")));
  t.Frames(1);  // the controller takes the completion
  rules->OnTriggerEnter(With(*Find("Levels/Level4/Pool")));
  rules->OnTriggerEnter(With(*Find("Levels/Level4/Finish")));
  t.Frames(1);
  EXPECT_EQ(RaisedFlags(), M().scene + ":fc ");
}

INSTANTIATE_TEST_SUITE_P(Modes, ContactRulesTest, ::testing::ValuesIn(kModes), ModeName);

}  // namespace
}  // namespace bp::test
