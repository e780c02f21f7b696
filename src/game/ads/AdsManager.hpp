// The ad service every screen calls by name; each host has its own (AdNetworks binds it), so
// two hosts in one process never share ad state. It drives the two ad network clients;
// each operation returns at once, never waits for an ad, reports nothing back and changes
// no game state. Until the networks were started (InitializeAds, from the start-up object)
// every operation does nothing. Gated operations also do nothing while the saved key
// "RemoveAds" reads non-zero; the key is read at every call.
//
//   Instance                        the service of the current host (Host::Current); it
//                                   outlives scenes. With no host: one that stays unbound
//   Of                              the service of a given host
//   Bind, Unbind                    host wiring: log, saved progress, the two clients
//   InitializeAds                   starts both networks, once per run
//   ShowBanner_*          (gated)   show that corner's banner
//   HideAdmobBanner_*               hide that corner's banner
//   DestroydmobBanner_TopLeft,
//   DestroyAdmobBanner_*            release that corner's banner for good
//   ShowAdmobInterstitial (gated)   first network's interstitial, then request the next
//   ShowAdmobRewardVideo            first network's rewarded video, then request the next
//   ShowOrviaIntertital   (gated)   second network's placementId placement
//   ShowOrviaRewardedVideo          second network's "rewardedVideo", result to the log
//   Show_Admob_Orvia                interstitial: first network, else second
//   Show_Orvia_Admob                interstitial: second network, else first
//   ShowRewarVideo_Orvia_Admob      rewarded video: second network, else first
#pragma once

#include <string>
#include <string_view>

#include "engine/ads/FirstNetworkClient.hpp"
#include "engine/ads/SecondNetworkClient.hpp"

namespace bp {

class Host;
class Log;
class SavedProgress;

class AdsManager {
 public:
  static AdsManager& Instance();      // the current host's service; made on the first call
  static AdsManager& Of(Host& host);  // that host's service; made on the first call
  AdsManager() = default;             // a service of no host (tests, benches)

  // The host hands over its services at start. Null clients (--no-ads) leave every
  // operation a no-op, as while unconfigured.
  void Bind(Log& log, SavedProgress& progress, FirstNetworkClient* first,
            SecondNetworkClient* second);
  // The host's run ends (call it before the clients go): ad handles, ids and the started
  // flag are forgotten, so a new Bind
  // starts like a fresh application run.
  void Unbind();
  bool IsStarted() const;  // the networks were started in this run and the clients are bound

  float updateFrequency = 1.0f;       // takes part in no behaviour of the service
  float adTimer = 0.0f;               // takes part in no behaviour of the service
  std::string AdmobAppID;             // first network's application id
  std::string AdmobBannerID1;         // top-left banner unit
  std::string AdmobBannerID2;         // top-right banner unit
  std::string AdmobBannerID3;         // bottom-left banner unit
  std::string AdmobBannerID4;         // bottom-right banner unit
  std::string AdmobIntersID;          // interstitial unit
  std::string myAdmobRewardedID;      // rewarded-video unit
  std::string OrviaID;                // second network's game id
  std::string placementId = "video";  // second network's interstitial-style placement

  void InitializeAds();

  void ShowBanner_TopLeft();
  void ShowBanner_TopRight();
  void ShowBanner_BottomLeft();
  void ShowBanner_BottomRight();

  void HideAdmobBanner_TopLeft();
  void HideAdmobBanner_TopRight();
  void HideAdmobBanner_BottomLeft();
  void HideAdmobBanner_BottomRight();

  void DestroydmobBanner_TopLeft();
  void DestroyAdmobBanner_TopRight();
  void DestroyAdmobBanner_BottomLeft();
  void DestroyAdmobBanner_BottomRight();

  void ShowAdmobInterstitial();
  void ShowAdmobRewardVideo();
  void ShowOrviaIntertital();
  void ShowOrviaRewardedVideo();
  void Show_Admob_Orvia();
  void Show_Orvia_Admob();
  void ShowRewarVideo_Orvia_Admob();

  AdsManager(const AdsManager&) = delete;
  AdsManager& operator=(const AdsManager&) = delete;

 private:
  bool AdsRemoved() const;  // the "RemoveAds" gate
  void ShowBanner(BannerId banner);
  void HideBanner(BannerId banner);
  void DestroyBanner(BannerId& banner);
  void Info(std::string_view text) const;

  void InitializeOrviaAds();
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardBasedVideo();

  void HandleShowResult(ShowResult result);
  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoFailedToLoad(std::string_view message);
  void HandleRewardBasedVideoOpened();
  void HandleRewardBasedVideoStarted();
  void HandleRewardBasedVideoRewarded(std::string_view type, double amount);
  void HandleRewardBasedVideoClosed();
  void HandleRewardBasedVideoLeftApplication();

  BannerId bannerView1;                         // top left
  BannerId bannerView2;                         // top right
  BannerId bannerView3;                         // bottom left
  BannerId bannerView4;                         // bottom right
  InterstitialId interstitial;                  // the current interstitial
  RewardedVideoAd* rewardBasedVideo = nullptr;  // owned by the first network

  bool isInitialized = false;  // InitializeAds ran since the last Bind
  Log* log_ = nullptr;
  SavedProgress* progress_ = nullptr;
  FirstNetworkClient* admob_ = nullptr;
  SecondNetworkClient* orvia_ = nullptr;
};

}  // namespace bp
