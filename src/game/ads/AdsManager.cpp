/*
 * Forwards the game's ad calls to two network clients and keeps the handles they give back. A run
 * goes in a fixed order: Bind, then the id fields are filled in, then InitializeAds creates and
 * requests the ads, then come the show and hide calls, and Unbind ends it. The first network's
 * full-screen ads are requested ahead: a call to show one also requests the next, and one that is
 * not ready is skipped. The public show, hide and destroy calls return early until IsStarted
 * holds.
 */
#include "game/ads/AdsManager.hpp"

#include <charconv>

#include "engine/Host.hpp"
#include "engine/Log.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressKeys.hpp"

namespace bp {

AdsManager& AdsManager::Instance() {
  if (Host* host = Host::Current()) return Of(*host);
  static AdsManager unbound;  // no host, no networks: every operation does nothing
  return unbound;
}

AdsManager& AdsManager::Of(Host& host) { return host.Attached<AdsManager>(); }

void AdsManager::Bind(Log& log, SavedProgress& progress, FirstNetworkClient* first,
                      SecondNetworkClient* second) {
  // Clears whatever an earlier run left, the public id fields included. Ids must therefore be set
  // after Bind and before InitializeAds; any set earlier are lost here.
  Unbind();
  log_ = &log;
  progress_ = &progress;
  // Both networks or none: the service is written for the pair.
  if (first && second) {
    admob_ = first;
    orvia_ = second;
  }
}

void AdsManager::Unbind() {
  // The handlers capture this, so they are taken off while the pointer is still known. The video
  // belongs to the first network, which must still be alive at this point.
  if (rewardBasedVideo) rewardBasedVideo->SetEvents({});
  updateFrequency = 1.0f;
  adTimer = 0.0f;
  AdmobAppID.clear();
  AdmobBannerID1.clear();
  AdmobBannerID2.clear();
  AdmobBannerID3.clear();
  AdmobBannerID4.clear();
  AdmobIntersID.clear();
  myAdmobRewardedID.clear();
  OrviaID.clear();
  placementId = "video";
  bannerView1 = bannerView2 = bannerView3 = bannerView4 = {};
  interstitial = {};
  rewardBasedVideo = nullptr;
  isInitialized = false;
  log_ = nullptr;
  progress_ = nullptr;
  admob_ = nullptr;
  orvia_ = nullptr;
}

bool AdsManager::IsStarted() const {
  // The clients are set only in Bind, together with log_ and progress_, and Unbind clears all
  // four. When this returns true, those pointers can be used without a check of their own.
  return isInitialized && admob_ && orvia_;
}

bool AdsManager::AdsRemoved() const {
  // Reads progress_ unchecked, so callers test IsStarted first; the order of the two tests in
  // their conditions matters.
  return progress_->Get(keys::RemoveAds) != 0;
}

void AdsManager::Info(std::string_view text) const {
  // Silent when unbound, so an event handler that runs after Unbind does no harm through log_.
  if (log_) log_->Info(text);
}

// ---- start-up

void AdsManager::InitializeAds() {
  // Without clients the flag stays false, so a call made too early does not use up the one start:
  // a later call, after Bind has supplied both, still goes through.
  if (isInitialized || !admob_ || !orvia_) return;
  isInitialized = true;
  Info("Initializing ads");
  InitializeOrviaAds();
  admob_->Initialize(AdmobAppID);
  RequestBanner();
  RequestInterstitial();
  // Must be set before RequestRewardBasedVideo, which loads through this pointer.
  rewardBasedVideo = &admob_->RewardedVideo();
  RequestRewardBasedVideo();
  // Attached after the first request was issued; the networks report from their Update,
  // so the first video's events are not missed.
  RewardedVideoEvents events;
  events.loaded = [this] { HandleRewardBasedVideoLoaded(); };
  events.failedToLoad = [this](std::string_view m) { HandleRewardBasedVideoFailedToLoad(m); };
  events.opening = [this] { HandleRewardBasedVideoOpened(); };
  events.started = [this] { HandleRewardBasedVideoStarted(); };
  events.rewarded = [this](std::string_view t, double a) { HandleRewardBasedVideoRewarded(t, a); };
  events.closed = [this] { HandleRewardBasedVideoClosed(); };
  events.leftApplication = [this] { HandleRewardBasedVideoLeftApplication(); };
  rewardBasedVideo->SetEvents(std::move(events));
}

void AdsManager::InitializeOrviaAds() {
  // A failure here is only logged. InitializeAds carries on with the first network and the service
  // still counts as started, so calls to the second network rely on its own content and readiness
  // answers.
  if (OrviaID.empty()) {
    log_->Error("Failed to initialize Orvia AdsYas. Game ID is null or empty.");
  } else if (!orvia_->IsSupported()) {
    log_->Warning("Unable to initialize Orvia Ads. Platform not supported.");
  } else if (orvia_->IsInitialized()) {
    log_->Info("Orvia Ads is already initialized.");
  } else {
    log_->Info("Initialize Orvia Ads using Game ID " + OrviaID + " with Test Mode disabled.");
    orvia_->Initialize(OrviaID, false);
  }
}

void AdsManager::RequestBanner() {
  bannerView1 = admob_->CreateBanner(AdmobBannerID1, AdSize::Banner(), AdCorner::TopLeft);
  bannerView2 = admob_->CreateBanner(AdmobBannerID2, AdSize::Banner(), AdCorner::TopRight);
  bannerView3 =
      admob_->CreateBanner(AdmobBannerID3, AdSize::MediumRectangle(), AdCorner::BottomLeft);
  bannerView4 =
      admob_->CreateBanner(AdmobBannerID4, AdSize::MediumRectangle(), AdCorner::BottomRight);
  // One request serves all four banners; each load differs only in the handle it is given.
  AdRequest request = admob_->BuildRequest();
  admob_->LoadBanner(bannerView1, request);
  admob_->LoadBanner(bannerView2, request);
  admob_->LoadBanner(bannerView3, request);
  admob_->LoadBanner(bannerView4, request);
}

void AdsManager::RequestInterstitial() {
  InterstitialId previous = interstitial;
  // The new handle replaces the old one before the old is released, so the member never names a
  // released interstitial.
  interstitial = admob_->CreateInterstitial(AdmobIntersID);
  // The old one is given back so that interstitials do not pile up over a long run; if it
  // is on screen, the network keeps it there until the player closes it.
  if (previous) admob_->ReleaseInterstitial(previous);
  admob_->LoadInterstitial(interstitial, admob_->BuildRequest());
}

void AdsManager::RequestRewardBasedVideo() {
  rewardBasedVideo->Load(admob_->BuildRequest(), myAdmobRewardedID);
}

// ---- banners

void AdsManager::ShowBanner(BannerId banner) {
  // The saved key is read on each call, so a purchase takes effect at the next show. It does not
  // take down a banner already on screen; HideBanner skips this check so that it can still be
  // hidden.
  if (!IsStarted() || AdsRemoved()) return;
  admob_->ShowBanner(banner);
}

void AdsManager::HideBanner(BannerId banner) {
  if (!IsStarted()) return;
  admob_->HideBanner(banner);
}

void AdsManager::DestroyBanner(BannerId& banner) {
  if (!IsStarted() || !banner) return;
  admob_->DestroyBanner(banner);
  // The argument is a reference to the bannerView member, so emptying it here makes a second
  // destroy of the same corner return early.
  banner = {};
}

void AdsManager::ShowBanner_TopLeft() {
  ShowBanner(bannerView1);
}
void AdsManager::ShowBanner_TopRight() {
  ShowBanner(bannerView2);
}
void AdsManager::ShowBanner_BottomLeft() {
  ShowBanner(bannerView3);
}
void AdsManager::ShowBanner_BottomRight() {
  ShowBanner(bannerView4);
}

void AdsManager::HideAdmobBanner_TopLeft() {
  HideBanner(bannerView1);
}
void AdsManager::HideAdmobBanner_TopRight() {
  HideBanner(bannerView2);
}
void AdsManager::HideAdmobBanner_BottomLeft() {
  HideBanner(bannerView3);
}
void AdsManager::HideAdmobBanner_BottomRight() {
  HideBanner(bannerView4);
}

void AdsManager::DestroydmobBanner_TopLeft() {
  DestroyBanner(bannerView1);
}
void AdsManager::DestroyAdmobBanner_TopRight() {
  DestroyBanner(bannerView2);
}
void AdsManager::DestroyAdmobBanner_BottomLeft() {
  DestroyBanner(bannerView3);
}
void AdsManager::DestroyAdmobBanner_BottomRight() {
  DestroyBanner(bannerView4);
}

// ---- full-screen ads

void AdsManager::ShowAdmobInterstitial() {
  if (!IsStarted() || AdsRemoved()) return;
  // Shown before RequestInterstitial swaps the handle; the other way round, the test would look at
  // the new ad, whose load has not even been asked for.
  if (admob_->IsInterstitialLoaded(interstitial)) admob_->ShowInterstitial(interstitial);
  // Not awaited: an interstitial that is not ready is skipped and the next one starts now.
  RequestInterstitial();
}

void AdsManager::ShowAdmobRewardVideo() {
  if (!IsStarted()) return;
  // Show comes before the new request because both act on the same video object.
  if (rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
  RequestRewardBasedVideo();
}

void AdsManager::ShowOrviaIntertital() {
  if (!IsStarted() || AdsRemoved()) return;
  auto content = orvia_->Content(placementId);
  // Content may be absent or of another kind; only ShowAd is played. The null callback means that
  // nobody hears the result.
  if (content && content->kind == PlacementContentKind::ShowAd) orvia_->Show(*content, nullptr);
}

void AdsManager::ShowOrviaRewardedVideo() {
  if (!IsStarted()) return;
  auto content = orvia_->Content("rewardedVideo");
  // Unlike the interstitial placement, the result is passed on to HandleShowResult, which logs it.
  if (content && content->kind == PlacementContentKind::ShowAd)
    orvia_->Show(*content, [this](ShowResult result) { HandleShowResult(result); });
}

void AdsManager::Show_Admob_Orvia() {
  if (!IsStarted()) return;
  // The next interstitial is requested on both paths. The early return keeps the second network
  // from showing an ad on top of the first one's.
  if (admob_->IsInterstitialLoaded(interstitial)) {
    admob_->ShowInterstitial(interstitial);
    RequestInterstitial();
    return;
  }
  RequestInterstitial();
  ShowOrviaIntertital();
}

void AdsManager::Show_Orvia_Admob() {
  if (!IsStarted()) return;
  auto content = orvia_->Content(placementId);
  if (content && content->kind == PlacementContentKind::ShowAd && orvia_->IsReady("video")) {
    orvia_->Show(*content, nullptr);
    return;
  }
  // Reached when the second network has nothing to play; this call also requests the next
  // interstitial, even if none was ready to show.
  ShowAdmobInterstitial();
}

void AdsManager::ShowRewarVideo_Orvia_Admob() {
  if (!IsStarted()) return;
  // The first network's video is neither shown nor requested again while the second network is
  // ready.
  if (orvia_->IsReady("rewardedVideo")) {
    ShowOrviaRewardedVideo();
    return;
  }
  if (rewardBasedVideo->IsLoaded()) rewardBasedVideo->Show();
  RequestRewardBasedVideo();
}

// ---- results and events: each writes one log line and nothing else

void AdsManager::HandleShowResult(ShowResult result) {
  // A video's result can arrive after Unbind has cleared log_; it is then dropped.
  if (!log_) return;
  switch (result) {
    case ShowResult::Failed:
      log_->Error("Video failed to show");
      break;
    case ShowResult::Skipped:
      log_->Warning("Video was skipped - Do NOT reward the player");
      break;
    case ShowResult::Finished:
      log_->Info("Video completed - Offer a reward to the player");
      break;
  }
}

void AdsManager::HandleRewardBasedVideoLoaded() {
  Info("HandleRewardBasedVideoLoaded event received");
}

void AdsManager::HandleRewardBasedVideoFailedToLoad(std::string_view message) {
  Info("HandleRewardBasedVideoFailedToLoad event received with message: " + std::string(message));
}

void AdsManager::HandleRewardBasedVideoOpened() {
  Info("HandleRewardBasedVideoOpened event received");
}

void AdsManager::HandleRewardBasedVideoStarted() {
  Info("HandleRewardBasedVideoStarted event received");
}

void AdsManager::HandleRewardBasedVideoRewarded(std::string_view type, double amount) {
  // Plain decimal form: the shortest digits that give the amount back, never an exponent.
  char digits[400];
  // A double has at most 309 digits before the point, and the shortest form of a tiny one also
  // stays below 400 characters. An amount of 10.0 gives "10" and 0.5 gives "0.5".
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, amount, std::chars_format::fixed);
  // The text ends at end, as to_chars writes no terminating zero.
  std::string text = ec == std::errc() ? std::string(digits, end) : std::to_string(amount);
  Info("HandleRewardBasedVideoRewarded event received for " + text + " " + std::string(type));
}

void AdsManager::HandleRewardBasedVideoClosed() {
  Info("HandleRewardBasedVideoClosed event received");
}

void AdsManager::HandleRewardBasedVideoLeftApplication() {
  Info("HandleRewardBasedVideoLeftApplication event received");
}

}  // namespace bp
