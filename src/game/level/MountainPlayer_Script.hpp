// The vehicle's contact rule of mode four ("MountainScene"): raises MountainMode_Script's flags.
#pragma once

#include "game/level/ParkingContactRules.hpp"

namespace bp {

class MountainPlayer_Script : public ParkingContactRules {
 public:
  MountainPlayer_Script() : ParkingContactRules(kMountainMode) {}
  static void Describe(ScriptInfo& s) { DescribeRules(s); }
};

}  // namespace bp
