// Bytes as the player's settings file: every field either taken within its range or reported,
// nothing thrown, and the text the game writes for the result reads back to the same settings.
#include <cstdint>
#include <string>

#include "FuzzSupport.hpp"
#include "engine/Settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  bp::FrontendSettings settings;
  bp::SettingsRead read = bp::ParseSettings(text, settings);
  if (!read.parsed && read.problems.empty()) bp::fuzz::Fail("refused without a reason");
  for (char c : read.problems)
    if (c == '\n') bp::fuzz::Fail("a problem of more than one line: " + read.problems);
  if (!read.parsed) return 0;  // nothing was taken: the defaults, which the tests cover
  // What the game would write for these settings is a good settings file.
  bp::FrontendSettings again;
  bp::SettingsRead back = bp::ParseSettings(bp::SettingsJson(settings), again);
  if (!back.parsed || !back.problems.empty())
    bp::fuzz::Fail("the written settings do not read back: " + back.problems);
  if (bp::SettingsJson(again) != bp::SettingsJson(settings))
    bp::fuzz::Fail("the written settings read back differently");
  return 0;
}
