/*
 * Supplies the house network's cards from two JSON files that are read once, in the constructor.
 * Next takes turns between tips, shop vehicles and untried modes, passing over a kind that has
 * nothing to offer. The scene and the saved progress are looked up at each pick, so the cards
 * follow the player while the lists stay fixed.
 */
#include "game/ads/HouseCards.hpp"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/Host.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "game/state/ProgressKeys.hpp"
#include "game/state/ProgressRules.hpp"

namespace bp {

namespace {

nlohmann::json ReadJson(const std::string& path, Log& log) {
  std::ifstream in(path);
  // With exceptions turned off, bad JSON yields a discarded value and a missing file a null one;
  // neither is an object, so both end in the warning below.
  nlohmann::json doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
  if (!doc.is_object()) {
    log.Warning("house ads: " + path + ": cannot read the cards");
    // An empty object lets the caller's contains tests fail quietly, leaving that list empty.
    return nlohmann::json::object();
  }
  return doc;
}

// "DoubleDecker" -> "Double Decker".
std::string Spaced(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // Only a capital after a small letter starts a word, so a run of capitals stays whole:
    // "MiniBusXL" becomes "Mini Bus XL".
    if (i > 0 && std::isupper(static_cast<unsigned char>(name[i])) &&
        std::islower(static_cast<unsigned char>(name[i - 1])))
      out += ' ';
    out += name[i];
  }
  return out;
}

// 10000 -> "10,000".
std::string Thousands(int n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: for 1234567 that is at i = 1
    // (six left) and i = 4 (three left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

HouseCards::HouseCards(Host& host) : host_(host) {
  const std::string& assets = host.settings().assetsDir;
  nlohmann::json house = ReadJson(assets + "/ads/house.json", host.log());
  if (house.contains("tips") && house["tips"].is_object())
    for (auto& [scene, list] : house["tips"].items()) {
      std::vector<std::string> tips;
      if (list.is_array())
        for (auto& t : list)
          if (t.is_string()) tips.push_back(t.get<std::string>());
      // A scene whose list is unusable is kept with no tips; Tip passes over it and falls back to
      // the "any" list.
      tips_.emplace_back(scene, std::move(tips));
    }
  if (house.contains("modes") && house["modes"].is_array())
    for (auto& m : house["modes"])
      if (m.is_object() && m.value("mode", 0) >= 1 && m.value("mode", 0) <= 4)
        modes_.push_back(
            {m.value("mode", 0), m.value("scene", ""), m.value("title", ""), m.value("text", "")});
  nlohmann::json shop = ReadJson(assets + "/scenes/vehicles.json", host.log());
  if (shop.contains("vehicles") && shop["vehicles"].is_array())
    for (auto& v : shop["vehicles"])
      if (v.is_object()) vehicles_.push_back({v.value("name", ""), v.value("price", 0)});
}

std::optional<AdCard> HouseCards::Next(bool) {
  // Counts calls, not cards, and picks the entry within a list by remainder: at 7, a list of five
  // gives index 2.
  ++picks_;
  for (int tries = 0; tries < 3; ++tries) {
    // turn_ carries over between calls, so three tries cover each kind once. If the shop is sold
    // out on its turn, the mode card is tried at once and the next call starts from the tips.
    int kind = turn_++ % 3;
    std::optional<AdCard> card = kind == 0 ? Tip() : kind == 1 ? ShopVehicle() : UntriedMode();
    if (card) return card;
  }
  return std::nullopt;
}

// A tip for the scene on screen, else one of the tips for any scene.
std::optional<AdCard> HouseCards::Tip() {
  std::string scene = host_.activeScene() ? host_.activeScene()->name : "";
  const std::vector<std::string>* pool = nullptr;
  for (auto& [name, tips] : tips_)
    if (name == scene && !tips.empty()) pool = &tips;
  const char* title = "Tip for this level";
  if (!pool) {
    title = "Driving tip";
    for (auto& [name, tips] : tips_)
      if (name == "any" && !tips.empty()) pool = &tips;
  }
  if (!pool) return std::nullopt;
  return AdCard{AdCard::Kind::Tip, title, (*pool)[picks_ % pool->size()], ""};
}

// A vehicle of the shop the player does not own yet.
std::optional<AdCard> HouseCards::ShopVehicle() {
  // Ownership is asked by position in vehicles_, so the list must keep the order of the file.
  std::vector<const Vehicle*> forSale;
  for (size_t i = 0; i < vehicles_.size(); ++i)
    if (!IsVehicleOwned(host_.progress(), int(i))) forSale.push_back(&vehicles_[i]);
  // Also guards the remainder below against division by zero.
  if (forSale.empty()) return std::nullopt;
  const Vehicle& v = *forSale[picks_ % forSale.size()];
  return AdCard{AdCard::Kind::Vehicle, Spaced(v.name), "Now in the shop of the garage.",
                Thousands(v.price)};
}

// A parking mode no level of which was ever started, other than the one being played.
std::optional<AdCard> HouseCards::UntriedMode() {
  std::string scene = host_.activeScene() ? host_.activeScene()->name : "";
  // The first match in file order wins. The constructor kept only modes 1 to 4, so the index here
  // is 0 to 3.
  for (const Mode& m : modes_)
    if (m.scene != scene && !host_.progress().Has(keys::kModes[m.mode - 1].current))
      return AdCard{AdCard::Kind::Mode, m.title, m.text + " Not tried yet!", ""};
  return std::nullopt;
}

}  // namespace bp
