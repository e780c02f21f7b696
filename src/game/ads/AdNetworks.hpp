// Puts the ad service on a host: creates the two offline networks, as the house network (the
// game's own cards) or as test ads after the host's settings (none when they switch ads off),
// binds that host's AdsManager to them and to its log and store, and becomes the host's cover: the
// networks advance every frame on real time, so a frozen game clock does not stop ads
// loading, and while a full-screen ad is up the host runs no frame of the game. The front end
// and the scenario runner read what is on screen from here.
#pragma once

#include <memory>

#include "engine/ads/TestFirstNetwork.hpp"
#include "engine/ads/TestSecondNetwork.hpp"
#include "game/ads/HouseCards.hpp"

namespace bp {

class Host;

class AdNetworks {
 public:
  explicit AdNetworks(Host& host);  // before the host boots; one per host
  ~AdNetworks();                    // before its host: unbinds the service, the host may run on

  static AdNetworks* On(const Host& host);  // the networks put on that host, if any

  TestFirstNetwork* first() { return first_.get(); }     // null with ads switched off
  TestSecondNetwork* second() { return second_.get(); }  // null with ads switched off

  AdsOnScreen OnScreen() const;  // both networks: banners, the full-screen ad, counts
  bool TakesInput() const;       // a full-screen ad covers the game
  bool PressClose();             // the player pressed the close control

  // A watched demo: a full-screen ad is closed as soon as its close control appears.
  bool autoClose = false;

  AdNetworks(const AdNetworks&) = delete;
  AdNetworks& operator=(const AdNetworks&) = delete;

 private:
  Host* host_;
  std::unique_ptr<HouseCards> cards_;  // the house network's inventory
  std::unique_ptr<TestFirstNetwork> first_;
  std::unique_ptr<TestSecondNetwork> second_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace bp
