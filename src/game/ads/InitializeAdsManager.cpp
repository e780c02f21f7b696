/*
 * Copies a scene's ad ids into the shared AdsManager, has it start the networks and then asks for
 * the banners. Start does all of this in one pass and leaves early when the saved RemoveAds value
 * is 1, before AdsManager is touched.
 */
#include "game/ads/InitializeAdsManager.hpp"

#include "game/ads/AdsManager.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ScriptInfo.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

BP_REGISTER_SCRIPT(InitializeAdsManager);

void InitializeAdsManager::Describe(ScriptInfo& s) {
  s.Field("AdmobAppID", &InitializeAdsManager::AdmobAppID);
  s.Field("TopBannerLeftID", &InitializeAdsManager::TopBannerLeftID);
  s.Field("TopBannerRightID", &InitializeAdsManager::TopBannerRightID);
  s.Field("BottomBannerLeftID", &InitializeAdsManager::BottomBannerLeftID);
  s.Field("BottomBannerRightID", &InitializeAdsManager::BottomBannerRightID);
  s.Field("AdmobIntersID", &InitializeAdsManager::AdmobIntersID);
  s.Field("AdmobRewardedID", &InitializeAdsManager::AdmobRewardedID);
  s.Field("OrviaID", &InitializeAdsManager::OrviaID);
}

void InitializeAdsManager::Start() {
  // A missing key is stored as 0, so a first run goes on to the ads and later reads find a value.
  if (!progress().Has(keys::RemoveAds)) progress().Set(keys::RemoveAds, 0);
  if (progress().Get(keys::RemoveAds) == 1) return;

  AdsManager& ads = AdsManager::Instance();
  ads.AdmobAppID = AdmobAppID;
  // Banner ids 1 to 4 stand for top left, top right, bottom left and bottom right, in that order.
  ads.AdmobBannerID1 = TopBannerLeftID;
  ads.AdmobBannerID2 = TopBannerRightID;
  ads.AdmobBannerID3 = BottomBannerLeftID;
  ads.AdmobBannerID4 = BottomBannerRightID;
  ads.AdmobIntersID = AdmobIntersID;
  ads.myAdmobRewardedID = AdmobRewardedID;
  ads.OrviaID = OrviaID;

  ads.InitializeAds();  // once per run; a later start only copies the ids

  ads.ShowBanner_TopLeft();
  ads.HideAdmobBanner_TopLeft();
  ads.HideAdmobBanner_TopRight();
  ads.HideAdmobBanner_BottomLeft();
  ads.HideAdmobBanner_BottomRight();
  ads.ShowBanner_TopLeft();
  ads.ShowBanner_TopRight();
  ads.ShowBanner_BottomLeft();
  ads.ShowBanner_BottomRight();
}

}  // namespace bp
