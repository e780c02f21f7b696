/*
 * Keeps each file's parsed JSON by path and goes back to the disk at most once per path for each
 * value of the load counter.
 */
#include "engine/SceneFiles.hpp"

#include "engine/SceneLoader.hpp"

namespace bp {

SceneFiles::Entry& SceneFiles::Look(const std::string& path) {
  Entry& e = files_[path];
  // A new entry holds 0 and the counter starts at 1, so the first look reaches the disk.
  if (e.load == load_) return e;
  e.load = load_;
  std::error_code ec;
  bool exists = std::filesystem::is_regular_file(path, ec);
  std::uintmax_t size = exists ? std::filesystem::file_size(path, ec) : 0;
  auto time = exists ? std::filesystem::last_write_time(path, ec) : std::filesystem::file_time_type{};
  // A file that vanishes between these calls counts as missing.
  if (ec) exists = false;
  if (exists != e.exists || size != e.size || time != e.time) {
    e.exists = exists;
    e.size = size;
    e.time = time;
    e.parsed = false;
    e.doc = nullptr;
  }
  return e;
}

bool SceneFiles::Exists(const std::string& path) { return Look(path).exists; }

const nlohmann::json& SceneFiles::Read(const std::string& path) {
  Entry& e = Look(path);
  if (!e.parsed) {
    e.doc = SceneLoader::ReadJson(path);  // throws: the entry stays unparsed
    e.parsed = true;
  }
  return e.doc;
}

}  // namespace bp
