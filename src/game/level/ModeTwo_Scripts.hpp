// The level play controller of mode two, scene "SnowMode": g1 on levels 7 and 8.
// Its differences from the other modes are its row of the mode table (ParkingMode.cpp).
#pragma once

#include "game/level/ParkingController.hpp"

namespace bp {

class ModeTwo_Scripts : public ParkingController {
 public:
  static bool failfalg;  // raised by this mode's contact rule, lowered by this controller
  static bool comflag;

  ModeTwo_Scripts() : ParkingController(kSnowMode) {}
  static void Describe(ScriptInfo& s) { DescribeMode(s, kSnowMode); }
};

}  // namespace bp
