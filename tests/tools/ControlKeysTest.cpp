// Keys by name through the player's bindings: a key the settings bind to an action does that
// action in a headless run exactly as at the keyboard, and the key it replaced no longer does.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Settings.hpp"
#include "engine/physics/PhysicsBridge.hpp"
#include "engine/physics/VehicleComponents.hpp"
#include "support/TestHost.hpp"
#include "tools/PhysicsCommands.hpp"
#include "tools/ScenarioRunner.hpp"

namespace bp {
namespace {

// The bus of the bay fixture after holding `keys` for two seconds under these settings.
float SpeedAfter(const char* settingsJson, const char* keys) {
  FrontendSettings fs;
  EXPECT_EQ(ParseSettings(settingsJson, fs).problems, "");
  Log log;
  log.SetEcho(false);
  HostSettings hs;
  hs.assetsDir = test::FixtureAssets("bay");
  hs.keys = fs.keys;
  Host host(hs, log);
  EXPECT_TRUE(host.Boot("Bay"));
  ScenarioRunner runner(host);
  InstallPhysicsCommands(runner);
  EXPECT_EQ(runner.Run(std::string("hold ") + keys + " 2\n"), 0) << runner.lastOutput;
  SceneObject* bus = host.physics().ActiveVehicle();
  return bus ? bus->Get<DrivableVehicle>()->speedKmh : 0;
}

TEST(ControlKeys, ARebindingFromTheSettingsDrivesWithTheNewKey) {
  const char* rebound = R"({"keys": {"throttle": ["I"], "reverse": "K"}})";
  struct Case {
    const char* settings;
    const char* keys;
    int direction;  // +1 forward, -1 backward, 0 standing
  } cases[] = {
      {"{}", "W", +1},
      {"{}", "up", +1},  // names are not case-sensitive
      {rebound, "I", +1},
      {rebound, "W", 0},   // the old key no longer drives
      {rebound, "K", -1},  // reverse: brakes, then reverses
      {rebound, "I K", 0},
  };
  for (auto& c : cases) {
    float speed = SpeedAfter(c.settings, c.keys);
    int got = speed > 2 ? 1 : speed < -2 ? -1 : 0;
    EXPECT_EQ(got, c.direction) << c.settings << " holding " << c.keys << ": " << speed << " km/h";
  }
}

}  // namespace
}  // namespace bp
