#include "engine/SceneFiles.hpp"

#include <gtest/gtest.h>

#include "engine/Host.hpp"
#include "support/TestFiles.hpp"

namespace bp {
namespace {

// A file is parsed once and shared; changed on disk, it is read again at the next load, and
// a file gone or broken is the loader's usual error.
TEST(SceneFilesTest, ParsesOnceAndRereadsAFileChangedOnDisk) {
  test::TempDir dir("bp-scenefiles");
  std::string path = (dir / "a.json").string();
  test::WriteFile(path, R"({"x": 1})");
  SceneFiles files;
  const nlohmann::json& first = files.Read(path);
  EXPECT_EQ(first["x"], 1);
  EXPECT_EQ(&files.Read(path), &first);

  test::WriteFile(path, R"({"x": 22})");
  files.NewLoad();
  EXPECT_EQ(files.Read(path)["x"], 22);

  test::WriteFile(path, "{");
  files.NewLoad();
  EXPECT_THROW(files.Read(path), SceneError);
  std::filesystem::remove(path);
  files.NewLoad();
  EXPECT_FALSE(files.Exists(path));
  EXPECT_THROW(files.Read(path), SceneError);
}

}  // namespace
}  // namespace bp
