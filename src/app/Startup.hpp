// What the program sets up before the host starts: its version line, the log file and the
// player's settings.
//
// Index: VersionText | IsPlayerRun | OpenLogFile | LoadPlayerSettings. The other file of
// src/app/, main.cpp, picks the run (window, headless, scenario, monkey, validator, demo), makes
// the host, puts the ad networks on it and installs every scenario runner's command sets.
#pragma once

#include <string>

#include "engine/CommandLine.hpp"
#include "engine/Frontend.hpp"

namespace bp {

class Log;

// "busparking 0.1.0 (commit 1a2b3c4d5e6f)"; "commit unknown" when not built from a git checkout.
std::string VersionText();

// A run the player started, as opposed to a tool run (tests, the validator, the monkey).
bool IsPlayerRun(const CommandLine& cl);

// --log FILE, or for a player run the default log; rotated at 1 MiB, three old files kept.
void OpenLogFile(const CommandLine& cl, Log& log);

// The window settings from --settings FILE or the player's settings file.
FrontendSettings LoadPlayerSettings(const CommandLine& cl, Log& log);

// The settings file this run reads and keeps the volumes in; empty for tool runs, which keep
// to the defaults.
std::string PlayerSettingsPath(const CommandLine& cl);

}  // namespace bp
