// The best completed run of each level and vehicle: files in a folder of their own (the game
// keeps them under its XDG data folder, apart from the saved progress), or in memory only.
// Made by whoever starts the game, next to the host it serves; the level scripts reach it
// through RunArchive::On(host) and do without it when there is none.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "game/level/RunRecord.hpp"

namespace bp {

class Host;

class RunArchive {
 public:
  RunArchive(Host& host, std::string folder);  // empty folder: memory only
  ~RunArchive();
  RunArchive(const RunArchive&) = delete;
  RunArchive& operator=(const RunArchive&) = delete;

  static RunArchive* On(const Host& host);  // the archive made for this host, if any

  // Keeps `run` if it is complete and beats the best of its level and vehicle (more stars,
  // then less time); true if it was kept.
  bool Offer(const RunRecord& run);
  // The best run of a level and vehicle. A damaged file is reported in `error` and left alone.
  std::optional<RunRecord> Best(const std::string& scene, int level, int vehicle,
                                std::string* error = nullptr);
  int BestStars(const std::string& scene, int level, int vehicles);  // over vehicles 0..n-1

  std::string PathOf(const std::string& scene, int level, int vehicle) const;
  const std::string& folder() const { return folder_; }

  static bool Beats(const RunRecord& a, const RunRecord& b);  // a is the better run

  // A run to play again: the next start of its scene drives from its tape and seed instead of
  // the player's hands.
  std::optional<RunRecord> playNext;
  bool ghostOn = false;  // the player's ghost switch, for this session

 private:
  Host* host_;
  std::string folder_;
  std::map<std::string, RunRecord> memory_;  // by file name, when there is no folder
  std::map<std::string, RunRecord> cache_;   // files read or written this session
};

}  // namespace bp
