/*
 * Drives the vehicle shop in its two scenes, "Gun Selection" and "garage", by the button names its
 * script understands, then the garage's panel pager. A vehicle's position in the list ties
 * everything together: it indexes the models and prices, names the key that marks a purchase
 * ("gun1") and is what "next" stores as "vehicle". The Shop fixture stores the cash, boots the
 * scene and runs a frame before a test begins. The last test runs on a small fixture scene with a
 * price left out.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <fstream>
#include <nlohmann/json.hpp>

#include "MenuTestSupport.hpp"
#include "game/menus/Gun_Selection.hpp"
#include "game/menus/ShopVehicleName.hpp"
#include "game/menus/selectionhandler.hpp"
#include "engine/Input.hpp"
#include "engine/store/SavedProgress.hpp"

namespace bp {
namespace {

using test::GameAssets;
using test::InFrame;
using test::TestHost;

struct VehicleEntry {
  std::string name;
  int price;
};

// Reads the same asset the screens are compared with, keeping the file's order. A missing file or
// a field of the wrong type makes the JSON library throw, which fails the test that called this.
std::vector<VehicleEntry> VehicleList() {
  std::ifstream in(GameAssets() + "/scenes/vehicles.json");
  auto doc = nlohmann::json::parse(in);
  std::vector<VehicleEntry> out;
  for (auto& v : doc["vehicles"]) out.push_back({v["name"], v["price"]});
  return out;
}

struct Shop {
  // A negative cash leaves Total_Cash unwritten, so the shop opens with whatever it gives a new
  // player. The clock is stopped first so that a test can see the screen start it.
  explicit Shop(const char* scene = "Gun Selection", int cash = -1) {
    if (cash >= 0) t.host->progress().SetInt("Total_Cash", cash);
    t.host->clock().timeScale = 0;
    EXPECT_TRUE(t.Boot(scene));
    shop = t.Script<Gun_Selection>("VehicleShop");
    t.Frames(1);
  }
  SavedProgress& store() { return t.host->progress(); }
  // The index of the one model on show, -1 for none, -2 for more than one.
  int Shown() {
    // The first active model sets the index, and another one turns it into -2, which then sticks:
    // models 0 and 3 together go -1, 0, -2.
    int shown = -1;
    for (size_t i = 0; i < shop->guns.size(); ++i)
      if (shop->guns[i]->activeSelf()) shown = shown == -1 ? int(i) : -2;
    return shown;
  }
  // An owned vehicle offers the next button, one not owned the buy button and its price. Any mix
  // of the two fails here, so each call also checks that the three agree.
  bool OwnedState() {
    bool next = shop->nextBtn->object().activeSelf();
    EXPECT_NE(next, shop->buybtn->activeSelf());
    EXPECT_NE(next, shop->gunprice->activeSelf());
    return next;
  }
  // Steps right and relies on the wrap to reach a lower index. The index must be one the shop has,
  // or the loop never ends.
  void Go(int index) {
    while (shop->gun_index != index) shop->Button_Click("right");
  }

  TestHost t{GameAssets()};
  Gun_Selection* shop = nullptr;
};

TEST(VehicleScreensTest, BothScreensListTheVehiclesOfTheVehicleListInOrder) {
  auto list = VehicleList();
  ASSERT_EQ(list.size(), 6u);
  for (const char* scene : {"Gun Selection", "garage"}) {
    SCOPED_TRACE(scene);
    Shop s(scene);
    ASSERT_EQ(s.shop->guns.size(), list.size());
    ASSERT_EQ(s.shop->gun_prices.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(s.shop->guns[i]->name(), list[i].name);
      EXPECT_EQ(s.shop->gun_prices[i], list[i].price);
      EXPECT_TRUE(s.shop->guns[i]->GetChild(0)) << "a model with parts";
    }
  }
  // The second vehicle is within reach after a few levels: 100 to start, 500 a level.
  EXPECT_LE(list[1].price, 100 + 3 * 500);
  // The two bounds leave a price from 1101 to 1600, so two levels are not enough and three are.
  // The 1500 used below fits.
  EXPECT_GT(list[1].price, 100 + 2 * 500);
}

TEST(VehicleScreensTest, OpensOnVehicleZeroOwnedWithTheCashShown) {
  for (const char* scene : {"Gun Selection", "garage"}) {
    SCOPED_TRACE(scene);
    Shop s(scene, 2600);
    EXPECT_EQ(s.t.host->clock().timeScale, 1);
    EXPECT_EQ(s.shop->gun_index, 0);
    EXPECT_EQ(s.Shown(), 0);
    EXPECT_TRUE(s.OwnedState());
    // Vehicle 0 costs nothing and is owned from the start, yet its label still shows a price.
    EXPECT_EQ(s.shop->pricetext->text, "0");
    EXPECT_EQ(s.shop->total_cash->text, "2600");
    EXPECT_FALSE(s.shop->noCashDialogue->activeSelf());
  }
}

TEST(VehicleScreensTest, OnlyTheMusicSwitchSetsTheShopVolume) {
  struct Case {
    int music;
    float soundvalue;
    float volume;
  };
  // Music 0 gives full volume even with a stored sound value of 0.3, and both 1 and 7 mute the
  // shop whatever that value is.
  for (const Case c : {Case{0, 0.3f, 1.0f}, Case{1, 0.8f, 0.0f}, Case{7, 1.0f, 0.0f}}) {
    SCOPED_TRACE(c.music);
    TestHost t(GameAssets());
    t.host->progress().SetInt("music", c.music);
    t.host->progress().SetFloat("soundvalue", c.soundvalue);
    ASSERT_TRUE(t.Boot("Gun Selection"));
    EXPECT_EQ(t.host->audio().volume, c.volume);
  }
}

TEST(VehicleScreensTest, LeftAndRightWrapAround) {
  struct Case {
    std::vector<const char*> presses;
    int shown;
  };
  // With six vehicles, left from 0 lands on 5 and six rights come round to 0. Left, left, right
  // passes 5 and 4 and ends on 5.
  const Case cases[] = {
      {{"left"}, 5},
      {{"right"}, 1},
      {{"right", "right", "right", "right", "right"}, 5},
      {{"right", "right", "right", "right", "right", "right"}, 0},
      {{"left", "left", "right"}, 5},
      {{"left", "right"}, 0},
  };
  for (const Case& c : cases) {
    Shop s;
    std::string trace;
    for (const char* p : c.presses) {
      s.shop->Button_Click(p);
      trace += std::string(p) + " ";
    }
    SCOPED_TRACE(trace);
    EXPECT_EQ(s.shop->gun_index, c.shown);
    EXPECT_EQ(s.Shown(), c.shown);
    // Nothing has been bought in a fresh store, so only vehicle 0 counts as owned.
    EXPECT_EQ(s.OwnedState(), c.shown == 0);
    EXPECT_EQ(s.shop->pricetext->text, std::to_string(s.shop->gun_prices[size_t(c.shown)]));
  }
}

TEST(VehicleScreensTest, NamesOutsideTheTableDoNothing) {
  Shop s;
  // Starting from 1 makes both a stray step and a jump back to 0 visible.
  s.shop->Button_Click("right");
  // Near misses on purpose: the wrong case, a trailing space, an empty name. Had "next " been
  // taken for "next", the scene would change and "vehicle" would be stored.
  for (const char* name : {"", "Left", "show", "buy", "next "}) s.shop->Button_Click(name);
  EXPECT_EQ(s.shop->gun_index, 1);
  EXPECT_EQ(s.Shown(), 1);
  EXPECT_EQ(s.t.host->scenes().ActiveSceneName(), "Gun Selection");
  EXPECT_FALSE(s.store().HasKey("vehicle"));
}

TEST(VehicleScreensTest, BuyingWithCashEqualToThePriceLeavesNothing) {
  // Exactly the price of vehicle 1, so a comparison that demanded more cash than the price would
  // refuse the sale.
  Shop s("Gun Selection", 1500);
  s.Go(1);
  EXPECT_FALSE(s.OwnedState());
  s.shop->UnLock_Gun();
  EXPECT_EQ(s.store().GetInt("Total_Cash"), 0);
  EXPECT_EQ(s.store().GetInt("gun1"), 1);
  EXPECT_EQ(s.shop->pricetext->text, "UnLocked");
  EXPECT_TRUE(s.OwnedState());
  EXPECT_EQ(s.Shown(), 1);
  EXPECT_EQ(s.shop->total_cash->text, "1500");  // the label follows at the next frame
  s.t.Frames(1);
  EXPECT_EQ(s.shop->total_cash->text, "0");
  // Bought stays bought: a second call changes nothing.
  s.store().SetInt("Total_Cash", 4000);
  s.shop->UnLock_Gun();
  // A second charge would have left 2500.
  EXPECT_EQ(s.store().GetInt("Total_Cash"), 4000);
  EXPECT_EQ(s.store().GetInt("gun1"), 1);
}

TEST(VehicleScreensTest, OneShortOfThePriceShowsTheDialogueAndStoresNothing) {
  // Vehicle 2 costs 3000, so this is one short.
  Shop s("Gun Selection", 2999);
  s.Go(2);
  // Counted just before the attempt, so that a refused purchase writing a key under any name would
  // show.
  size_t keys = s.store().All().size();
  s.shop->UnLock_Gun();
  EXPECT_TRUE(s.shop->noCashDialogue->activeSelf());
  EXPECT_EQ(s.Shown(), -1);
  EXPECT_EQ(s.store().GetInt("Total_Cash"), 2999);
  EXPECT_FALSE(s.store().HasKey("gun2"));
  EXPECT_EQ(s.store().All().size(), keys);
  EXPECT_FALSE(s.OwnedState());
  // Closing keeps the model hidden; "ok" brings it back.
  s.shop->noCashHide();
  EXPECT_FALSE(s.shop->noCashDialogue->activeSelf());
  EXPECT_EQ(s.Shown(), -1);
  // A second refusal raises the dialogue again, so that "ok" has one to close and can be told
  // apart from noCashHide.
  s.shop->UnLock_Gun();
  s.shop->Button_Click("ok");
  EXPECT_FALSE(s.shop->noCashDialogue->activeSelf());
  EXPECT_EQ(s.Shown(), 2);
}

TEST(VehicleScreensTest, ASecondPurchaseTakesItsOwnPrice) {
  // 5000 less 1500 for vehicle 1 and 3000 for vehicle 2 leaves 500. Charging either price twice
  // would give 2000 or -1000.
  Shop s("Gun Selection", 5000);
  s.Go(1);
  s.shop->UnLock_Gun();
  s.Go(2);
  EXPECT_FALSE(s.OwnedState());
  s.shop->UnLock_Gun();
  EXPECT_EQ(s.store().GetInt("Total_Cash"), 500);
  EXPECT_EQ(s.store().GetInt("gun1"), 1);
  EXPECT_EQ(s.store().GetInt("gun2"), 1);
  s.shop->Button_Click("left");
  EXPECT_TRUE(s.OwnedState());
  // Coming back to a bought vehicle shows its number again; "UnLocked" stands only right after the
  // purchase.
  EXPECT_EQ(s.shop->pricetext->text, "1500");
  // Vehicle 0 is owned without a stored key, so code that looks for "gun0" would find nothing.
  EXPECT_FALSE(s.store().HasKey("gun0"));
}

TEST(VehicleScreensTest, NextStoresTheVehicleOnShowAndGoesOn) {
  for (const char* scene : {"Gun Selection", "garage"}) {
    SCOPED_TRACE(scene);
    Shop s(scene, 1500);
    s.Go(1);
    // Bought first, because the next button is on show only for an owned vehicle. The 1500 in cash
    // just covers it.
    s.shop->UnLock_Gun();
    s.shop->Button_Click("next");
    EXPECT_EQ(s.store().GetInt("vehicle"), 1);
    EXPECT_EQ(s.t.host->scenes().ActiveSceneName(), "MainMode");
  }
}

TEST(VehicleScreensTest, BackHidesEveryModelBehindTheLoadingPanel) {
  Shop s;
  // The panel and the hidden models can be seen only until the frame ends and the main menu
  // replaces them.
  InFrame(s.t, [&] {
    s.shop->Button_Click("back");
    EXPECT_TRUE(s.shop->Loading_Pannel->activeSelf());
    EXPECT_EQ(s.Shown(), -1);
  });
  EXPECT_EQ(s.t.host->scenes().ActiveSceneName(), "MainMenu");
  // Leaving by "back" makes no choice, so no vehicle is stored.
  EXPECT_FALSE(s.store().HasKey("vehicle"));
}

TEST(VehicleScreensTest, TheVehicleOnShowIsNamed) {
  Shop s("garage");
  auto* name = s.t.Script<ShopVehicleName>("VehicleShop");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->label->text, "CITY BUS");
  s.shop->Button_Click("left");
  // The name is brought up to date in a frame, not by the press itself.
  s.t.Frames(1);
  EXPECT_EQ(name->label->text, "ARTICULATED BUS");
  // Four steps right from vehicle 5 wrap through 0 and stop at 3.
  s.shop->Button_Click("right");
  s.shop->Button_Click("right");
  s.shop->Button_Click("right");
  s.shop->Button_Click("right");
  s.t.Frames(1);
  EXPECT_EQ(name->label->text, "DOUBLE DECKER");
  EXPECT_EQ(name->figures->text, ShopVehicleName::Figures("DoubleDecker"));
}

// The 18 m bus on the stand gets a wider view than the 12 m ones, which keep the authored one.
TEST(VehicleScreensTest, TheCameraMakesRoomForALongVehicle) {
  // A 12 m vehicle fits in the 12.5 m of room, so the angle comes back unchanged.
  EXPECT_FLOAT_EQ(ShopVehicleName::FieldOfViewFor(50, 12.0f, 12.5f), 50);
  const float wide = ShopVehicleName::FieldOfViewFor(50, 18.0f, 12.5f);
  // The visible width grows with the tangent of half the angle, so that tangent is what scales
  // with length, not the angle. 18 / 12.5 is 1.44, and 0.466 times that is 0.671, which turns 50
  // degrees into about 67.8.
  EXPECT_NEAR(std::tan(wide * 0.5f * kDegToRad), std::tan(25 * kDegToRad) * 18 / 12.5f, 1e-4);
  Shop s("Gun Selection");
  auto* cam = s.t.host->Find("Main Camera")->Get<Camera>();
  ASSERT_TRUE(cam);
  s.t.Frames(1);
  // Read while vehicle 0, a 12 m bus, is on the stand, so this is the scene's own angle.
  const float authored = cam->fieldOfView;
  s.shop->Button_Click("left");  // to the last vehicle: the articulated bus
  // The view is compared two seconds after the step, not in the same frame. The wide angle may be
  // off by 0.01, but the way back must end on the authored one.
  s.t.Seconds(2);
  EXPECT_NEAR(cam->fieldOfView, ShopVehicleName::FieldOfViewFor(authored, 18.0f, 12.5f), 0.01f);
  s.shop->Button_Click("right");
  s.t.Seconds(2);
  EXPECT_FLOAT_EQ(cam->fieldOfView, authored);
}

TEST(VehicleScreensTest, FiguresComeFromThePhysicsPreset) {
  EXPECT_EQ(ShopVehicleName::Figures("CityBus"), "12.0 m long   turns in 22.5 m   70 km/h");
  EXPECT_EQ(ShopVehicleName::Figures("ArticulatedBus"), "18.0 m long   turns in 23.5 m   70 km/h");
  // A name without figures gives an empty text rather than zeros.
  EXPECT_EQ(ShopVehicleName::Figures("Bicycle"), "");
}

TEST(VehicleScreensTest, RewardedVideoButtonGrantsNothing) {
  // So little cash that any grant would stand out.
  Shop s("Gun Selection", 10);
  s.shop->Show_Rewarded_Video();
  s.t.Frames(1);
  EXPECT_EQ(s.store().GetInt("Total_Cash"), 10);
}

// --- garage pager

TEST(GaragePagerTest, ArrowsStepThePanelsAndSwitchThemselvesOffAtTheEnds) {
  TestHost t(GameAssets());
  ASSERT_TRUE(t.Boot("garage"));
  auto* pager = t.Script<selectionhandler>("GaragePager");
  ASSERT_TRUE(pager);
  ASSERT_EQ(pager->allpannels.size(), 3u);
  auto interactable = [](Ref<SceneObject>& b) { return b->Get<Button>()->interactable; };
  auto shown = [&] {
    int on = -1;
    for (size_t i = 0; i < 3; ++i)
      if (pager->allpannels[i]->activeSelf()) on = on == -1 ? int(i) : -2;
    return on;
  };
  EXPECT_EQ(shown(), 0);
  EXPECT_TRUE(interactable(pager->leftbtn));
  EXPECT_TRUE(interactable(pager->rightbtn));
  struct Step {
    void (selectionhandler::*press)();
    int panel;
    bool left;
    bool right;
  };
  // An arrow goes off only when pressed at the end, not on arriving there. Step 2 reaches panel 2
  // with both arrows on, step 3 stays there and switches the right one off, and step 4 moves back
  // and switches it on again. The left arrow does the same at panel 0.
  const Step steps[] = {
      {&selectionhandler::rightbtnmethod, 1, true, true},
      {&selectionhandler::rightbtnmethod, 2, true, true},
      {&selectionhandler::rightbtnmethod, 2, true, false},
      {&selectionhandler::leftbtnmethod, 1, true, true},
      {&selectionhandler::leftbtnmethod, 0, true, true},
      {&selectionhandler::leftbtnmethod, 0, false, true},
      {&selectionhandler::rightbtnmethod, 1, true, true},
  };
  // Sounds are counted from here, and each press adds one, even those that move nothing.
  uint32_t clicks = pager->btnclick->plays;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i + 1));
    void (selectionhandler::*press)() = steps[i].press;  // via a local: g++ 12 bounds checks misread a member call through the table
    (pager->*press)();
    EXPECT_EQ(pager->btnclick->plays, clicks + i + 1);
    EXPECT_EQ(pager->counter, steps[i].panel);
    EXPECT_EQ(shown(), steps[i].panel);
    EXPECT_EQ(interactable(pager->leftbtn), steps[i].left);
    EXPECT_EQ(interactable(pager->rightbtn), steps[i].right);
  }
}

}  // namespace
}  // namespace bp

namespace bp {
namespace {

// A shop scene with three vehicles and two prices, and no loading panel.
TEST(VehicleScreensTest, MissingPriceIsReportedAndThatVehicleCannotBeBought) {
  test::TestHost t(test::FixtureAssets("menus"));
  // Far more than any price here, so the refusal below cannot come from a lack of cash.
  t.host->progress().SetInt("Total_Cash", 1000000);
  ASSERT_TRUE(t.Boot("Gun Selection"));
  EXPECT_TRUE(t.Logged("error: Shop: Gun_Selection.gun_prices has 2 prices for 3 vehicles"));
  auto* shop = t.Script<Gun_Selection>("Shop");
  // Left from 0 wraps to vehicle 2, the one past the end of the two prices. It shows "-" for a
  // price, and trying to buy it raises the no-cash dialogue and leaves cash and keys alone.
  shop->Button_Click("left");
  EXPECT_EQ(shop->pricetext->text, "-");
  shop->UnLock_Gun();
  EXPECT_TRUE(t.host->Find("Canvas/NoCash")->activeSelf());
  EXPECT_EQ(t.host->progress().GetInt("Total_Cash"), 1000000);
  EXPECT_FALSE(t.host->progress().HasKey("gun2"));
  shop->Button_Click("back");  // no loading panel set: still goes back
  EXPECT_EQ(t.host->scenes().ActiveSceneName(), "MainMenu");
}

}  // namespace
}  // namespace bp
