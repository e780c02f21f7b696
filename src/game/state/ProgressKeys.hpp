// The saved-progress key catalogue: every key the game writes, once, with its type and the
// range it must stay in. Scripts read and write through these constants
// (progress().Get(keys::TotalCash)); the invariant checks, the monkey and repairs at load read
// the ranges from here. The stored names are those of existing save files: never rename one.
//
//   keys::TotalCash, Vehicle, Mode, ControlType, Music, Tutorial, RemoveAds   int keys
//   keys::SoundValue                                                          float key
//   keys::kModes[4]   each parking mode's current and unlocked level
//   keys::Gun         the family gun1, gun2, ...: which shop vehicles are owned
//   AllKeys(limits)   every key with its concrete range, families expanded (checks, repairs)
//   FindIntKey(name)  a key named in a scene file, if it is one of the catalogue's
//
// The rest of src/game/state/: ProgressRules (what several screens compute alike: ownership),
// ProgressInvariants (the rules the monkey checks after every frame).
#pragma once

#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/SavedProgress.hpp"
#include "engine/store/StoreKey.hpp"

namespace bp {

// What bounds the catalogue takes from the assets.
struct ProgressLimits {
  int vehicleCount = 0;  // entries of scenes/vehicles.json
  int levelCount = 10;   // levels of each parking mode
};

// An upper bound known only once the assets are read.
enum class KeyBound { Fixed, LastVehicle, LastLevel };

template <class T>
struct SavedKey : StoreKey<T> {
  constexpr SavedKey(std::string_view keyName, T lo, T hi, KeyBound bound = KeyBound::Fixed)
      : StoreKey<T>{keyName}, min(lo), max(hi), upper(bound) {}
  T min;
  T max;           // used when upper is Fixed
  KeyBound upper;
};

// Keys named "<prefix><index>", one per index in first..the bound's value.
template <class T>
struct KeyFamily {
  // One member of the family; it converts to the store's typed key while it lives.
  struct Member {
    std::string name;
    operator StoreKey<T>() const { return {name}; }
  };
  Member operator()(int index) const { return {std::string(prefix) + std::to_string(index)}; }

  std::string_view prefix;
  int first;
  KeyBound last;
  T min;
  T max;
};

namespace keys {

inline constexpr SavedKey<int32_t> TotalCash{"Total_Cash", 0, INT32_MAX};
inline constexpr SavedKey<int32_t> Vehicle{"vehicle", 0, 0, KeyBound::LastVehicle};  // the chosen one
inline constexpr SavedKey<int32_t> Mode{"mode", 0, 4};                 // the mode menu's last choice
inline constexpr SavedKey<int32_t> ControlType{"ControllType", 0, 2};  // 2 steering wheel, 0 buttons
inline constexpr SavedKey<int32_t> Music{"music", 0, 1};               // 1: the shop plays silent
inline constexpr SavedKey<int32_t> Tutorial{"tut", 0, 1};              // 1: the first level's hint shown
inline constexpr SavedKey<int32_t> RemoveAds{"RemoveAds", 0, 1};       // 1: no ads at all
inline constexpr SavedKey<float> SoundValue{"soundvalue", 0.0f, 1.0f};  // the volume slider

inline constexpr SavedKey<int32_t> CurrentLevel{"CurrentLevel", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> CurrentLevel2{"CurrentLevel2", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> CurrentLevel3{"CurrentLevel3", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> CurrentLevel4{"CurrentLevel4", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> ModeOneLevelOpen{"ModeOnelevelOpen", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> ModeTwoLevelOpen{"ModeTwolevelOpen", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> ModeThreeLevelOpen{"ModeThreelevelOpen", 0, 0, KeyBound::LastLevel};
inline constexpr SavedKey<int32_t> ModeFourLevelOpen{"ModeFourlevelOpen", 0, 0, KeyBound::LastLevel};

// A parking mode's level being played (at most one above the unlocked one) and the highest
// level unlocked.
struct ModeLevels {
  SavedKey<int32_t> current;
  SavedKey<int32_t> unlocked;
};
inline constexpr ModeLevels kModes[4] = {{CurrentLevel, ModeOneLevelOpen},
                                         {CurrentLevel2, ModeTwoLevelOpen},
                                         {CurrentLevel3, ModeThreeLevelOpen},
                                         {CurrentLevel4, ModeFourLevelOpen}};

// 1 once the shop vehicle of that index is bought; vehicle 0 is free and has no key written.
inline constexpr KeyFamily<int32_t> Gun{"gun", 1, KeyBound::LastVehicle, 0, 1};

}  // namespace keys

// One concrete key of the catalogue with its type and range (what the store repairs at load).
using KeyRange = ProgressRule;

// Every key of the catalogue in its order, families expanded for these limits.
std::vector<KeyRange> AllKeys(const ProgressLimits& limits);

// The catalogue's int key of that name (family members excluded), if there is one.
std::optional<StoreKey<int32_t>> FindIntKey(std::string_view name);

}  // namespace bp
