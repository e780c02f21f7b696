/*
 * Combines the catalogue's constants with the limits read from the assets into a flat list of
 * concrete ranges, and looks up int keys by name. Both jobs walk the same two tables, so a fixed
 * int key left out of both is neither listed nor found.
 */
#include "game/state/ProgressKeys.hpp"

namespace bp {

namespace {

// With 5 vehicles LastVehicle gives 4; the fixed value counts only for KeyBound::Fixed.
double Bound(KeyBound bound, double fixed, const ProgressLimits& limits) {
  switch (bound) {
    case KeyBound::LastVehicle: return limits.vehicleCount - 1;
    case KeyBound::LastLevel: return limits.levelCount - 1;
    case KeyBound::Fixed: break;
  }
  return fixed;
}

template <class T>
KeyRange Range(const SavedKey<T>& key, const ProgressLimits& limits) {
  constexpr auto type = std::is_same_v<T, float> ? SavedProgress::Type::Float : SavedProgress::Type::Int;
  return {std::string(key.name), type, double(key.min), Bound(key.upper, double(key.max), limits)};
}

// The fixed int keys, in the order the checks report them.
constexpr const SavedKey<int32_t>* kIntKeys[] = {
    &keys::TotalCash,
    &keys::Vehicle,
    &keys::kModes[0].unlocked, &keys::kModes[0].current,
    &keys::kModes[1].unlocked, &keys::kModes[1].current,
    &keys::kModes[2].unlocked, &keys::kModes[2].current,
    &keys::kModes[3].unlocked, &keys::kModes[3].current,
    &keys::Mode,
};
// Kept apart from kIntKeys so that AllKeys can put the float SoundValue between the two groups.
constexpr const SavedKey<int32_t>* kMoreIntKeys[] = {
    &keys::ControlType, &keys::Music, &keys::Tutorial, &keys::RemoveAds,
};

}  // namespace

std::vector<KeyRange> AllKeys(const ProgressLimits& limits) {
  std::vector<KeyRange> all;
  for (const auto* key : kIntKeys) all.push_back(Range(*key, limits));
  all.push_back(Range(keys::SoundValue, limits));
  for (const auto* key : kMoreIntKeys) all.push_back(Range(*key, limits));
  const auto& gun = keys::Gun;
  // For 5 vehicles this adds gun1 to gun4; with one vehicle or none the loop adds nothing.
  for (int i = gun.first; i <= int(Bound(gun.last, 0, limits)); ++i)
    all.push_back({gun(i).name, SavedProgress::Type::Int, double(gun.min), double(gun.max)});
  return all;
}

std::optional<StoreKey<int32_t>> FindIntKey(std::string_view name) {
  for (const auto* key : kIntKeys)
    if (key->name == name) return *key;
  for (const auto* key : kMoreIntKeys)
    if (key->name == name) return *key;
  return std::nullopt;
}

}  // namespace bp
