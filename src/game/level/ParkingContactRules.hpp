// The contact rule on every drivable vehicle of a parking scene: touching "Water" raises the
// mode's fail flag; entering a "Complete" zone raises its complete flag, plays the two
// celebration sounds, switches the zone's markers and freezes the vehicle. It never lowers a
// flag and never ends the run itself: the mode's controller does that at its next frame.
// playerscritp, Playermode2script, DesertPlayer_Script and MountainPlayer_Script are this rule
// with their own mode's flags.
#pragma once

#include "game/level/ParkingMode.hpp"
#include "engine/Behaviour.hpp"
#include "engine/Ref.hpp"

namespace bp {

class ScriptInfo;

class ParkingContactRules : public Behaviour {
 public:
  Ref<SoundSource> fireworkssound;
  Ref<SoundSource> clappingsound;

  void OnTriggerEnter(const Contact& contact) override;
  void OnCollisionEnter(const Contact& contact) override;

 protected:
  explicit ParkingContactRules(const ParkingMode& mode) : mode_(mode) {}
  static void DescribeRules(ScriptInfo& s);

 private:
  void Fail();
  const ParkingMode& mode_;
};

}  // namespace bp
