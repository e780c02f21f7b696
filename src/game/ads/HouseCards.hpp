// The house network's inventory: the game's own cards, chosen for the moment an ad appears.
// In turn a tip for the scene being played (assets/ads/house.json), a shop vehicle the
// player does not own yet with its price (scenes/vehicles.json), and a parking mode never
// played (other than the one on screen); a kind with nothing to say is skipped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ads/AdNetworkClient.hpp"

namespace bp {

class Host;

class HouseCards {
 public:
  explicit HouseCards(Host& host);  // reads the card texts; a bad file leaves only shop cards

  std::optional<AdCard> Next(bool fullScreen);  // the next card for the host's state now

 private:
  struct Mode {
    int mode = 0;  // 1..4
    std::string scene, title, text;
  };
  struct Vehicle {
    std::string name;
    int price = 0;
  };
  std::optional<AdCard> Tip();
  std::optional<AdCard> ShopVehicle();
  std::optional<AdCard> UntriedMode();

  Host& host_;
  std::vector<std::pair<std::string, std::vector<std::string>>> tips_;  // scene -> tips
  std::vector<Mode> modes_;
  std::vector<Vehicle> vehicles_;
  int turn_ = 0;
  int picks_ = 0;  // varies the tip and vehicle shown
};

}  // namespace bp
