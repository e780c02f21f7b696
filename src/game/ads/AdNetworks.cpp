/*
 * Builds the pair of ad networks for a host and wires them in by three routes: AdsManager gets the
 * clients, the host's cover gets the frame and input callbacks, and OnHost lets On find this
 * object again. The callbacks capture this and stay with the host after the destructor has run, so
 * each one tests alive first. With ads off both network pointers stay null, and the methods here
 * treat a null network as having nothing to show.
 */
#include "game/ads/AdNetworks.hpp"

#include "game/ads/AdsManager.hpp"
#include "engine/Host.hpp"

namespace bp {

namespace {
// Where the scenario commands and the front end find the networks of a host.
struct OnHost {
  AdNetworks* networks = nullptr;
};
}  // namespace

AdNetworks* AdNetworks::On(const Host& host) {
  const OnHost* on = host.FindAttached<OnHost>();
  return on ? on->networks : nullptr;
}

AdNetworks::AdNetworks(Host& host) : host_(&host) {
  host.Attached<OnHost>().networks = this;
  if (host.settings().ads && host.settings().houseAds) {
    cards_ = std::make_unique<HouseCards>(host);
    // The source reads cards_ at each call; cards_ is declared before both networks, so it is
    // destroyed after them.
    AdCardSource cards = [this](bool fullScreen) { return cards_->Next(fullScreen); };
    first_ = std::make_unique<TestFirstNetwork>(host.random(), &host.log(),
                                                HouseFirstNetworkSettings(cards));
    second_ = std::make_unique<TestSecondNetwork>(&host.log(), HouseSecondNetworkSettings(cards));
  } else if (host.settings().ads) {
    first_ = std::make_unique<TestFirstNetwork>(host.random(), &host.log());
    second_ = std::make_unique<TestSecondNetwork>(&host.log());
  }
  AdsManager::Of(host).Bind(host.log(), host.progress(), first_.get(), second_.get());
  // The host keeps its cover for good; each call checks that the networks still exist.
  std::weak_ptr<bool> alive = alive_;
  host.cover.covers = [this, alive] { return !alive.expired() && TakesInput(); };
  host.cover.advance = [this, alive](double dt) {
    if (alive.expired()) return;
    if (first_) first_->Update(dt);
    if (second_) second_->Update(dt);
    if (autoClose && TakesInput()) PressClose();
  };
  host.cover.close = [this, alive] { return !alive.expired() && PressClose(); };
  // The house network's banners speak of the screen they are on.
  host.sceneLoadedHooks.push_back([this, alive](Host&) {
    if (!alive.expired() && first_) first_->RefreshCards();
  });
}

AdNetworks::~AdNetworks() {
  // Another AdNetworks may have taken the slot since, so it is cleared only while it still points
  // here.
  if (OnHost& on = host_->Attached<OnHost>(); on.networks == this) on.networks = nullptr;
  alive_.reset();
  AdsManager::Of(*host_).Unbind();
}

AdsOnScreen AdNetworks::OnScreen() const {
  AdsOnScreen out;
  if (first_) out = first_->OnScreen();
  if (second_) {
    AdsOnScreen s = second_->OnScreen();
    // If both networks report a full-screen ad, the first one's is kept; the counts are summed.
    if (!out.fullScreen) out.fullScreen = s.fullScreen;
    out.interstitialsShown += s.interstitialsShown;
    out.videosShown += s.videosShown;
  }
  return out;
}

bool AdNetworks::TakesInput() const {
  return (first_ && first_->TakesInput()) || (second_ && second_->TakesInput());
}

bool AdNetworks::PressClose() {
  // One press closes at most one ad, and the first network is asked first.
  if (first_ && first_->PressClose()) return true;
  return second_ && second_->PressClose();
}

}  // namespace bp
