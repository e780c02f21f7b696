/*
 * Holds the best run for each scene, level and vehicle, as text files in a folder or, when the
 * folder name is empty, in a map in memory. Offer fetches the present best through Best, compares
 * the two and stores the new run if it wins. PathOf supplies the key for both kinds of storage, so
 * a run and its rival meet under the same name. The constructor enters the archive in a static map
 * by host, where On looks it up.
 */
#include "game/level/RunArchive.hpp"

#include <filesystem>

#include "engine/Host.hpp"
#include "engine/Log.hpp"

namespace bp {

namespace {
std::map<const Host*, RunArchive*>& ByHost() {
  static std::map<const Host*, RunArchive*> archives;
  return archives;
}
}  // namespace

RunArchive::RunArchive(Host& host, std::string folder) : host_(&host), folder_(std::move(folder)) {
  ByHost()[host_] = this;
}

RunArchive::~RunArchive() {
  auto it = ByHost().find(host_);
  // A later archive for the same host takes over the entry, so an earlier one must not erase it on
  // its way out.
  if (it != ByHost().end() && it->second == this) ByHost().erase(it);
}

RunArchive* RunArchive::On(const Host& host) {
  auto it = ByHost().find(&host);
  return it == ByHost().end() ? nullptr : it->second;
}

std::string RunArchive::PathOf(const std::string& scene, int level, int vehicle) const {
  std::string name = scene + "-level" + std::to_string(level) + "-vehicle" + std::to_string(vehicle) + ".run";
  return folder_.empty() ? name : folder_ + "/" + name;
}

bool RunArchive::Beats(const RunRecord& a, const RunRecord& b) {
  if ((a.result == RunRecord::Result::Complete) != (b.result == RunRecord::Result::Complete))
    return a.result == RunRecord::Result::Complete;
  if (a.stars != b.stars) return a.stars > b.stars;
  return a.seconds < b.seconds;
}

bool RunArchive::Offer(const RunRecord& run) {
  if (run.result != RunRecord::Result::Complete) return false;
  std::string error;
  auto best = Best(run.scene, run.level, run.vehicle, &error);
  // An old best holds its place only if it could still be played with the new run's version and
  // content. Otherwise even a one-star run replaces a three-star one.
  if (best && best->Refusal(run.version, run.content).empty() && !Beats(run, *best)) return false;
  const std::string path = PathOf(run.scene, run.level, run.vehicle);
  if (folder_.empty()) {
    memory_[path] = run;
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (!error.empty() && std::filesystem::exists(path, ec)) {
    // A file we cannot read is kept aside for whoever wants to look at it, never overwritten.
    std::filesystem::rename(path, path + ".damaged", ec);
    host_->log().Warning("replays: " + error + "; moved aside to " + path + ".damaged");
  }
  if (!run.Save(path, error)) {
    host_->log().Warning("replays: " + error);
    return false;
  }
  // Reached only after a successful save, so a failed write leaves the cached best as it was.
  cache_[path] = run;
  return true;
}

std::optional<RunRecord> RunArchive::Best(const std::string& scene, int level, int vehicle,
                                          std::string* error) {
  const std::string path = PathOf(scene, level, vehicle);
  if (folder_.empty()) {
    auto it = memory_.find(path);
    return it == memory_.end() ? std::nullopt : std::optional<RunRecord>(it->second);
  }
  if (auto it = cache_.find(path); it != cache_.end()) return it->second;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  std::string why;
  auto run = RunRecord::Load(path, why);
  if (!run) {
    if (error) *error = why;
    return std::nullopt;
  }
  cache_[path] = *run;
  return run;
}

int RunArchive::BestStars(const std::string& scene, int level, int vehicles) {
  int stars = 0;
  for (int v = 0; v < vehicles; ++v)
    if (auto run = Best(scene, level, v)) stars = std::max(stars, run->stars);
  return stars;
}

}  // namespace bp
