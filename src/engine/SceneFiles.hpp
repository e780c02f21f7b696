// Scene and prefab files, parsed once a run and shared by every load: a level's hundred and
// fifty cones read the cone prefab once, and a scene entered again is not parsed again. A file
// is looked at on disk once per load; one whose size or modification time changed is read again,
// so an edited file shows at the next load.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace bp {

class SceneFiles {
 public:
  const nlohmann::json& Read(const std::string& path);  // throws SceneError (as ReadJson)
  bool Exists(const std::string& path);                 // a regular file is there
  void NewLoad() { ++load_; }                            // look at the files on disk again

 private:
  struct Entry {
    bool exists = false, parsed = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    unsigned load = 0;               // the load that last looked at the file on disk
    nlohmann::json doc;
  };
  Entry& Look(const std::string& path);  // the entry, checked against the disk once a load

  std::map<std::string, Entry> files_;
  unsigned load_ = 1;
};

}  // namespace bp
