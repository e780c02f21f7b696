#include <gtest/gtest.h>

#include <string>

#include "engine/Controls.hpp"

namespace bp {
namespace {

// The controls screen shows what is printed on a pad, not the names the settings file keeps.
TEST(ControlsTest, PadNamesReadAsPrintedOnThePad) {
  const struct {
    const char* name;
    const char* label;
  } cases[] = {
      {"a", "A"},
      {"rightshoulder", "RB"},
      {"lefttrigger", "LT"},
      {"dpleft", "D-pad left"},
      {"leftstick", "L3"},
      {"+leftx", "Left stick right"},
      {"-leftx", "Left stick left"},
      {"-righty", "Right stick up"},
      {"+righty", "Right stick down"},
      // Anything else shows as it stands rather than vanishing.
      {"*leftx", "*leftx"},
      {"leftx", "leftx"},
      {"paddle9", "paddle9"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(PadLabel(c.name), c.label) << c.name;
}

// Every default pad binding has a printed name, so a fresh controls screen shows no raw name.
TEST(ControlsTest, EveryDefaultPadBindingHasALabel) {
  ControlBindings pad = DefaultPad();
  for (auto& action : ControlActions())
    for (auto& name : pad.*(action.names)) EXPECT_NE(PadLabel(name), name) << action.name;
}

}  // namespace
}  // namespace bp
