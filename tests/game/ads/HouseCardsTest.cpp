// The house network's cards come from the game's state: a tip for the scene being played, a
// vehicle of the shop not owned yet with its price, a parking mode never played.
#include <gtest/gtest.h>

#include <set>

#include "game/ads/HouseCards.hpp"
#include "game/state/ProgressKeys.hpp"
#include "support/TestHost.hpp"

namespace bp {
namespace {

std::set<AdCard::Kind> KindsOfSix(HouseCards& cards) {
  std::set<AdCard::Kind> kinds;
  for (int i = 0; i < 6; ++i)
    if (auto c = cards.Next(false)) kinds.insert(c->kind);
  return kinds;
}

TEST(HouseCards, TakeTurnsAndSkipWhatThePlayerHasDone) {
  test::TestHost t(test::GameAssets());
  ASSERT_TRUE(t.Boot("junglemode"));
  HouseCards cards(*t.host);

  AdCard tip = *cards.Next(false);
  EXPECT_EQ(tip.kind, AdCard::Kind::Tip);
  EXPECT_EQ(tip.title, "Tip for this level");  // the jungle has tips of its own
  AdCard vehicle = *cards.Next(false);
  EXPECT_EQ(vehicle.kind, AdCard::Kind::Vehicle);
  EXPECT_FALSE(vehicle.price.empty());
  EXPECT_NE(vehicle.title, "City Bus");  // the free one is owned from the start
  AdCard mode = *cards.Next(true);
  EXPECT_EQ(mode.kind, AdCard::Kind::Mode);
  EXPECT_NE(mode.title, "Jungle parking");  // not the mode being played

  // Every shop vehicle bought and every mode played: only tips are left.
  auto& p = t.host->progress();
  for (int i = 1; i < 6; ++i) p.Set(keys::Gun(i), 1);
  for (auto& m : keys::kModes) p.Set(m.current, 0);
  EXPECT_EQ(KindsOfSix(cards), std::set<AdCard::Kind>{AdCard::Kind::Tip});
}

TEST(HouseCards, TheShopCardNamesTheVehicleAndItsPrice) {
  test::TestHost t(test::GameAssets());
  ASSERT_TRUE(t.Boot("MainMenu"));
  auto& p = t.host->progress();
  for (int i = 1; i < 5; ++i) p.Set(keys::Gun(i), 1);  // only the articulated bus is for sale
  HouseCards cards(*t.host);
  cards.Next(false);
  AdCard card = *cards.Next(false);
  EXPECT_EQ(card.title, "Articulated Bus");
  EXPECT_EQ(card.price, "10,000");
}

}  // namespace
}  // namespace bp
