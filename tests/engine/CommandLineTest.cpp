#include "engine/CommandLine.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace bp {
namespace {

bool Parse(std::vector<const char*> args, CommandLine& cl, std::string& error) {
  args.insert(args.begin(), "busparking");
  return cl.Parse(int(args.size()), args.data(), error);
}

// A number on the command line is exactly a number of the flag's range: nothing wrapped,
// clamped, or read past spaces.
TEST(CommandLine, NumbersOutsideTheirRangeOrPaddedAreErrors) {
  struct Case {
    const char* flag;
    const char* value;
  };
  const Case bad[] = {
      {"--frames", "18446744073709551615"},  // ran 0 frames and exited 0
      {"--frames", "9223372036854775808"},   // one past the counter's range
      {"--frames", " 5"},  {"--frames", "5 "}, {"--frames", "-1"},  {"--frames", "+5"},
      {"--frames", ""},    {"--frames", "5x"},
      {"--seed", "18446744073709551616"},   {"--seed", " 1"},      {"--monkey", "-3"},
      {"--mode", "5"},     {"--mode", " 2"},
      {"--at", "1e400"},   {"--at", "nan"},   {"--at", "inf"},     {"--at", " 3"},
      {"--frame-limit", "0"},               {"--exit-after", "-1"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(std::string(c.flag) + " \"" + c.value + "\"");
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(Parse({c.flag, c.value}, cl, error));
    EXPECT_NE(error.find(c.flag), std::string::npos) << error;
  }
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(Parse({"--frames", "9223372036854775807", "--seed", "18446744073709551615", "--at",
                     "2.5", "--mode", "4"},
                    cl, error))
      << error;
  EXPECT_EQ(*cl.frames, 9223372036854775807LL);
  EXPECT_EQ(cl.seed, 18446744073709551615ULL);
  EXPECT_EQ(cl.screenshotAt, 2.5);
}

}  // namespace
}  // namespace bp
