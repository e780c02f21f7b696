#include "game/state/ProgressInvariants.hpp"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressRules.hpp"

namespace bp {

bool ReadProgressLimits(const std::string& assetsDir, ProgressLimits& limits, std::string& error) {
  std::string path = assetsDir + "/scenes/vehicles.json";
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the file";
    return false;
  }
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object() || !doc.contains("vehicles") || !doc["vehicles"].is_array() ||
      doc["vehicles"].empty()) {
    error = path + ": expected {\"vehicles\": [...]} with at least one vehicle";
    return false;
  }
  limits.vehicleCount = int(doc["vehicles"].size());
  return true;
}

std::vector<std::string> CheckProgressRanges(const SavedProgress& progress,
                                             const ProgressLimits& limits) {
  std::vector<std::string> broken;
  std::map<std::string, SavedProgress::Entry, std::less<>> keys;
  for (auto& e : progress.All()) keys.emplace(e.key, e);
  auto text = [](const SavedProgress::Entry& e) {
    return e.type == SavedProgress::Type::Int ? std::to_string(e.i) : std::to_string(e.f);
  };
  // The value of an int key (0 when never written); a float there is a fault of its own.
  auto intKey = [&](const std::string& key) -> int {
    auto it = keys.find(key);
    if (it == keys.end()) return 0;
    if (it->second.type != SavedProgress::Type::Int) {
      broken.push_back("\"" + key + "\" holds a float (" + text(it->second) + "), not an int");
      return 0;
    }
    return it->second.i;
  };
  auto owned = [&](int index) { return index == 0 || intKey(GunKey(index)) == 1; };

  if (int cash = intKey("Total_Cash"); cash < 0)
    broken.push_back("\"Total_Cash\" is negative: " + std::to_string(cash));
  int vehicle = intKey("vehicle");
  if (vehicle < 0 || vehicle >= limits.vehicleCount)
    broken.push_back("\"vehicle\" is " + std::to_string(vehicle) + ", outside 0.." +
                     std::to_string(limits.vehicleCount - 1));
  else if (!owned(vehicle))
    broken.push_back("\"vehicle\" is " + std::to_string(vehicle) + ", which is not owned (\"" +
                     GunKey(vehicle) + "\" reads " + std::to_string(intKey(GunKey(vehicle))) + ")");

  const int last = limits.levelCount - 1;
  const char* kModes[][2] = {{"CurrentLevel", "ModeOnelevelOpen"},
                             {"CurrentLevel2", "ModeTwolevelOpen"},
                             {"CurrentLevel3", "ModeThreelevelOpen"},
                             {"CurrentLevel4", "ModeFourlevelOpen"}};
  for (auto& [currentKey, openKey] : kModes) {
    int open = intKey(openKey);
    int current = intKey(currentKey);
    if (open < 0 || open > last)
      broken.push_back("\"" + std::string(openKey) + "\" is " + std::to_string(open) +
                       ", outside 0.." + std::to_string(last));
    if (current < 0 || current > last)
      broken.push_back("\"" + std::string(currentKey) + "\" is " + std::to_string(current) +
                       ", outside 0.." + std::to_string(last));
    else if (current > open + 1)
      broken.push_back("\"" + std::string(currentKey) + "\" is " + std::to_string(current) +
                       ", above the unlocked level " + std::to_string(open) + " plus one");
  }
  if (int mode = intKey("mode"); mode < 0 || mode > 4)
    broken.push_back("\"mode\" is " + std::to_string(mode) + ", outside 0..4");
  if (auto it = keys.find("soundvalue"); it != keys.end()) {
    if (it->second.type != SavedProgress::Type::Float)
      broken.push_back("\"soundvalue\" holds an int, not a float");
    else if (!(it->second.f >= 0 && it->second.f <= 1))
      broken.push_back("\"soundvalue\" is " + text(it->second) + ", outside 0..1");
  }
  return broken;
}

}  // namespace bp
