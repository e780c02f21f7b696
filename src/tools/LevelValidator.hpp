// Drives every parking level with every vehicle of the shop, with the autopilot, headless, from
// a fresh store, and reports for each pair: complete, fail or timeout, the game seconds used
// against the level's limit. Pairs run in worker processes, one per core the run may use.
#pragma once

#include <string>
#include <vector>

namespace bp {

struct LevelReport {
  int mode = 0;
  int level = 0;
  int vehicle = 0;
  std::string vehicleName;
  std::string result;   // "complete", "fail", "timeout", or "error: ..."
  std::string touched;  // on a failure: the hazard nearest to the vehicle when it failed
  double seconds = 0;   // game seconds until the finish zone was entered
  int limit = 0;        // the level's time limit
  double marginPercent = 0;
  bool passed = false;
};

struct ValidatorFilter {
  int mode = 0;      // 1-4, or 0 for every mode
  int level = -1;    // 0-9, or -1 for every level
  int vehicle = -1;  // an index of scenes/vehicles.json, or -1 for every vehicle
};

class LevelValidator {
 public:
  static constexpr double kMinMarginPercent = 15;
  static constexpr int kLevelsPerMode = 10;

  explicit LevelValidator(std::string assetsDir);
  const std::string& error() const { return error_; }  // why the vehicle list could not be read
  const std::vector<std::string>& vehicles() const { return vehicles_; }

  LevelReport Run(int mode, int level, int vehicle = 0) const;  // one pair, in this process
  // Every pair the filter lets through, mode by mode, level by level, vehicle by vehicle;
  // `jobs` worker processes (0: one per core this process may run on).
  std::vector<LevelReport> RunAll(ValidatorFilter filter = {}, int jobs = 0) const;
  static std::string Row(const LevelReport& r);

 private:
  std::string assetsDir_;
  std::vector<std::string> vehicles_;
  std::string error_;
};

}  // namespace bp
