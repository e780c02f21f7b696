// The level play controller of mode three, scene "DesertScene".
// Its differences from the other modes are its row of the mode table (ParkingMode.cpp).
#pragma once

#include "game/level/ParkingController.hpp"

namespace bp {

class DesertMode_Script : public ParkingController {
 public:
  static bool failfalg;  // raised by this mode's contact rule, lowered by this controller
  static bool comflag;

  DesertMode_Script() : ParkingController(kDesertMode) {}
  static void Describe(ScriptInfo& s) { DescribeMode(s, kDesertMode); }
};

}  // namespace bp
