// The ad start-up object: placed in a scene, it copies the scene's ad ids into the ad
// service, starts both networks once per run and puts the four banners on screen, unless
// the saved "RemoveAds" switch reads 1.
#pragma once

#include <string>

#include "engine/Behaviour.hpp"

namespace bp {

class RewardedVideoAd;
class ScriptInfo;

class InitializeAdsManager : public Behaviour {
 public:
  std::string AdmobAppID;
  std::string TopBannerLeftID;
  std::string TopBannerRightID;
  std::string BottomBannerLeftID;
  std::string BottomBannerRightID;
  std::string AdmobIntersID;
  std::string AdmobRewardedID;
  RewardedVideoAd* rewardBasedVideo = nullptr;  // kept for the scene's layout; nothing uses it
  std::string OrviaID;

  static void Describe(ScriptInfo& s);
  void Start() override;
};

}  // namespace bp
