// Support for the menu tests: the ad service on recording networks, and running a step
// inside a frame (where a scene load waits for the end of the frame, so the screen that
// asked for it can still be looked at).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/ads/AdsManager.hpp"
#include "game/ads/RecordingNetworks.hpp"
#include "support/AdsTestSupport.hpp"
#include "support/TestHost.hpp"

namespace bp::test {

// Runs step inside the next frame, before the scripts' updates; a scene load it asks for
// happens at the end of that frame.
inline void InFrame(TestHost& t, std::function<void()> step) {
  bool done = false;
  t.host->frameHooks.push_back([&](Host&) {
    if (!done) step();
    done = true;
  });
  t.Frames(1);
  t.host->frameHooks.pop_back();
}

// The ad service started on recording test networks: what the screens asked of it, in
// order, as "show TopLeft", "hide BottomRight" and "interstitial".
class MenuAdsSpy {
 public:
  explicit MenuAdsSpy(TestHost& t) : host_(t.host.get()) {
    AdsManager& ads = AdsManager::Of(*t.host);
    ads.Bind(t.log, t.host->progress(), &first_, &second_);
    SetTestAdIds(ads);
    ads.InitializeAds();
    // "first.CreateBanner <unit> <size> <corner> #<id>": remember which id is which corner.
    for (auto& line : journal_) {
      if (!line.starts_with("first.CreateBanner ")) continue;
      size_t hash = line.rfind('#');
      size_t corner = line.rfind(' ', hash - 2);
      corners_["#" + line.substr(hash + 1)] = line.substr(corner + 1, hash - corner - 2);
    }
    journal_.clear();
  }
  ~MenuAdsSpy() { AdsManager::Of(*host_).Unbind(); }

  // The calls since the last Take, and forget them.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    for (auto& line : journal_) {
      auto corner = [&] { return corners_[line.substr(line.rfind(' ') + 1)]; };
      if (line.starts_with("first.ShowBanner ")) out.push_back("show " + corner());
      else if (line.starts_with("first.HideBanner ")) out.push_back("hide " + corner());
      else if (line.starts_with("first.CreateInterstitial ")) out.push_back("interstitial");
    }
    journal_.clear();
    return out;
  }

 private:
  Host* host_;
  Random random_{7};
  TestFirstNetwork firstNet_{random_, nullptr};
  TestSecondNetwork secondNet_{nullptr};
  testing::Journal journal_;
  testing::RecordingFirst first_{firstNet_, journal_};
  testing::RecordingSecond second_{secondNet_, journal_};
  std::map<std::string, std::string> corners_;
};

}  // namespace bp::test
