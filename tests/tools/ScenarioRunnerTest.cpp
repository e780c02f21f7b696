#include <gtest/gtest.h>

#include "tools/PhysicsCommands.hpp"
#include "tools/ScenarioRunner.hpp"
#include "engine/ScriptInfo.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

using test::FixtureAssets;
using test::TestHost;

struct Case {
  const char* script;
  const char* output;
};

class ScenarioRunnerTest : public ::testing::TestWithParam<Case> {};

TEST_P(ScenarioRunnerTest, ReportsTheFirstFailingLineOrPass) {
  TestHost t(FixtureAssets("host"));
  ASSERT_TRUE(t.Boot());
  ScenarioRunner runner(*t.host);
  runner.Run(GetParam().script);
  EXPECT_EQ(runner.lastOutput, GetParam().output);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScenarioRunnerTest,
    ::testing::Values(
        Case{"# comment\n\nexpect scene First\n", "PASS 1 lines"},
        Case{"expect scene First\nexpect scene Second\n",
             "FAIL line 2: expect scene Second: the scene is \"First\""},
        Case{"fly away\n", "FAIL line 1: fly away: unknown command"},
        Case{"set int K 3\nexpect int K 4\n", "FAIL line 2: expect int K 4: K reads 3"},
        Case{"press Go Second\nexpect scene Second\n", "PASS 2 lines"},
        Case{"press Go Elsewhere\n", "FAIL line 1: press Go Elsewhere: no active, interactable button for it"},
        Case{"expect pressable Go Second true\nexpect pressable Ping false\n", "PASS 2 lines"},
        Case{"expect inactive Recorder#1.other\nexpect active Recorder#0.other\n", "PASS 2 lines"},
        Case{"expect active Recorder.other\n",
             "FAIL line 1: expect active Recorder.other: ambiguous: 4 scripts Recorder, use Recorder#N"},
        Case{"scene Second\nexpect log \"scene Second\"\nexpect nolog \"scene Second\"\n",
             "FAIL line 3: expect nolog \"scene Second\": it was logged"},
        Case{"wait 1\nexpect timescale 1\n", "PASS 2 lines"},
        // Lines of other blanks only (found by fuzzing: they read past an empty word list).
        Case{"\r\r\n\v\n \f \nexpect scene First\n", "PASS 1 lines"},
        // Numbers past what they are stored in (99999999999 was stored as 1215752191).
        Case{"set int K 99999999999\n",
             "FAIL line 1: set int K 99999999999: set int: \"99999999999\" is not a whole number "
             "from -2147483648 to 2147483647"},
        Case{"expect int K -2147483649\n",
             "FAIL line 1: expect int K -2147483649: expect int: \"-2147483649\" is not a whole "
             "number from -2147483648 to 2147483647"},
        Case{"set float K 1e39\n", "FAIL line 1: set float K 1e39: set float: 1e39 is too large for a float"},
        Case{"frames 18446744073709551615\n", "FAIL line 1: frames 18446744073709551615: usage: frames N"},
        Case{"set int K -2147483648\nexpect int K -2147483648\n", "PASS 2 lines"}));

// On a host that knows the game's saved keys, set and expect lines name one of them with its
// type: a typo or the wrong type fails the line instead of touching a key nothing reads.
TEST(ScenarioRunnerKeys, NameOnlyTheGamesKeysOfTheirType) {
  Log log;
  log.SetEcho(false);
  HostSettings s;
  s.assetsDir = FixtureAssets("host");
  s.savePath = ":memory:";
  s.progressRules = {{"Total_Cash", ProgressType::Int, 0, 1e9}, {"soundvalue", ProgressType::Float, 0, 1}};
  Host host(s, log);
  ASSERT_TRUE(host.Boot());
  const Case cases[] = {
      {"set int Total_Cash 5\nexpect int Total_Cash 5\nset float soundvalue 0.5\n", "PASS 3 lines"},
      {"set int Total_cash 5\n",
       "FAIL line 1: set int Total_cash 5: set int: the game saves no key called \"Total_cash\""},
      {"set int soundvalue 1\n", "FAIL line 1: set int soundvalue 1: set int: soundvalue is a float key"},
      {"expect float Total_Cash 5\n",
       "FAIL line 1: expect float Total_Cash 5: expect float: Total_Cash is an int key"},
      // A key the game must never write may be any name.
      {"expect nokey RemoveAdsNever\n", "PASS 1 lines"},
  };
  for (auto& c : cases) {
    ScenarioRunner runner(host);
    runner.Run(c.script);
    EXPECT_EQ(runner.lastOutput, c.output) << c.script;
  }
}

// Command sets belong to the runner they were installed on: another runner, even on the same
// host, knows only its core commands and what was installed on it.
TEST(ScenarioRunnerCommands, InstalledOnOneRunnerOnly) {
  TestHost t(FixtureAssets("host"));
  ASSERT_TRUE(t.Boot());
  ScenarioRunner plain(*t.host);
  ScenarioRunner driving(*t.host);
  InstallPhysicsCommands(driving);
  int calls = 0;
  driving.AddCommand("ping", [&](ScenarioRunner&, const std::vector<std::string>&,
                                 const std::string&) -> std::optional<std::string> {
    ++calls;
    return std::nullopt;
  });
  std::string error;
  EXPECT_TRUE(driving.Parse("drive 1 0 0 1\nping\n", error)) << error;
  EXPECT_FALSE(plain.Parse("drive 1 0 0 1\n", error));
  EXPECT_EQ(error, "FAIL line 1: drive 1 0 0 1: unknown command");
  EXPECT_EQ(plain.Run("ping\n"), 1);
  EXPECT_EQ(driving.Run("ping\n"), 0);
  EXPECT_EQ(calls, 1);
}

TEST(ScenarioRunnerFile, AFolderIsNoScenario) {
  TestHost t(FixtureAssets("host"));
  ScenarioRunner runner(*t.host);
  EXPECT_EQ(runner.RunFile(FixtureAssets("host")), 2);
}

}  // namespace
}  // namespace bp
