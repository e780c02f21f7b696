// The level play controller of mode one, scene "junglemode": the driving-controls scheme, g1..g5 by
// level. Its differences from the other modes are its row of the mode table (ParkingMode.cpp).
#pragma once

#include "game/level/ParkingController.hpp"

namespace bp {

class Controller_Script : public ParkingController {
 public:
  static bool failfalg;  // raised by this mode's contact rule, lowered by this controller
  static bool comflag;

  Controller_Script() : ParkingController(kJungleMode) {}
  static void Describe(ScriptInfo& s) { DescribeMode(s, kJungleMode); }
};

}  // namespace bp
