// Drives every parking level with the autopilot, headless, from a fresh store, and reports
// for each: complete, fail or timeout, the game seconds used against the level's limit.
#pragma once

#include <string>
#include <vector>

namespace bp {

struct LevelReport {
  int mode = 0;
  int level = 0;
  std::string result;   // "complete", "fail", "timeout", or "error: ..."
  double seconds = 0;   // game seconds until the finish zone was entered
  int limit = 0;        // the level's time limit
  double marginPercent = 0;
  bool passed = false;
};

class LevelValidator {
 public:
  static constexpr double kMinMarginPercent = 15;

  explicit LevelValidator(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}
  LevelReport Run(int mode, int level) const;              // one level
  std::vector<LevelReport> RunAll(int onlyMode = 0) const;  // every level of every mode (or one)
  static std::string Row(const LevelReport& r);

 private:
  std::string assetsDir_;
};

}  // namespace bp
