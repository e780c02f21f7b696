// The scenario lines that check and steer the ad networks:
//
//   expect banner TopLeft|TopRight|BottomLeft|BottomRight visible|hidden|none
//   expect interstitials N          first-network interstitials shown so far
//   close-ad                        press the close control of the full-screen ad
//                                   (while one is up, `wait` and `frames` run only the ad)
//   ads fill PERCENT                fill rate of later first-network loads (0..100)
//   ads load-seconds S              load time of later first-network loads
//   ads second-network supported|unsupported
//   ads auto-close on|off           close each full-screen ad once it can be (a watched demo)
//
// The settings lines act on the next start-up or load, so a scenario that wants them from
// the first frame gives them before the first scene starts.
#pragma once

#include <string>
#include <string_view>

namespace bp {

class AdNetworks;
class ScenarioRunner;

// Adds the lines above to a runner; they act on the AdNetworks put on the runner's host.
void InstallAdCommands(ScenarioRunner& runner);

struct AdCommandResult {
  bool handled = false;  // the line is an ad command (otherwise the runner tries its own)
  bool ok = true;        // an expectation held, or a setting was applied
  std::string message;   // why not, for the scenario's fail line
};

// One of the lines above against these networks (what the runner's commands call).
AdCommandResult RunAdCommand(AdNetworks& ads, std::string_view line);

}  // namespace bp
