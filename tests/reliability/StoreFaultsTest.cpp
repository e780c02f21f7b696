// Saved-progress files that read well but refuse writes (found by fuzzing the store's open
// path): the store must notice at open, not lose the run's progress at every commit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "support/LogCapture.hpp"
#include "support/TestFiles.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

TEST(StoreFaultsTest, HeaderRefusingWritesIsMovedAsideKeepingItsKeys) {
  test::TempDir dir{"bp-store-unwritable"};
  std::string path = (dir / "progress.db").string();
  Log log;
  test::LogCapture capture(log, LogLevel::Error);
  std::vector<std::string>& errors = capture.texts;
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
    EXPECT_TRUE(store->Flush());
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
}

// 116 bytes: an SQLite header with no tables and a freelist pointing past the file. It looked
// like a new, empty file, became a store, and was found damaged (and moved aside with the run's
// progress) at the next open. Now the first open moves it aside.
TEST(StoreFaultsTest, DamagedFileThatLooksEmptyIsMovedAsideAtOnce) {
  const unsigned char kFile[] = {
      0x53, 0x51, 0x4c, 0x69, 0x74, 0x65, 0x20, 0x66, 0x6f, 0x72, 0x6d, 0x61, 0x74, 0x20, 0x33, 0x00,
      0x04, 0x00, 0x02, 0x02, 0x04, 0x40, 0x20, 0x20, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01,
      0xff, 0xff, 0xfc, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x73, 0x6f, 0x75, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02,
      0x00, 0x2e, 0x63, 0x01, 0x0d, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2f, 0x40, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00,
  };
  test::TempDir dir{"bp-store-empty-damaged"};
  std::string path = (dir / "progress.db").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kFile), sizeof kFile);
  Log log;
  test::LogCapture capture(log, LogLevel::Error);
  std::vector<std::string>& errors = capture.texts;
  {
    auto store = SavedProgress::Open(path, log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("damaged: Main freelist"), std::string::npos) << errors[0];
    EXPECT_TRUE(store->IsPersistent());
    store->SetInt("Total_Cash", 600);
  }
  auto store = SavedProgress::Open(path, log);
  EXPECT_EQ(errors.size(), 1u) << errors.back();
  EXPECT_EQ(store->GetInt("Total_Cash"), 600);
}

}  // namespace
}  // namespace bp
