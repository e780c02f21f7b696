// The vehicle's contact rule of mode two ("SnowMode"): raises ModeTwo_Scripts's flags.
#pragma once

#include "game/level/ParkingContactRules.hpp"

namespace bp {

class Playermode2script : public ParkingContactRules {
 public:
  Playermode2script() : ParkingContactRules(kSnowMode) {}
  static void Describe(ScriptInfo& s) { DescribeRules(s); }
};

}  // namespace bp
