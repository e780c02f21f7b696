// Recorded runs: a run played back from its tape (through its file) ends where it ended, bit for
// bit, whatever the frame times were; runs of another version or level data are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/physics/VehicleComponents.hpp"
#include "game/level/RunArchive.hpp"
#include "game/level/ReplayViewer.hpp"
#include "game/level/RunRecorder.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::TestHost;

struct LevelRun {
  TestHost t{GameAssets()};
  RunArchive archive{*t.host, ""};

  LevelRun() {
    auto& p = t.host->progress();
    p.SetInt("CurrentLevel", 2);
    p.SetInt("ModeOnelevelOpen", 2);
    p.SetInt("tut", 1);
    p.SetInt("vehicle", 0);
  }
  RunRecorder& Recorder() { return *t.Script<RunRecorder>("Coach"); }
  SceneObject& Vehicle() { return *Recorder().vehicle(); }
};

struct EndState {
  Vec3 position;
  Quat rotation;
  float speed;
};

EndState StateOf(SceneObject& v) {
  return {v.position(), v.rotation(), v.Get<DrivableVehicle>()->speedKmh};
}

TEST(ReplayTest, ARunPlayedFromItsFileEndsBitForBitWhereItEnded) {
  RunRecord recorded;
  EndState end;
  {
    LevelRun run;
    ASSERT_TRUE(run.t.Boot("junglemode"));
    // Uneven frames, as in a window: the tape counts physics steps, not frames.
    for (int i = 0; i < 420; ++i) {
      FrameInput in;
      in.throttle = i < 300 ? 0.7f : -0.4f;
      in.steer = std::sin(float(i) * 0.03f) * 0.6f;
      in.brake = i > 380 ? 0.5f : 0;
      run.t.host->Frame(i % 3 ? 1.0f / 60 : 1.0f / 30, in);
    }
    recorded = run.Recorder().run();
    recorded.tape = run.Recorder().tape();
    end = StateOf(run.Vehicle());
    ASSERT_GT(Distance(end.position, run.Recorder().run().track.front().position), 20);
  }
  ASSERT_GT(recorded.tape.steps(), 500u);
  EXPECT_LT(recorded.tape.runs().size(), recorded.tape.steps());  // run-length encoded

  std::string file = testing::TempDir() + "/replay_test.run", error;
  ASSERT_TRUE(recorded.Save(file, error)) << error;
  auto loaded = RunRecord::Load(file, error);
  ASSERT_TRUE(loaded) << error;
  std::remove(file.c_str());

  LevelRun replay;
  replay.archive.playNext = *loaded;
  ASSERT_TRUE(replay.t.Boot("junglemode"));
  // The player's hands are ignored while the tape plays.
  FrameInput hands;
  hands.throttle = -1;
  hands.steer = 1;
  while (replay.t.host->input().stepsPlayed() < loaded->tape.steps())
    replay.t.host->Frame(1.0f / 60, hands);
  ASSERT_EQ(replay.t.host->input().stepsPlayed(), loaded->tape.steps());
  EndState again = StateOf(replay.Vehicle());
  EXPECT_EQ(again.position, end.position);
  EXPECT_EQ(again.rotation, end.rotation);
  EXPECT_EQ(std::bit_cast<uint32_t>(again.speed), std::bit_cast<uint32_t>(end.speed));
}

// The fail explainer plays the last seconds before the touch again, and the track ends at the
// touch: the cone the bus knocked over stands where it stood (drawn there, the lying one out of
// sight), and the scene's own renderers are given back when the explainer stops.
TEST(ReplayTest, TheExplainerStandsTheStruckConeUp) {
  LevelRun run;
  run.t.host->progress().SetInt("CurrentLevel", 0);
  ASSERT_TRUE(run.t.Boot("junglemode"));
  auto& rec = run.Recorder();
  auto* viewer = run.t.Script<ReplayViewer>("Coach");
  ASSERT_TRUE(viewer);
  for (int i = 0; i < 600 && !rec.finished(); ++i) {
    FrameInput in;
    in.throttle = 1;
    in.steer = i < 180 ? 0.0f : -1.0f;  // straight off the start, then hard left into the cones
    run.t.host->Frame(1.0f / 60, in);
  }
  ASSERT_TRUE(rec.finished());
  ASSERT_NE(rec.run().touchText.find("cone"), std::string::npos) << rec.run().touchText;
  run.t.Seconds(2.5f);  // the fail panel comes up and the game stands still
  ASSERT_TRUE(viewer->explaining());
  const SceneObject* struck = nullptr;
  for (auto& b : rec.looseBodies())
    if (b.object && Distance(b.object->position(), b.start.position) > 0.1f) struck = b.object.get();
  ASSERT_TRUE(struck) << "no cone was knocked loose";
  auto shown = [&] { return struck->children().front()->Get<Renderer>()->enabled; };
  run.t.Seconds(1);
  EXPECT_FALSE(shown());
  viewer->failpannel->SetActive(false);
  run.t.Frames(1);
  EXPECT_FALSE(viewer->explaining());
  EXPECT_TRUE(shown());
}

