// Saved-progress files that read well but refuse writes (found by fuzzing the store's open
// path): the store must notice at open, not lose the run's progress at every commit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Log.hpp"
#include "platform/SavedProgress.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

TEST(StoreFaultsTest, HeaderRefusingWritesIsMovedAsideKeepingItsKeys) {
  fs::path dir = fs::temp_directory_path() / "bp-store-unwritable";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string path = (dir / "progress.db").string();
  Log log;
  log.SetEcho(false);
  std::vector<std::string> errors;
  log.AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) errors.emplace_back(text);
  });
  {
    auto store = SavedProgress::Open(path, log);
    store->SetInt("Total_Cash", 600);
    store->SetFloat("soundvalue", 0.25f);
  }
  {
    // Byte 18 of an SQLite header is its write format; above 2 the file is read-only to SQLite.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(18);
    f.put(char(6));
  }
  ASSERT_TRUE(errors.empty());
  {
    auto store = SavedProgress::Open(path, log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("takes no writes"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("moved it to"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("with its 2 keys"), std::string::npos) << errors[0];
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetInt("Total_Cash"), 600);
    store->SetInt("Total_Cash", 1100);
    EXPECT_TRUE(store->Commit());
  }
  auto store = SavedProgress::Open(path, log);
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(store->GetInt("Total_Cash"), 1100);
  EXPECT_EQ(store->GetFloat("soundvalue"), 0.25f);
  int asides = 0;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    asides += name.rfind("progress.db.corrupt-", 0) == 0 && !name.ends_with("-wal") &&
              !name.ends_with("-shm");
  }
  EXPECT_EQ(asides, 1);  // the old file is kept beside the new one
  fs::remove_all(dir);
}

}  // namespace
}  // namespace bp
