/*
 * Turns the vehicle list into limits, then compares a snapshot of the saved keys with the ranges
 * the catalogue gives for those limits. A key of the wrong type or out of range gets one line and
 * is not looked at further. The rules that tie two keys together run last, so they start from a
 * value already in its own range.
 */
#include "game/state/ProgressInvariants.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/store/SavedProgress.hpp"

namespace bp {

bool ReadProgressLimits(const std::string& assetsDir, ProgressLimits& limits, std::string& error) {
  std::string path = assetsDir + "/scenes/vehicles.json";
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot read the file";
    return false;
  }
  // With exceptions off, malformed JSON gives a discarded value, which is not an object and so
  // ends in the same error as a wrong layout.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  // An empty list is refused because the highest vehicle index would be -1, and even 0 would then
  // be out of range.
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
  std::map<std::string, SavedProgress::Entry, std::less<>> stored;
  for (auto& e : progress.All()) stored.emplace(e.key, e);
  auto text = [](const SavedProgress::Entry& e) {
    return e.type == SavedProgress::Type::Int ? std::to_string(e.i) : std::to_string(e.f);
  };
  auto bound = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return std::string(buf);
  };
  // The value of an int key as the game reads it (0 when never written or of the wrong type).
  auto intValue = [&](std::string_view key) -> int {
    auto it = stored.find(key);
    return it != stored.end() && it->second.type == SavedProgress::Type::Int ? it->second.i : 0;
  };

  for (const KeyRange& key : AllKeys(limits)) {
    const std::string quoted = "\"" + key.name + "\"";
    auto it = stored.find(key.name);
    if (it != stored.end() && it->second.type != key.type) {
      broken.push_back(key.type == SavedProgress::Type::Int
                           ? quoted + " holds a float (" + text(it->second) + "), not an int"
                           : quoted + " holds an int, not a float");
      continue;
    }
    if (key.type == SavedProgress::Type::Float) {
      // An absent float is skipped, while an absent int goes on below as 0.
      if (it == stored.end()) continue;
      float f = it->second.f;
      // Written as a negation so that NaN, which fails both comparisons, is reported too.
      if (!(f >= key.min && f <= key.max))
        broken.push_back(quoted + " is " + text(it->second) + ", outside " + bound(key.min) + ".." +
                         bound(key.max));
      continue;
    }
    const int value = intValue(key.name);
    // Keys with no real upper limit get a shorter message, since %g would print the bound as
    // 2.14748e+09.
    if (value < key.min && key.max == INT32_MAX) {
      broken.push_back(quoted + " is negative: " + std::to_string(value));
      continue;
    }
    if (value < key.min || value > key.max) {
      broken.push_back(quoted + " is " + std::to_string(value) + ", outside " + bound(key.min) +
                       ".." + bound(key.max));
      continue;
    }
    // The rules that tie a key to another.
    if (key.name == keys::Vehicle.name && value != 0) {
      // Choosing vehicle 3 needs gun3 to read 1; vehicle 0 has no such key, so it is let through.
      const std::string gun = keys::Gun(value).name;
      if (intValue(gun) != 1)
        broken.push_back(quoted + " is " + std::to_string(value) + ", which is not owned (\"" +
                         gun + "\" reads " + std::to_string(intValue(gun)) + ")");
    }
    for (const auto& mode : keys::kModes) {
      if (key.name != mode.current.name) continue;
      // With level 2 unlocked, a current level of 3 passes and 4 is reported.
      int open = intValue(mode.unlocked.name);
      if (value > open + 1)
        broken.push_back(quoted + " is " + std::to_string(value) + ", above the unlocked level " +
                         std::to_string(open) + " plus one");
    }
  }
  return broken;
}

}  // namespace bp
