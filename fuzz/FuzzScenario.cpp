// Bytes as a scenario script: the parser accepts it or gives one error line.
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.hpp"
#include "engine/Host.hpp"
#include "tools/AdScenarioCommands.hpp"
#include "tools/PhysicsCommands.hpp"
#include "tools/ScenarioRunner.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Statics last across inputs, so one host serves them all; q is built first and therefore
  // destroyed after the host that was given its log.
  static bp::fuzz::QuietLog q;
  static bp::Host host([] {
    bp::HostSettings s;
    s.assetsDir = BUSPARKING_BUILD_ASSETS;
    s.ads = false;
    return s;
  }(), q.log);
  bp::ScenarioRunner runner(host);
  bp::InstallPhysicsCommands(runner);
  bp::InstallAdCommands(runner);
  // The explicit size keeps zero bytes inside the script text.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (!runner.Parse(text, error) && error.empty()) bp::fuzz::Fail("rejected without a reason");
  // This also runs when the script was accepted, so a multi-line error fails either way.
  for (char c : error)
    if (c == '\n') bp::fuzz::Fail("error of more than one line: " + error);
  return 0;
}
