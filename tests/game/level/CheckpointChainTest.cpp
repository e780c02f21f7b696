/*
 * Plays checkpoint chains by calling a checkpoint's trigger handler directly, then looks at which
 * objects are shown, hidden or gone one frame later. A chain registers itself in the static
 * CheckpointsScript::instance, and a passed checkpoint advances whichever chain is registered
 * there, not necessarily its own. Each test loads a scene first, since the helpers look objects up
 * in it. Because the registration is static, the tests also check that it empties after the last
 * checkpoint and moves to the new chain on a reload.
 */
#include <gtest/gtest.h>

#include "game/level/CheckpointsScript.hpp"
#include "game/level/checkpoints.hpp"
#include "support/TestHost.hpp"

namespace bp::test {
namespace {

class CheckpointChainTest : public ::testing::Test {
 protected:
  // A failed assertion here leaves only this helper, so the test body still runs on after a failed
  // boot.
  void Load(const std::string& scene) { ASSERT_TRUE(t.Boot(scene)); }
  // False for a missing object as well as a hidden one; Gone tells the two apart.
  bool Shown(const std::string& name) {
    SceneObject* o = t.host->Find(name);
    return o && o->activeSelf();
  }
  bool Gone(const std::string& name) { return t.host->Find(name) == nullptr; }
  // The vehicle (or something else) drives through a checkpoint; the frame then ends.
  void DriveThrough(const std::string& name, const std::string& tag = "Player") {
    SceneObject* cp = t.host->Find(name);
    ASSERT_NE(cp, nullptr) << name;
    SceneObject& car = *t.host->Find("Coin");  // any object will do as the other party
    cp->Get<checkpoints>()->OnTriggerEnter(Contact{car, tag});
    t.Frames(1);
  }
  // The coin's sound plays once for each checkpoint passed, so its play count says how many passes
  // were accepted.
  uint32_t Coins() { return t.host->Find("Coin")->Get<SoundSource>()->plays; }

  TestHost t{FixtureAssets("level")};
};

TEST_F(CheckpointChainTest, ShowsOneCheckpointAfterAnotherAndRemovesItselfAfterTheLast) {
  Load("checkpoints");
  EXPECT_TRUE(t.Logged("gfgddddddddddddddddlllllllll"));
  ASSERT_TRUE(CheckpointsScript::instance);
  EXPECT_EQ(CheckpointsScript::instance.object(), t.host->Find("Chain"));
  EXPECT_TRUE(Shown("C0"));
  EXPECT_FALSE(Shown("C1"));
  EXPECT_TRUE(Shown("D0"));  // the second chain is not registered, yet shows its own start

  DriveThrough("C0");
  EXPECT_TRUE(Gone("C0"));
  EXPECT_TRUE(Shown("C1"));
  EXPECT_FALSE(Shown("C2"));
  DriveThrough("C1");
  EXPECT_TRUE(Shown("C2"));
  DriveThrough("C2");
  EXPECT_TRUE(Gone("C2"));
  EXPECT_TRUE(Gone("Chain"));
  EXPECT_FALSE(CheckpointsScript::instance);
  EXPECT_EQ(Coins(), 3u);
}

// C0 is never touched, yet C1 appears: D0 reports to the registered chain, while its own chain
// stays where it was.
TEST_F(CheckpointChainTest, ASecondChainStaysUnregisteredAndItsCheckpointsAdvanceTheFirst) {
  Load("checkpoints");
  DriveThrough("D0");
  EXPECT_TRUE(Gone("D0"));
  EXPECT_TRUE(Shown("C1"));  // the registered chain moved on
  EXPECT_FALSE(Gone("Second"));
}

TEST_F(CheckpointChainTest, AChainOfOneGoesWithItsCheckpoint) {
  Load("onecheckpoint");
  EXPECT_TRUE(Shown("C0"));
  DriveThrough("C0");
  EXPECT_TRUE(Gone("C0"));
  EXPECT_TRUE(Gone("Chain"));
  EXPECT_FALSE(CheckpointsScript::instance);
}

// Tags are compared with case, so "player" is as foreign as "Water" and neither removes the
// checkpoint nor plays the coin.
TEST_F(CheckpointChainTest, OnlyThePlayerPassesACheckpoint) {
  Load("checkpoints");
  DriveThrough("C0", "player");
  DriveThrough("C0", "Water");
  EXPECT_TRUE(Shown("C0"));
  EXPECT_EQ(Coins(), 0u);
}

// The first chain is left one checkpoint in, so a counter of 0 after the reload can only belong to
// the new one.
TEST_F(CheckpointChainTest, ReloadingTheSceneRegistersItsNewChain) {
  Load("checkpoints");
  DriveThrough("C0");
  t.host->scenes().LoadScene("checkpoints");
  t.Frames(1);
  ASSERT_TRUE(CheckpointsScript::instance);
  EXPECT_EQ(CheckpointsScript::instance.object(), t.host->Find("Chain"));
  EXPECT_EQ(CheckpointsScript::instance->counter, 0);
  EXPECT_TRUE(Shown("C0"));
  // Still registered halfway through, so the reload's chain was the one that registered.
  t.host->scenes().LoadScene("onecheckpoint");
  t.Frames(1);
  EXPECT_EQ(CheckpointsScript::instance.object(), t.host->Find("Chain"));
  EXPECT_EQ(CheckpointsScript::instance->allcheckpoints.size(), 1u);
}

// A chain under a hidden level does not register until the level is activated and a frame has run,
// so hidden levels cannot take the registration from the one being played.
TEST_F(CheckpointChainTest, OnlyTheChainOfTheLevelBeingPlayedRegisters) {
  Load("levelchains");
  EXPECT_FALSE(CheckpointsScript::instance);  // both levels hidden
  t.host->Find("Levels/Level1")->SetActive(true);
  t.Frames(1);
  ASSERT_TRUE(CheckpointsScript::instance);
  EXPECT_EQ(CheckpointsScript::instance.object(), t.host->Find("Levels/Level1/Chain"));
  EXPECT_TRUE(Shown("Levels/Level1/C0"));
  DriveThrough("Levels/Level1/C0");
  EXPECT_TRUE(Shown("Levels/Level1/C1"));
  EXPECT_FALSE(Shown("Levels/Level0/C0"));
  EXPECT_FALSE(Shown("Levels/Level0/C1"));
}

}  // namespace
}  // namespace bp::test
