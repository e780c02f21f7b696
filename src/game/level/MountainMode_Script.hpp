// The level play controller of mode four, scene "MountainScene": pause and fail panels before the
// freeze. Its differences from the other modes are its row of the mode table (ParkingMode.cpp).
#pragma once

#include "game/level/ParkingController.hpp"

namespace bp {

class MountainMode_Script : public ParkingController {
 public:
  static bool failfalg;  // raised by this mode's contact rule, lowered by this controller
  static bool comflag;

  MountainMode_Script() : ParkingController(kMountainMode) {}
  static void Describe(ScriptInfo& s) { DescribeMode(s, kMountainMode); }
};

}  // namespace bp
