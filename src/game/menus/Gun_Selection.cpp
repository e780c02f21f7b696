/*
 * Redraws the shop from one number, gun_index. Button_Click finds the button's name in
 * kShopButtons; left and right change the index and call ShowVehicle, which shows the model, its
 * price and then the buy or owned state. Cash and ownership live in the saved progress, which
 * UnLock_Gun updates before it refreshes the buttons. Start begins with vehicle 0, and Update
 * rewrites the cash label from the store each frame.
 */
#include "game/menus/Gun_Selection.hpp"

#include <climits>
#include <string_view>

#include "game/menus/MenuUi.hpp"
#include "engine/GameClock.hpp"
#include "engine/Input.hpp"
#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/SceneManager.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressRules.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(Gun_Selection);

void Gun_Selection::Describe(ScriptInfo& s) {
  s.Field("guns", &Gun_Selection::guns);
  s.Field("gun_prices", &Gun_Selection::gun_prices);
  s.Field("pricetext", &Gun_Selection::pricetext);
  s.Field("total_cash", &Gun_Selection::total_cash);
  s.Field("nextBtn", &Gun_Selection::nextBtn);
  s.Field("gunprice", &Gun_Selection::gunprice);
  s.Field("buybtn", &Gun_Selection::buybtn);
  s.Field("noCashDialogue", &Gun_Selection::noCashDialogue);
  s.Field("Loading_Pannel", &Gun_Selection::Loading_Pannel);
  s.Runtime("gun_index", &Gun_Selection::gun_index);
  s.Handler("Button_Click", &Gun_Selection::Button_Click);
  s.Handler("UnLock_Gun", &Gun_Selection::UnLock_Gun);
  s.Handler("noCashHide", &Gun_Selection::noCashHide);
  s.Handler("Show_Rewarded_Video", &Gun_Selection::Show_Rewarded_Video);
}

void Gun_Selection::Start() {
  if (gun_prices.size() != guns.size())
    log().Error(object().Path() + ": Gun_Selection.gun_prices has " +
                std::to_string(gun_prices.size()) + " prices for " + std::to_string(guns.size()) +
                " vehicles; a vehicle without a price cannot be bought");
  clock().timeScale = 1;
  // The Music key works as a mute flag: any value but 0 silences the sound.
  audio().volume = progress().Get(keys::Music) != 0 ? 0.0f : 1.0f;
  gun_index = 0;
  Hide_All_Guns();
  if (SceneObject* model = Model(0)) model->SetActive(true);
  ShowPrice();
  Set_Gun_Spec();
}

void Gun_Selection::Update() {
  menu::SetText(total_cash, std::to_string(progress().Get(keys::TotalCash)));
}

// A missing price (a scene with fewer prices than vehicles) is never affordable.
int Gun_Selection::Price(int index) const {
  // INT_MAX marks the missing price, and ShowPrice shows it as "-".
  return index >= 0 && size_t(index) < gun_prices.size() ? gun_prices[size_t(index)] : INT_MAX;
}

// Null for an index out of range or an unset reference, so callers test the result before using
// it.
SceneObject* Gun_Selection::Model(int index) const {
  if (index < 0 || size_t(index) >= guns.size()) return nullptr;
  return guns[size_t(index)].get();
}

void Gun_Selection::ShowPrice() {
  int price = Price(gun_index);
  menu::SetText(pricetext, price == INT_MAX ? "-" : std::to_string(price));
}

void Gun_Selection::Hide_All_Guns() {
  for (auto& model : guns) menu::SetActive(model, false);
}

void Gun_Selection::Set_Gun_Spec() {
  menu::SetActive(buybtn, false);
  menu::SetActive(gunprice, false);
  // nextBtn refers to the Button component; the object that carries it is what gets shown or
  // hidden.
  SceneObject* next = nextBtn ? &nextBtn->object() : nullptr;
  if (!IsVehicleOwned(progress(), gun_index)) {
    ShowPrice();
    if (next) next->SetActive(false);
    menu::SetActive(gunprice, true);
    menu::SetActive(buybtn, true);
  } else {
    if (next) next->SetActive(true);
    menu::SetActive(buybtn, false);
    menu::SetActive(gunprice, false);
  }
}

void Gun_Selection::ShowVehicle() {
  Hide_All_Guns();
  if (SceneObject* model = Model(gun_index)) model->SetActive(true);
  ShowPrice();
  Set_Gun_Spec();
}

namespace {

struct ShopButton {
  std::string_view name;
  void (*action)(Gun_Selection&);
};

int Count(const Gun_Selection& g) { return int(g.guns.size()); }

// The shop's named buttons, each calling Button_Click with its own name.
constexpr ShopButton kShopButtons[] = {
    {"left",
     [](Gun_Selection& g) {
       // Without this test an empty list would take the index from 0 to -1.
       if (Count(g) == 0) return;
       // Wraps round: with 5 vehicles, left from 0 shows 4, and right from 4 shows 0.
       g.gun_index = g.gun_index == 0 ? Count(g) - 1 : g.gun_index - 1;
       g.ShowVehicle();
     }},
    {"right",
     [](Gun_Selection& g) {
       if (Count(g) == 0) return;
       g.gun_index = g.gun_index >= Count(g) - 1 ? 0 : g.gun_index + 1;
       g.ShowVehicle();
     }},
    {"next",
     [](Gun_Selection& g) {
       // Stores the vehicle on show without asking who owns it; Set_Gun_Spec makes that test,
       // hiding the next button while the vehicle is not owned.
       g.progress().Set(keys::Vehicle, g.gun_index);
       g.scenes().LoadScene("MainMode");
     }},
    {"back",
     [](Gun_Selection& g) {
       menu::SetActive(g.Loading_Pannel, true);
       g.Hide_All_Guns();
       g.scenes().LoadScene("MainMenu");
     }},
    {"ok",
     [](Gun_Selection& g) {
       // Brings back the model that UnLock_Gun hid when the cash fell short.
       if (Count(g) > 0 && g.gun_index < Count(g)) menu::SetActive(g.guns[size_t(g.gun_index)], true);
       menu::SetActive(g.noCashDialogue, false);
     }},
};

}  // namespace

void Gun_Selection::Button_Click(std::string button) {
  for (const ShopButton& b : kShopButtons) {
    if (b.name == button) {
      b.action(*this);
      return;
    }
  }
}

void Gun_Selection::UnLock_Gun() {
  // Vehicle 0 is owned from the start; its key is never written.
  if (IsVehicleOwned(progress(), gun_index)) return;
  int price = Price(gun_index);
  // Cash equal to the price is enough: 500 against a price of 500 buys the vehicle and leaves 0.
  if (progress().Get(keys::TotalCash) < price) {
    if (SceneObject* model = Model(gun_index)) model->SetActive(false);
    menu::SetActive(noCashDialogue, true);
    return;
  }
  progress().Set(keys::TotalCash, progress().Get(keys::TotalCash) - price);
  progress().Set(keys::Gun(gun_index), 1);
  // Set_Gun_Spec leaves this text alone for an owned vehicle; the next ShowVehicle puts a price
  // back. It must run after the store is written, because it reads ownership from there.
  menu::SetText(pricetext, "UnLocked");
  Set_Gun_Spec();
}

void Gun_Selection::noCashHide() { menu::SetActive(noCashDialogue, false); }

void Gun_Selection::Show_Rewarded_Video() {}

}  // namespace bp
