#include "engine/store/SavedProgress.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include "engine/Log.hpp"
#include "support/LogCapture.hpp"
#include "support/TestFiles.hpp"

namespace bp {
namespace {

namespace fs = std::filesystem;

using test::ReadFile;
using test::WriteFile;

std::string Garbage(size_t n, unsigned seed) {
  std::string out(n, '\0');
  for (char& c : out) c = char((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// Runs body in a forked child; returns the child's wait status. The body's result is its exit
// code (0 = all checks passed); it may also kill itself.
int RunChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

class SavedProgressTest : public ::testing::Test {
 protected:
  std::string DbPath() const { return (dir_ / "progress.db").string(); }
  std::unique_ptr<SavedProgress> Open(const std::string& path) {
    return SavedProgress::Open(path, log_);
  }
  std::unique_ptr<SavedProgress> Open() { return Open(DbPath()); }
  // Files moved aside from progress.db (not their -wal/-shm companions).
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir_)) {
      std::string name = e.path().filename().string();
      if (name.starts_with("progress.db.corrupt-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm"))
        out.push_back(e.path());
    }
    return out;
  }

  test::TempDir dir_{"bp-progress"};
  Log log_;
  test::LogCapture capture_{log_, LogLevel::Error};
  std::vector<std::string>& errors_ = capture_.texts;
};

TEST_F(SavedProgressTest, GetSetAndHasKey) {
  for (std::string path : {std::string(":memory:"), DbPath()}) {
    SCOPED_TRACE(path);
    auto s = Open(path);
    EXPECT_EQ(s->GetInt("Total_Cash"), 0);
    EXPECT_EQ(Bits(s->GetFloat("soundvalue")), Bits(0.0f));
    EXPECT_FALSE(s->HasKey("RemoveAds"));
    s->SetInt("RemoveAds", 0);  // writing 0 still makes the key exist
    EXPECT_TRUE(s->HasKey("RemoveAds"));
    s->SetInt("Total_Cash", 600);
    s->SetFloat("soundvalue", 0.25f);
    EXPECT_EQ(s->GetInt("Total_Cash"), 600);
    EXPECT_EQ(s->GetFloat("soundvalue"), 0.25f);
    EXPECT_TRUE(errors_.empty());
  }
}

TEST_F(SavedProgressTest, WrongTypeIsOneErrorAndNeverReinterpreted) {
  auto s = Open();
  s->SetInt("Total_Cash", 100);
  s->SetFloat("soundvalue", 0.5f);
  ASSERT_TRUE(s->Flush());
  struct Case {
    const char* what;
    std::function<void()> access;
  };
  const Case cases[] = {
      {"float read of an int", [&] { EXPECT_EQ(s->GetFloat("Total_Cash"), 0.0f); }},
      {"int read of a float", [&] { EXPECT_EQ(s->GetInt("soundvalue"), 0); }},
      {"float write over an int", [&] { s->SetFloat("Total_Cash", 1.0f); }},
      {"int write over a float", [&] { s->SetInt("soundvalue", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors_.clear();
    c.access();
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("saved progress: key \""), std::string::npos) << errors_[0];
  }
  EXPECT_FALSE(s->HasDirty());
  EXPECT_EQ(s->GetInt("Total_Cash"), 100);
  EXPECT_EQ(s->GetFloat("soundvalue"), 0.5f);
}

TEST_F(SavedProgressTest, UnchangedWritesCostNoCommit) {
  auto s = Open();
  s->SetFloat("soundvalue", 1.0f);
  s->SetInt("vehicle", 2);
  EXPECT_TRUE(s->HasDirty());
  ASSERT_TRUE(s->Flush());
  EXPECT_FALSE(s->HasDirty());
  auto walSize = fs::file_size(DbPath() + "-wal");
  for (int frame = 0; frame < 100; ++frame) {  // the volume slider, written every frame
    s->SetFloat("soundvalue", 1.0f);
    s->SetInt("vehicle", 2);
    EXPECT_FALSE(s->HasDirty());
    s->Commit();
  }
  ASSERT_TRUE(s->Flush());
  EXPECT_EQ(fs::file_size(DbPath() + "-wal"), walSize);
  s->SetFloat("soundvalue", std::nanf("7"));  // a NaN rewritten is no change either
  s->Commit();
  s->SetFloat("soundvalue", std::nanf("7"));
  EXPECT_FALSE(s->HasDirty());
  s->SetFloat("soundvalue", -0.0f);  // but a different bit pattern is
  EXPECT_TRUE(s->HasDirty());
}

TEST_F(SavedProgressTest, ReopenReadsEveryValueBackExactly) {
  const std::pair<const char*, int32_t> ints[] = {
      {"Total_Cash", 100}, {"min", std::numeric_limits<int32_t>::min()},
      {"max", std::numeric_limits<int32_t>::max()}, {"minus one", -1}, {"zero", 0},
      {"it's \"quoted\"; DROP TABLE progress; --", 7}, {"\xc3\xa9t\xc3\xa9", 8}, {"", 9}};
  const std::pair<const char*, float> floats[] = {
      {"soundvalue", 1.0f},           {"tenth", 0.1f},
      {"negative zero", -0.0f},       {"tiny", std::numeric_limits<float>::denorm_min()},
      {"big", -FLT_MAX},              {"inf", std::numeric_limits<float>::infinity()},
      {"nan payload", std::nanf("1234")}};
  {
    auto s = Open();
    for (auto [k, v] : ints) s->SetInt(k, v);
    for (auto [k, v] : floats) s->SetFloat(k, v);
    ASSERT_TRUE(s->Flush());
  }
  // Once as closed at quit, once more after a checkpoint and further changes left in the WAL.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto s = Open();
    for (auto [k, v] : ints) EXPECT_EQ(s->GetInt(k), v) << k;
    for (auto [k, v] : floats) EXPECT_EQ(Bits(s->GetFloat(k)), Bits(v)) << k;
    EXPECT_EQ(s->All().size(), std::size(ints) + std::size(floats));
    s->Checkpoint();
    s->SetInt("Total_Cash", 100);  // same value again: nothing to write
    ASSERT_TRUE(s->Flush());
  }
  EXPECT_TRUE(errors_.empty()) << errors_[0];
}

// The end of a frame only hands its writes over; the writer commits them by itself, with no
// further frame and no flush, and from then on they survive a kill.
TEST_F(SavedProgressTest, HandedOverFrameIsCommittedByTheWriterAndSurvivesKill) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Log log;
    log.SetEcho(false);
    auto s = SavedProgress::Open(DbPath(), log);
    s->SetInt("Total_Cash", 1100);
    s->SetInt("gun3", 1);
    s->SetFloat("soundvalue", 0.75f);
    s->Commit();
    char c = 'c';
    if (write(fds[1], &c, 1) != 1) _exit(1);
    for (;;) pause();  // the game thread stands still in the next frame
  }
  close(fds[1]);
  char c = 0;
  ASSERT_EQ(read(fds[0], &c, 1), 1);
  close(fds[0]);
  // Another reader of the file sees the commit appear, while the child still runs.
  bool seen = false;
  for (int tries = 0; tries < 2000 && !seen; ++tries) {
    bool ok = false;
    Log quiet;
    quiet.SetEcho(false);
    seen = SavedProgress::OpenReadOnly(DbPath(), quiet, ok)->GetInt("gun3") == 1;
    if (!seen) usleep(5000);
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(seen) << "the writer never committed the frame";
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  auto s = Open();
  EXPECT_EQ(s->GetInt("Total_Cash"), 1100);
  EXPECT_EQ(s->GetInt("gun3"), 1);
  EXPECT_EQ(s->GetFloat("soundvalue"), 0.75f);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SavedProgressTest, BadFileIsMovedAsideAndStoreStartsFresh) {
  const fs::path fixtures = fs::path(BUSPARKING_TEST_DIR) / "fixtures" / "store";
  // A store of ours whose table spans several pages, with one leaf page overwritten.
  std::string damaged;
  {
    auto s = Open();
    for (int i = 0; i < 200; ++i) s->SetInt("key number " + std::to_string(i), i);
    s->Commit();
  }
  damaged = ReadFile(DbPath());
  fs::remove(DbPath());
  ASSERT_GE(damaged.size(), 4096u);
  damaged.replace(2048, 1024, Garbage(1024, 3));

  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // expected in the error line
  };
  const Case cases[] = {
      {"garbage", Garbage(4096, 1), "not a database"},
      {"damaged page", damaged, "damaged: Page 3"},
      {"foreign database", ReadFile(fixtures / "foreign.db"), "application id 0"},
      {"wrong columns", ReadFile(fixtures / "wrong_columns.db"), "wrong table layout"},
      {"future version", ReadFile(fixtures / "future_version.db"), "version 7"},
      {"bad type tag", ReadFile(fixtures / "bad_type.db"), "\"soundvalue\": unknown type \"double\""},
      {"null value", ReadFile(fixtures / "null_value.db"), "\"vehicle\": no value"},
      {"text value", ReadFile(fixtures / "text_value.db"), "\"mode\": value is not an integer"},
      {"int out of range", ReadFile(fixtures / "int_range.db"), "4294967296 is out of range"},
      {"float bits out of range", ReadFile(fixtures / "float_range.db"), "bit pattern -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& p : Aside()) fs::remove(p);
    ASSERT_FALSE(c.bytes.empty());
    WriteFile(DbPath(), c.bytes);
    errors_.clear();
    {
      auto s = Open();
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_NE(errors_[0].find(c.reason), std::string::npos) << errors_[0];
      auto aside = Aside();
      ASSERT_EQ(aside.size(), 1u);
      EXPECT_NE(errors_[0].find("moved it to " + aside[0].string()), std::string::npos);
      EXPECT_EQ(ReadFile(aside[0]), c.bytes);
      EXPECT_TRUE(s->IsPersistent());
      EXPECT_TRUE(s->All().empty());
      s->SetInt("Total_Cash", 100);
      EXPECT_TRUE(s->Flush());
    }
    EXPECT_EQ(Open()->GetInt("Total_Cash"), 100);
    EXPECT_EQ(errors_.size(), 1u);
    fs::remove(DbPath());
  }
}

TEST_F(SavedProgressTest, MovingAsideKeepsJournalsAndNeverOverwrites) {
  const std::string first = Garbage(2048, 5), wal = Garbage(600, 6), second = Garbage(2048, 7);
  WriteFile(DbPath(), first);
  WriteFile(DbPath() + "-wal", wal);
  Open().reset();
  WriteFile(DbPath(), second);  // bad again, most likely within the same second
  fs::remove(DbPath() + "-wal");
  Open().reset();
  ASSERT_EQ(errors_.size(), 2u);
  auto aside = Aside();
  ASSERT_EQ(aside.size(), 2u);
  std::set<std::string> contents{ReadFile(aside[0]), ReadFile(aside[1])};
  EXPECT_EQ(contents, (std::set<std::string>{first, second}));
  fs::path firstAside = ReadFile(aside[0]) == first ? aside[0] : aside[1];
  EXPECT_EQ(ReadFile(firstAside.string() + "-wal"), wal);
}

TEST_F(SavedProgressTest, UnwritableLocationFallsBackToMemory) {
  WriteFile(dir_ / "afile", "x");
  auto s = Open((dir_ / "afile" / "busparking" / "progress.db").string());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("kept in memory only"), std::string::npos) << errors_[0];
  EXPECT_FALSE(s->IsPersistent());
  s->SetInt("Total_Cash", 100);
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(s->GetInt("Total_Cash"), 100);
  EXPECT_EQ(errors_.size(), 1u);
}

// A file or folder the player cannot write: nothing is moved or changed, the run goes on in
// memory with whatever could be read. Checked in a child that drops root, where root would
// ignore the permissions.
TEST_F(SavedProgressTest, FilesThatCannotBeWrittenAreLeftAlone) {
  {
    auto s = Open();
    s->SetInt("Total_Cash", 700);
  }
  const std::string valid = ReadFile(DbPath()), garbage = Garbage(1024, 9);
  struct Case {
    const char* name;
    std::string bytes;
    fs::perms dirPerms;
    int32_t cash;         // read back in memory
    const char* message;  // in the one error line
  };
  const Case cases[] = {
      {"read-only file", valid, fs::perms::all, 700, "cannot be written"},
      {"bad file in a read-only folder", garbage,
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       0, "could not be moved aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(dir_, fs::perms::all);
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(DbPath() + suffix);
    WriteFile(DbPath(), c.bytes);
    fs::permissions(DbPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir_, c.dirPerms);
    int status = RunChild([&] {
      if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
      Log log;
      test::LogCapture capture(log, LogLevel::Error);
      std::vector<std::string>& errors = capture.texts;
      auto s = SavedProgress::Open(DbPath(), log);
      if (errors.size() != 1 || errors[0].find(c.message) == std::string::npos) return 1;
      if (errors[0].find("kept in memory only") == std::string::npos) return 2;
      if (s->IsPersistent() || s->GetInt("Total_Cash") != c.cash) return 3;
      s->SetInt("Total_Cash", 5);
      return s->Flush() && errors.size() == 1 ? 0 : 4;
    });
    fs::permissions(dir_, fs::perms::all);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot drop root";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(DbPath()), c.bytes);
    EXPECT_TRUE(Aside().empty());
  }
}

// Only a file proven damaged is moved aside. Whatever else keeps a good save from being used
// leaves it exactly where it is: one error line names the file and the reason, the run goes on
// in memory, and the next start, with the obstacle gone, finds every key. The cases that need
// the permissions or a file-size limit to bite run in a child that drops root.
TEST_F(SavedProgressTest, GoodSaveThatCannotBeUsedIsLeftWhereItIs) {
  {
    auto s = Open();
    s->SetInt("Total_Cash", 700);
    s->SetInt("gun2", 1);
  }
  const std::string valid = ReadFile(DbPath());
  const fs::path moved = dir_ / "kept.db";
  fs::rename(DbPath(), moved);
  struct Case {
    const char* name;
    std::function<void()> arrange;  // with the good file at `moved`
    std::function<void()> undo;     // puts the good file back at the path
    bool child;                     // in a child process
    bool asPlayer;                  // without root
    const char* reason;
  };
  auto putBack = [&] { fs::rename(moved, DbPath()); };
  const Case cases[] = {
      {"a folder at the path", [&] { fs::create_directory(DbPath()); },
       [&] { fs::remove(DbPath()); putBack(); }, false, false, "it is a folder, not a file"},
      {"a FIFO at the path", [&] { ASSERT_EQ(mkfifo(DbPath().c_str(), 0644), 0); },
       [&] { fs::remove(DbPath()); putBack(); }, false, false, "it is a FIFO, not a file"},
      {"no permission to read", [&] { putBack(); fs::permissions(DbPath(), fs::perms::none); },
       [&] { fs::permissions(DbPath(), fs::perms::owner_read | fs::perms::owner_write); }, true,
       true, "unable to open"},
      {"a full disk", [&] { putBack(); }, [] {}, true, false, "disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(dir_, fs::perms::all);
    c.arrange();
    auto openAndCheck = [&]() -> int {
      if (c.asPlayer && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
      if (std::string(c.name) == "a full disk") {
        signal(SIGXFSZ, SIG_IGN);
        rlimit none{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 78;
      }
      Log log;
      test::LogCapture capture(log, LogLevel::Warning);
      std::vector<std::string>& errors = capture.texts;
      auto s = SavedProgress::Open(DbPath(), log);
      s->SetInt("Total_Cash", 5);  // this run's progress, in memory
      s->Flush();
      if (errors.size() != 1) {
        for (auto& e : errors) std::fprintf(stderr, "logged: %s\n", e.c_str());
        return 1;
      }
      for (std::string part : {DbPath(), std::string(c.reason), std::string("left as it is"),
                               std::string("memory only")})
        if (errors[0].find(part) == std::string::npos) {
          std::fprintf(stderr, "missing \"%s\" in: %s\n", part.c_str(), errors[0].c_str());
          return 2;
        }
      return s->IsPersistent() || s->GetInt("Total_Cash") != 5 ? 3 : 0;
    };
    int status = 0;
    if (c.child) {
      status = RunChild(openAndCheck);
    } else {
      status = openAndCheck() << 8;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
      c.undo();
      GTEST_SKIP() << "cannot drop root";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    c.undo();
    EXPECT_TRUE(Aside().empty());
    EXPECT_EQ(ReadFile(DbPath()), valid);
    errors_.clear();
    {
      auto s = Open();  // the next start: the file as it was
      EXPECT_TRUE(s->IsPersistent());
      EXPECT_EQ(s->GetInt("Total_Cash"), 700);
      EXPECT_EQ(s->GetInt("gun2"), 1);
    }
    EXPECT_TRUE(errors_.empty()) << errors_[0];
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(DbPath() + suffix);
    fs::rename(DbPath(), moved);
  }
}

// --print-progress reads the file as it stands: a damaged one is reported and left, and a good
// one with commits still in its WAL (a killed game) is read whole and not changed.
TEST_F(SavedProgressTest, ReadOnlyOpenNeverChangesOrMovesTheFile) {
  bool ok = false;
  EXPECT_TRUE(SavedProgress::OpenReadOnly(DbPath(), log_, ok)->All().empty());
  EXPECT_TRUE(ok);  // no file yet: nothing to say
  EXPECT_FALSE(fs::exists(DbPath()));

  const std::string garbage = Garbage(4096, 11);
  WriteFile(DbPath(), garbage);
  SavedProgress::OpenReadOnly(DbPath(), log_, ok);
  EXPECT_FALSE(ok);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("left as it is"), std::string::npos) << errors_[0];
  EXPECT_EQ(ReadFile(DbPath()), garbage);
  EXPECT_TRUE(Aside().empty());
  fs::remove(DbPath());
  errors_.clear();

  int status = RunChild([&] {
    Log log;
    log.SetEcho(false);
    auto s = SavedProgress::Open(DbPath(), log);
    s->SetInt("Total_Cash", 1600);
    if (!s->Flush()) return 1;
    raise(SIGKILL);  // the commit stays in the WAL
    return 2;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  const std::string file = ReadFile(DbPath()), wal = ReadFile(DbPath() + "-wal");
  auto s = SavedProgress::OpenReadOnly(DbPath(), log_, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(s->GetInt("Total_Cash"), 1600);
  s.reset();
  EXPECT_EQ(ReadFile(DbPath()), file);
  EXPECT_EQ(ReadFile(DbPath() + "-wal"), wal);
  EXPECT_TRUE(errors_.empty());
}

TEST(SavedProgressDefaultPath, FollowsXdgDataHome) {
  auto restore = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
  bool hadXdg = getenv("XDG_DATA_HOME"), hadHome = getenv("HOME");
  struct Case { const char* xdg; const char* home; const char* path; };
  const Case cases[] = {
      {"/data", "/home/ann", "/data/busparking/progress.db"},
      {"relative", "/home/ann", "/home/ann/.local/share/busparking/progress.db"},  // not absolute
      {nullptr, "/home/ann", "/home/ann/.local/share/busparking/progress.db"},
  };
  for (const Case& c : cases) {
    restore("XDG_DATA_HOME", c.xdg);
    restore("HOME", c.home);
    EXPECT_EQ(SavedProgress::DefaultPath(), c.path) << (c.xdg ? c.xdg : "(unset)");
  }
  restore("XDG_DATA_HOME", hadXdg ? oldXdg.c_str() : nullptr);
  restore("HOME", hadHome ? oldHome.c_str() : nullptr);
}

TEST_F(SavedProgressTest, MissingFoldersAreCreated) {
  auto s = Open((dir_ / "data" / "busparking" / "progress.db").string());
  EXPECT_TRUE(s->IsPersistent());
  EXPECT_TRUE(fs::exists(dir_ / "data" / "busparking" / "progress.db"));
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SavedProgressTest, FailedCommitIsKeptAndRetriedByTheWriter) {
  // In a child, since the file-size limit applies to the whole process: with the WAL emptied by a
  // checkpoint and no file allowed to grow, the commit's write fails the way a full disk does.
  int status = RunChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    Log log;
    log.SetEcho(false);
    int errors = 0;
    log.AddListener([&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    auto s = SavedProgress::Open(DbPath(), log);
    s->SetInt("Total_Cash", 100);
    s->Checkpoint();
    if (!s->Flush()) return 10;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit tight = old;
    tight.rlim_cur = 0;
    if (setrlimit(RLIMIT_FSIZE, &tight) != 0) return 11;
    s->SetInt("Total_Cash", 600);
    s->SetInt("gun2", 1);
    if (s->Flush()) return 12;
    if (errors != 1) return 13;
    if (s->Flush() || errors != 1) return 14;  // still failing, not logged again
    if (s->GetInt("Total_Cash") != 600) return 15;
    setrlimit(RLIMIT_FSIZE, &old);
    if (!s->Flush()) return 16;  // the writer kept the keys and retries
    return errors == 1 ? 0 : 17;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto s = Open();
  EXPECT_EQ(s->GetInt("Total_Cash"), 600);
  EXPECT_EQ(s->GetInt("gun2"), 1);
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace bp
