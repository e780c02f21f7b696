#include "game/level/ParkingContactRules.hpp"

#include "engine/Log.hpp"
#include "engine/ScriptInfo.hpp"

namespace bp {

void ParkingContactRules::DescribeRules(ScriptInfo& s) {
  s.Field("fireworkssound", &ParkingContactRules::fireworkssound);
  s.Field("clappingsound", &ParkingContactRules::clappingsound);
}

void ParkingContactRules::OnTriggerEnter(const Contact& contact) {
  if (contact.tag == "Water") Fail();
  if (contact.tag == "Complete") {
    if (fireworkssound) fireworkssound->Play();
    if (clappingsound) clappingsound->Play();
    log().Info("Comp............./////////////////////////////////////////");
    *mode_.comflag = true;
    // The finish zone's markers: child 0 comes on, child 1 goes off.
    if (SceneObject* on = contact.other.GetChild(0)) on->SetActive(true);
    if (SceneObject* off = contact.other.GetChild(1)) off->SetActive(false);
    if (auto* body = object().Get<RigidBody>()) body->SetKinematic(true);
  }
}

void ParkingContactRules::OnCollisionEnter(const Contact& contact) {
  // A solid "Complete" object completes nothing: only driving into the zone does.
  if (contact.tag == "Water") Fail();
}

void ParkingContactRules::Fail() {
  log().Info("Fail............./////////////////////////////////////////");
  *mode_.failfalg = true;
}

}  // namespace bp
