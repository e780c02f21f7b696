#include <gtest/gtest.h>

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
        Case{"key Escape\nhold Left 0.5\nkey Nope\n",
             "FAIL line 3: key Nope: no key \"Nope\" that the game reacts to"},
        Case{"hold Up\n", "FAIL line 1: hold Up: usage: hold NAME SECONDS"},
        // Lines of other blanks only (found by fuzzing: they read past an empty word list).
        Case{"\r\r\n\v\n \f \nexpect scene First\n", "PASS 1 lines"}));

}  // namespace
}  // namespace bp
