// The vehicle's contact rule of mode one ("junglemode"): raises Controller_Script's flags.
#pragma once

#include "game/level/ParkingContactRules.hpp"

namespace bp {

class playerscritp : public ParkingContactRules {
 public:
  playerscritp() : ParkingContactRules(kJungleMode) {}
  static void Describe(ScriptInfo& s) { DescribeRules(s); }
};

}  // namespace bp
