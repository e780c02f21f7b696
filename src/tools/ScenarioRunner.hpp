// Scenario scripts: a line-based language for end-to-end runs of the headless host.
// One command a line, '#' starts a comment. Things are named by what the game defines
// (handlers, script fields, keys, tags), not by scene layout. The first failing line prints
//   FAIL line N: <line>: <what was seen>
// and the run ends; otherwise "PASS N lines".
//
// A runner starts with the core commands (scene, frames, wait, set/expect on saved keys,
// press, slide, expect active/text/value/log/...); the program installs the rest on each runner it makes:
//   InstallPhysicsCommands(runner)  drive, hold, key, teleport, expect near/speed-below, autopilot
//   InstallAdCommands(runner)       expect banner/interstitials, close-ad, ads ...
//   runner.AddCommand(...)          anything else (the window's `screenshot`)
//
// Index: AddCommand, RunBeforeBoot | Parse, Run, RunFile | RunFrames, RunSeconds | FindScript,
// FindFieldObject (CLASS.FIELD names) | boot, afterFrame | SplitWords.
// The rest of src/tools/: PhysicsCommands and AdScenarioCommands (command sets), Monkey (the
// random soak player), Autopilot (drives a level's path), LevelValidator (every level driven).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bp {

class Host;
class SceneObject;
class Behaviour;

class ScenarioRunner {
 public:
  // A command gets its words after the command name and the raw rest of the line; it returns
  // an error text to fail the line, or nothing.
  using Command = std::function<std::optional<std::string>(ScenarioRunner&,
                                                           const std::vector<std::string>& args,
                                                           const std::string& rest)>;

  explicit ScenarioRunner(Host& host);
  ~ScenarioRunner();

  void AddCommand(const std::string& name, Command command);  // "expect banner", "drive"
  void RunBeforeBoot(const std::string& name);  // leading lines of it run before `boot`
  bool Parse(const std::string& text, std::string& error);           // syntax only
  int Run(const std::string& text);                                  // 0 pass, 1 fail, 2 bad file
  int RunFile(const std::string& path);

  Host& host() { return host_; }
  void RunFrames(int n);                    // n frames of 1/60 s
  void RunFrames(int n, const struct FrameInput& input);  // with the player's input held
  void RunSeconds(double unscaledSeconds);  // 60 frames a second of real time
  // Resolves CLASS.FIELD, CLASS#N.FIELD to a script of the active scene and its field name.
  std::optional<std::string> FindScript(const std::string& name, Behaviour*& script,
                                        std::string& field) const;
  // Resolves CLASS.FIELD[INDEX] to the object the field refers to.
  std::optional<std::string> FindFieldObject(const std::string& name, SceneObject*& object) const;
  const std::vector<std::string>& logLines() const { return logLines_; }

  // Starts the game; the runner calls it before the first line that is not a pre-boot line.
  std::function<bool()> boot;
  // Called after every frame the runner runs (a window presents it here); false stops the run.
  std::function<bool()> afterFrame;

  bool quiet = false;  // print no PASS line (the demo says its own result)

  // Test support: what the last run printed.
  std::string lastOutput;

 private:
  struct Line {
    int number;
    std::string text;
    std::string command;
    std::vector<std::string> args;
    std::string rest;
  };
  bool Split(const std::string& text, std::vector<Line>& out, std::string& error) const;
  std::optional<std::string> Execute(const Line& line);

  void AddCoreCommands();

  Host& host_;
  std::map<std::string, Command> commands_;
  std::set<std::string> beforeBoot_;
  std::vector<std::string> logLines_;
  int listener_ = 0;
  bool stopped_ = false;
};

// Splits a line into words; "double quoted" words keep their blanks.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace bp
