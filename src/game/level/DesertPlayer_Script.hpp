// The vehicle's contact rule of mode three ("DesertScene"): raises DesertMode_Script's flags.
#pragma once

#include "game/level/ParkingContactRules.hpp"

namespace bp {

class DesertPlayer_Script : public ParkingContactRules {
 public:
  DesertPlayer_Script() : ParkingContactRules(kDesertMode) {}
  static void Describe(ScriptInfo& s) { DescribeRules(s); }
};

}  // namespace bp
