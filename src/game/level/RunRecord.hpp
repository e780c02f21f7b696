// One recorded run of a parking level: what was driven (the input tape), where the vehicle went
// (its pose ten times a second, for replays, ghosts and the fail explainer), and how it ended
// (result, time, stars, the touch that failed it). Kept in a small text file.
//
// A run plays back only on the game and level data it was recorded with: another version would
// drive the same inputs somewhere else, so such a replay is refused, never shown wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/DriveTape.hpp"
#include "engine/Math.hpp"

namespace bp {

class Host;

struct RunRecord {
  static constexpr float kTrackRate = 10;  // pose samples per second of run time

  struct Pose {
    Vec3 position;
    Quat rotation;
  };
  enum class Result { None, Complete, Fail, TimeOver };

  // What it was recorded with
  std::string version;  // the game's version
  std::string content;  // fingerprint of the level's scene and the vehicle
  std::string scene;    // gameplay scene name, "junglemode"
  int level = 0;
  int vehicle = 0;
  uint64_t seed = 0;  // the random seed the run started from
  // How it went
  DriveTape tape;
  std::vector<Pose> track;          // sample i at i / kTrackRate seconds of run time
  std::vector<float> checkpoints;   // run seconds at each checkpoint passed
  Result result = Result::None;
  float seconds = 0;                // run time at the result
  int stars = 0;
  float offset = 0;                 // metres from the bay's centre line, when parked
  float angle = 0;                  // degrees from the bay's heading, when parked
  bool touched = false;             // a cone or barrier was touched
  std::string touchText;            // "rear left corner touched a cone"
  Vec3 touchPoint;                  // where, in the world
  float touchSeconds = 0;

  Pose PoseAt(float seconds) const;  // interpolated along the track; the ends outside it
  float TrackSeconds() const;        // run time covered by the track

  // The text file. Load returns nullopt with `error` as "FILE: line N: what was wrong".
  bool Save(const std::string& path, std::string& error) const;
  static std::optional<RunRecord> Load(const std::string& path, std::string& error);
  std::string ToText() const;
  static std::optional<RunRecord> FromText(const std::string& text, const std::string& name,
                                           std::string& error);

  // Why this run cannot be played on this game and level data; empty if it can.
  std::string Refusal(const std::string& gameVersion, const std::string& levelContent) const;

  // The version of this build, and the fingerprint of a scene's file and a vehicle preset.
  static std::string GameVersion();
  static std::string ContentOf(Host& host, const std::string& scene, int vehicle);

  static const char* ResultName(Result r);
};

}  // namespace bp
