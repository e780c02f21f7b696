#include <gtest/gtest.h>

#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressKeys.hpp"
#include "game/state/ProgressRules.hpp"

namespace bp {

TEST(ProgressRules, GunKeyIsDecimalIndex) {
  EXPECT_EQ(keys::Gun(0).name, "gun0");
  EXPECT_EQ(keys::Gun(3).name, "gun3");
  EXPECT_EQ(keys::Gun(12).name, "gun12");
}

TEST(ProgressRules, OwnedIsVehicleZeroOrGunKeyOne) {
  Log log;
  auto store = SavedProgress::Open(":memory:", log);
  store->SetInt("gun0", 0);
  store->SetInt("gun2", 1);
  store->SetInt("gun3", 2);  // any value but 1 means not owned
  store->SetInt("gun4", -1);
  struct Case { int index; bool owned; };
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, false}})
    EXPECT_EQ(IsVehicleOwned(*store, c.index), c.owned) << "vehicle " << c.index;
}

// A key read or written as the other type, or with a value of the other type, does not compile.
template <class K, class V>
concept Settable = requires(SavedProgress& p, K key, V value) { p.Set(key, value); };
static_assert(Settable<decltype(keys::TotalCash), int32_t>);
static_assert(!Settable<decltype(keys::TotalCash), float>);
static_assert(!Settable<decltype(keys::TotalCash), double>);
static_assert(!Settable<decltype(keys::TotalCash), bool>);
static_assert(Settable<decltype(keys::SoundValue), float>);
static_assert(!Settable<decltype(keys::SoundValue), int32_t>);
static_assert(!Settable<decltype(keys::SoundValue), double>);
static_assert(Settable<KeyFamily<int32_t>::Member, int32_t>);
static_assert(std::is_same_v<decltype(std::declval<SavedProgress&>().Get(keys::SoundValue)), float>);

// Save files written by earlier versions hold these names: the catalogue keeps every one.
TEST(ProgressKeys, CatalogueHoldsTheStoredNamesWithTheirRanges) {
  ProgressLimits limits;
  limits.vehicleCount = 3;
  std::string listed;
  for (const KeyRange& k : AllKeys(limits)) {
    char range[64];
    std::snprintf(range, sizeof range, " %s %g..%g; ", k.type == SavedProgress::Type::Int ? "int" : "float",
                  k.min, k.max);
    listed += k.name + range;
  }
  EXPECT_EQ(listed,
            "Total_Cash int 0..2.14748e+09; vehicle int 0..2; "
            "ModeOnelevelOpen int 0..9; CurrentLevel int 0..9; "
            "ModeTwolevelOpen int 0..9; CurrentLevel2 int 0..9; "
            "ModeThreelevelOpen int 0..9; CurrentLevel3 int 0..9; "
            "ModeFourlevelOpen int 0..9; CurrentLevel4 int 0..9; "
            "mode int 0..4; soundvalue float 0..1; ControllType int 0..2; music int 0..1; "
            "tut int 0..1; RemoveAds int 0..1; gun1 int 0..1; gun2 int 0..1; ");
}

TEST(ProgressKeys, SceneFilesNameKeysOfTheCatalogueOnly) {
  ASSERT_TRUE(FindIntKey("ModeThreelevelOpen"));
  EXPECT_EQ(FindIntKey("ModeThreelevelOpen")->name, "ModeThreelevelOpen");
  EXPECT_FALSE(FindIntKey("ModeThreeLevelOpen"));  // a typo is no key
  EXPECT_FALSE(FindIntKey("soundvalue"));          // a float key
  EXPECT_FALSE(FindIntKey("gun1"));                // family members are not named in scenes
}

}  // namespace bp