TEST(ReplayTest, RunsOfAnotherVersionOrLevelAreRefused) {
  RunRecord r;
  r.version = RunRecord::GameVersion();
  r.content = "abc";
  EXPECT_EQ(r.Refusal(RunRecord::GameVersion(), "abc"), "");
  r.version = "0.0.1";
  std::string refusal = r.Refusal(RunRecord::GameVersion(), "abc");
  EXPECT_NE(refusal.find("version 0.0.1"), std::string::npos) << refusal;
  EXPECT_NE(refusal.find("not shown"), std::string::npos) << refusal;
  r.version = RunRecord::GameVersion();
  EXPECT_NE(r.Refusal(RunRecord::GameVersion(), "abd").find("has changed"), std::string::npos);
}

TEST(ReplayTest, ABestRunOfAnotherVersionGivesNoGhost) {
  LevelRun run;
  RunRecord old;
  old.version = "0.0.1";
  old.scene = "junglemode";
  old.level = 2;
  old.result = RunRecord::Result::Complete;
  old.stars = 3;
  old.track = {{{0, 0, 0}, {}}, {{0, 0, 5}, {}}};
  ASSERT_TRUE(run.archive.Offer(old));
  run.archive.ghostOn = true;
  ASSERT_TRUE(run.t.Boot("junglemode"));
  run.t.Frames(2);
  EXPECT_TRUE(run.t.Logged("ghost: This replay was recorded with version 0.0.1"));
  auto* ghost = run.t.host->Find("Canvas/Controls/Ghost")->Get<Toggle>();
  EXPECT_FALSE(ghost->interactable);
}

TEST(ReplayTest, DamagedRunFilesSayWhereAndWhat) {
  const std::string head = "busparking-run 1\nversion 1\nscene s\n";
  struct Case {
    std::string text, error;
  } cases[] = {
      {"hello\n", "f.run: line 1: not a recorded run"},
      {head + "level -2\nend\n", "f.run: line 4: level: expected a level number"},
      {head + "stars 4\nend\n", "f.run: line 4: stars: expected 0 to 3"},
      {head + "tape 2\n5 1 0 0\n", "f.run: line 5: tape: the file ends inside the tape"},
      {head + "track 1\n1 2 3\nend\n", "f.run: line 5: track: expected seven numbers"},
      {head + "colour red\nend\n", "f.run: line 4: unknown entry \"colour\""},
      {head, "f.run: line 3: the file ends before \"end\""},
  };
  for (auto& c : cases) {
    std::string error;
    EXPECT_FALSE(RunRecord::FromText(c.text, "f.run", error)) << c.text;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
  }
}

TEST(ReplayTest, TheArchiveKeepsTheBestCompletedRunOnDisk) {
  TestHost t{GameAssets()};
  std::string dir = testing::TempDir() + "/replay_archive";
  std::filesystem::remove_all(dir);
  RunArchive archive(*t.host, dir);
  RunRecord a;
  a.version = "1";
  a.scene = "junglemode";
  a.result = RunRecord::Result::Complete;
  a.stars = 2;
  a.seconds = 30;
  RunRecord fail = a, slower = a, better = a;
  fail.result = RunRecord::Result::Fail;
  slower.seconds = 40;
  better.stars = 3;
  better.seconds = 50;
  EXPECT_FALSE(archive.Offer(fail));
  EXPECT_TRUE(archive.Offer(a));
  EXPECT_FALSE(archive.Offer(slower));
  EXPECT_TRUE(archive.Offer(better));
  RunArchive reopened(*t.host, dir);  // a new session reads the file
  auto best = reopened.Best("junglemode", 0, 0);
  ASSERT_TRUE(best);
  EXPECT_EQ(best->stars, 3);
  EXPECT_EQ(reopened.BestStars("junglemode", 0, 4), 3);
  EXPECT_EQ(reopened.BestStars("junglemode", 1, 4), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bp
