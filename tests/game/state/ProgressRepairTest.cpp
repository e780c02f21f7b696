// Stored values of the wrong type or out of their range, repaired once as the store opens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

TEST(ProgressRepair, WrongTypesAndRangesAreRepairedOnceAndNothingElse) {
  fs::path dir = fs::temp_directory_path() / ("bp-repair-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const std::string path = (dir / "progress.db").string();
  Log log;
  log.SetEcho(false);
  std::vector<std::string> warnings;
  log.AddListener([&](LogLevel level, std::string_view text) {
    if (level != LogLevel::Info) warnings.emplace_back(text);
  });
  {
    // An older build, or a hand-edited file: every value is well-formed in the file.
    auto s = SavedProgress::Open(path, log);
    s->SetInt("soundvalue", 1);        // the float key stored as an int
    s->SetFloat("ControllType", 2.0f); // an int key stored as a float
    s->SetInt("Total_Cash", -50);
    s->SetInt("mode", 99);
    s->SetInt("CurrentLevel2", 12);    // past the last level
    s->SetInt("vehicle", 7);           // past the list of 4
    s->SetInt("ModeOnelevelOpen", 3);  // good
    s->SetInt("gun2", 1);              // good
    s->SetInt("gun9", 5);              // no such vehicle: not the catalogue's key, left alone
    s->SetInt("somebody else's", -1);  // not a key of ours: left alone
  }
  ASSERT_TRUE(warnings.empty());
  const auto rules = AllKeys(ProgressLimits{4, 10});
  {
    auto s = SavedProgress::Open(path, log);
    EXPECT_EQ(s->Repair(rules), 6);
    EXPECT_EQ(warnings.size(), 6u);
    for (auto& w : warnings) EXPECT_NE(w.find("repaired to"), std::string::npos) << w;
  }
  warnings.clear();
  auto s = SavedProgress::Open(path, log);
  EXPECT_EQ(s->Repair(rules), 0);  // written back in their own type: nothing to say again
  struct Expect {
    const char* key;
    SavedProgress::Type type;
    double value;
  };
  const Expect expected[] = {
      {"soundvalue", SavedProgress::Type::Float, 1.0},   {"ControllType", SavedProgress::Type::Int, 2},
      {"Total_Cash", SavedProgress::Type::Int, 0},       {"mode", SavedProgress::Type::Int, 4},
      {"CurrentLevel2", SavedProgress::Type::Int, 9},    {"vehicle", SavedProgress::Type::Int, 3},
      {"ModeOnelevelOpen", SavedProgress::Type::Int, 3}, {"gun2", SavedProgress::Type::Int, 1},
      {"gun9", SavedProgress::Type::Int, 5},             {"somebody else's", SavedProgress::Type::Int, -1},
  };
  auto all = s->All();
  ASSERT_EQ(all.size(), std::size(expected));
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.key);
    auto it = std::find_if(all.begin(), all.end(), [&](auto& x) { return x.key == e.key; });
    ASSERT_NE(it, all.end());
    EXPECT_EQ(it->type, e.type);
    EXPECT_EQ(it->type == SavedProgress::Type::Int ? double(it->i) : double(it->f), e.value);
  }
  EXPECT_TRUE(warnings.empty()) << warnings[0];
  s.reset();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bp
