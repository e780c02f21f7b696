// Sits on a vehicle beside its contact rule and remembers what the vehicle touched that fails a
// run ("Water"), where on the vehicle, and when: the fail explainer names it ("rear left corner
// touched a cone") and the stars ask whether anything was touched. It changes nothing itself.
#pragma once

#include <string>
#include <vector>

#include "engine/Behaviour.hpp"
#include "engine/Math.hpp"

namespace bp {

class ScriptInfo;

class TouchWitness : public Behaviour {
 public:
  struct Touch {
    std::string thing;  // "a cone"
    std::string part;   // "rear left corner"
    Vec3 point;         // on the vehicle's body, in the world
    double time = 0;    // game time of the touch
  };
  std::vector<Touch> touches;  // since the run started, oldest first

  static void Describe(ScriptInfo& s);
  void OnTriggerEnter(const Contact& contact) override;
  void OnCollisionEnter(const Contact& contact) override;

  // The part of a body of half size `half` nearest a point `local` in its own frame (X right,
  // Z forward): "front left corner", "rear", "right side".
  static std::string PartName(Vec3 local, Vec3 half);
  // What a touched object is, by its name: "Cone3" -> "a cone", "End" -> "a barrier".
  static std::string ThingName(const std::string& objectName);

 private:
  void Witness(SceneObject& other);
};

}  // namespace bp
