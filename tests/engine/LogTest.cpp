#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Log.hpp"
#include "support/TestFiles.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  std::string Read(const std::string& p) { return test::ReadFile(p); }
  test::TempDir dir_{"bp-log"};
  std::string path_ = (dir_ / "busparking.log").string();
};

TEST_F(LogFileTest, LinesCarryTimeAndLevel) {
  Log log;
  log.SetEcho(false);
  ASSERT_TRUE(log.OpenFile(path_));
  log.Warning("odd");
  std::string text = Read(path_);
  // "2026-12-23 10:44:06 [warning] odd"
  ASSERT_EQ(text.size(), 20u + 14u);
  EXPECT_EQ(text.substr(19), " [warning] odd\n");
  EXPECT_EQ(text[4], '-');
  EXPECT_EQ(text[13], ':');
}

// Rotating at 1000 bytes and keeping 3: the files never hold much more than 4 x 1000 bytes,
// the newest line is in the current file, and the oldest lines fall off.
TEST_F(LogFileTest, RotationKeepsTheNewestAndStaysBounded) {
  Log log;
  log.SetEcho(false);
  ASSERT_TRUE(log.OpenRotatingFile(path_, 1000, 3));
  std::string line(70, 'x');
  for (int i = 0; i < 200; ++i) log.Info(std::to_string(i) + " " + line);
  uintmax_t total = 0;
  for (auto& e : fs::directory_iterator(dir_)) total += e.file_size();
  EXPECT_LE(total, 4u * 1000u);
  for (auto& e : fs::directory_iterator(dir_)) EXPECT_LE(e.file_size(), 1000u);
  EXPECT_TRUE(fs::exists(path_ + ".3"));
  EXPECT_FALSE(fs::exists(path_ + ".4"));
  EXPECT_EQ(Read(path_ + ".3").find("] 0 "), std::string::npos) << "the first lines are gone";
  std::string current = Read(path_);
  EXPECT_NE(current.find("] 199 "), std::string::npos);
  // No line is lost between the files: .1 ends with the line before the current file's first.
  int first = std::stoi(current.substr(current.find("] ") + 2));
  std::string previous = Read(path_ + ".1");
  EXPECT_NE(previous.find("] " + std::to_string(first - 1) + " x"), std::string::npos);
  EXPECT_EQ(previous.find("] " + std::to_string(first) + " x"), std::string::npos);
}

TEST_F(LogFileTest, AnOversizedFileFromAnEarlierRunIsRotatedOnOpen) {
  std::ofstream(path_) << std::string(5000, 'o') << "\n";
  Log log;
  log.SetEcho(false);
  ASSERT_TRUE(log.OpenRotatingFile(path_, 1000, 2));
  log.Info("new run");
  EXPECT_EQ(fs::file_size(path_ + ".1"), 5001u);
  EXPECT_EQ(Read(path_).substr(19), " [info] new run\n");
}

TEST_F(LogFileTest, AFileThatCannotMoveAsideStartsAgain) {
  // The rotated name is a non-empty folder, so the move fails; the file must still stay small.
  fs::create_directories(path_ + ".1/x");
  Log log;
  log.SetEcho(false);
  ASSERT_TRUE(log.OpenRotatingFile(path_, 1000, 1));
  for (int i = 0; i < 100; ++i) log.Info(std::string(50, 'y'));
  EXPECT_LT(fs::file_size(path_), 1000u);
}

TEST_F(LogFileTest, DefaultPathFollowsXdgStateHome) {
  const char* old = getenv("XDG_STATE_HOME");
  std::string saved = old ? old : "";
  setenv("XDG_STATE_HOME", "/state", 1);
  EXPECT_EQ(Log::DefaultPath(), "/state/busparking/busparking.log");
  unsetenv("XDG_STATE_HOME");
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  if (!home.empty()) {
    EXPECT_EQ(Log::DefaultPath(), home + "/.local/state/busparking/busparking.log");
  }
  if (old) setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

}  // namespace
}  // namespace bp
