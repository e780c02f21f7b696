/*
 * Runs Monkey for a set number of frames on the built game assets and checks that one seed gives
 * one play, that the journal agrees with the save file, and that a bad save stops the run. The
 * fixture supplies a silent log, a temporary folder and settings that differ only by seed and
 * frame count. Tests that look at files add paths inside that folder. Run comes first, with 0 for
 * a good run and 1 for a stopped one, and the counters, failure text or files are read after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/Log.hpp"
#include "tools/Monkey.hpp"
#include "engine/store/SavedProgress.hpp"
#include "support/TestFiles.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

struct MonkeyTest : ::testing::Test {
  Log log;
  test::TempDir dir{"bp-monkey"};
  void SetUp() override { log.SetEcho(false); }
  MonkeySettings Settings(uint64_t seed, long long frames) {
    MonkeySettings s;
    s.seed = seed;
    s.frames = frames;
    s.assetsDir = test::GameAssets();
    s.ads = false;
    s.reportEvery = 0;
    s.loadLimitMs = 1e9;  // timing belongs to soak runs, not to tests
    s.frameLimitMs = 1e9;
    return s;
  }
};

TEST_F(MonkeyTest, SameSeedSamePlayLeavingSplashForTheMenus) {
  Monkey a(Settings(7, 4000), {}, log);
  ASSERT_EQ(a.Run(), 0) << a.failure();
  Monkey b(Settings(7, 4000), {}, log);
  ASSERT_EQ(b.Run(), 0) << b.failure();
  EXPECT_EQ(a.presses(), b.presses());
  EXPECT_EQ(a.scenesReached(), b.scenesReached());
  EXPECT_TRUE(a.scenesReached().count("Splash"));
  EXPECT_TRUE(a.scenesReached().count("MainMenu"));
  EXPECT_GT(a.presses(), 0);
}

// The journal holds every commit's values before the commit and its return after it: replaying
// it gives the file.
TEST_F(MonkeyTest, JournalReplaysToWhatTheStoreHolds) {
  MonkeySettings s = Settings(3, 6000);
  s.savePath = (dir / "progress.db").string();
  s.journalPath = (dir / "journal.txt").string();
  Monkey m(s, {}, log);
  ASSERT_EQ(m.Run(), 0) << m.failure();

  // Later lines overwrite earlier ones for the same key, so this ends with the last value
  // journaled for each.
  std::map<std::string, std::string> replayed;
  std::ifstream in(*s.journalPath);
  std::string line;
  int batches = 0, returned = 0;
  while (std::getline(in, line)) {
    if (line == "commit" || line == "end") {
      batches += line == "end";
      continue;
    }
    if (line.starts_with("returned ")) {
      // A batch counts at its "end" line, so a second "returned" before the second "end" compares
      // 2 with 1 and fails.
      EXPECT_EQ(++returned, batches) << "a return without its batch";
      continue;
    }
    std::istringstream words(line);
    std::string key, type, value;
    words >> key >> type >> value;
    replayed[key] = type + " " + value;
  }
  EXPECT_GT(batches, 0);
  EXPECT_EQ(returned, batches);  // the run ended cleanly: every commit returned
  auto store = SavedProgress::Open(s.savePath, log);
  std::map<std::string, std::string> held;
  for (auto& e : store->All()) {
    char f[32];
    // Nine significant digits tell any two floats apart, and the journal's text must match this
    // form exactly.
    std::snprintf(f, sizeof f, "%.9g", double(e.f));
    held[e.key] = e.type == SavedProgress::Type::Int ? "int " + std::to_string(e.i) : "float " + std::string(f);
  }
  EXPECT_EQ(replayed, held);
  EXPECT_TRUE(held.count("Total_Cash"));  // the main menu was reached and wrote its defaults
}

TEST_F(MonkeyTest, StopsOnAKeyOutOfRange) {
  MonkeySettings s = Settings(1, 1000);
  s.savePath = (dir / "progress.db").string();
  {
    auto store = SavedProgress::Open(s.savePath, log);
    store->SetInt("vehicle", 4);  // never bought
  }
  Monkey m(s, {}, log);
  EXPECT_EQ(m.Run(), 1);
  EXPECT_NE(m.failure().find("\"vehicle\" is 4, which is not owned"), std::string::npos)
      << m.failure();
  // The saved vehicle is checked before a frame is counted, so the bad value cannot come from
  // play.
  EXPECT_EQ(m.framesRun(), 0);
}

}  // namespace
}  // namespace bp
