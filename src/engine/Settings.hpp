// The player's settings file: window, graphics and control choices, kept apart from the saved
// progress. JSON in $XDG_CONFIG_HOME/busparking/settings.json (default ~/.config/...).
//
//   Load ....... LoadSettings (first run writes the defaults; a bad file is reported, kept)
//   Parts ...... ParseSettings, SettingsJson, DefaultSettingsPath
//   Save ....... SaveSettings (the game's own changes: bindings, window geometry)
//   Panels ..... PanelSettings, SavePanelSettings (what the settings panels set, kept for the
//                next run)
//   Picks ...... PickMsaaSamples (what "msaa": -1 means on this machine)
#pragma once

#include <string>

#include "engine/Frontend.hpp"

namespace bp {

class Log;

// $XDG_CONFIG_HOME/busparking/settings.json, else ~/.config/busparking/settings.json.
std::string DefaultSettingsPath();

// Fills `out` from the file at `path`. No file: the defaults, which are also written there for
// the player to edit (with writeDefaults; else a warning). A file that is unreadable, not JSON
// or has bad fields: one warning line naming the file and every problem; bad fields keep their
// defaults (all of them when the file does not parse) and the file is never rewritten.
// Returns false when the file had problems.
bool LoadSettings(const std::string& path, FrontendSettings& out, Log& log,
                  bool writeDefaults = true);

// What reading settings text found: whether it was a JSON object at all, and its problems,
// "; "-separated ("width: ...; keys.brake: ..."), empty when there were none.
struct SettingsRead {
  bool parsed = false;
  std::string problems;
};

// Reads settings text over what `out` holds: every good field is taken, a bad one left as it
// was; text that is not a JSON object changes nothing.
SettingsRead ParseSettings(const std::string& text, FrontendSettings& out);

// The file as a first run writes it: every setting with its value.
std::string SettingsJson(const FrontendSettings& settings);

// Writes every setting to the file, replacing it whole (what the player changed in the game:
// a key binding, the window's place); a warning and false when it cannot be written.
bool SaveSettings(const std::string& path, const FrontendSettings& settings, Log& log);

// What the game's settings panels change: the player's mix and the steering sensitivity. The
// host carries them while the game runs (Audio::levels, Input::steeringSensitivity).
struct PanelSettings {
  SoundLevels sound;
  float steeringSensitivity = 1;  // 0.2 .. 3
  bool operator==(const PanelSettings&) const = default;
};

// Writes them into the file ("sound" and "steeringSensitivity") and keeps every other setting
// as it was (no file: the defaults with these values). A file that does not parse is left
// alone: false, with a warning.
bool SavePanelSettings(const std::string& path, const PanelSettings& values, Log& log);

// Samples a pixel for the 3D world's edges: the file's `msaa` (-1: 4 on a GPU, none on software
// GL, where every sample is paid for by the CPU), at most what the driver offers; 0 when that
// leaves fewer than 2.
int PickMsaaSamples(int setting, bool softwareGl, int maxSamples);

}  // namespace bp
