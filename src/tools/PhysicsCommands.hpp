// Scenario commands that drive and place the player's vehicle through the real physics:
//   drive THROTTLE STEER BRAKE SECONDS   hold the pedals and the wheel (values -1..1)
//   hold KEY... SECONDS                  hold keys by name through the player's bindings
//                                        (keys of the settings), then let go of them
//   key KEY                              press and let go of a key ("P", "C", "Escape")
//   teleport TAG                         onto the ground at the centre of the nearest active
//                                        object tagged so, overlapping it
//   teleport X Y Z YAW                   to a point, facing YAW degrees (0 = +Z)
//   teleport TAG RIGHT FORWARD TURN      off that centre by metres in its frame, turned by degrees
//   expect near TAG METRES               the vehicle stands within METRES (on the ground plane)
//   expect speed-below KMH
//   autopilot [SECONDS]                  drive the active level's path to its end
#pragma once

namespace bp {

class ScenarioRunner;

void InstallPhysicsCommands(ScenarioRunner& runner);

}  // namespace bp
