// The first ad network: banners in the screen corners, interstitials and one rewarded video.
//
//   Initialize            start the network with the application id; once, before any request
//   BuildRequest          a plain ad request (no targeting, test devices or extras)
//   Banners               CreateBanner, LoadBanner, ShowBanner, HideBanner, DestroyBanner
//   Interstitials         CreateInterstitial, LoadInterstitial, IsInterstitialLoaded,
//                         ShowInterstitial, ReleaseInterstitial
//   Rewarded video        RewardedVideo: the network's single rewarded-video object
//
// Banners and interstitials are reached through ids; an id whose ad was destroyed or
// released is stale and every call with it does nothing. Network callbacks arrive on the
// game thread from Update (see AdNetworkClient).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/ads/AdNetworkClient.hpp"

namespace bp {

// A plain request; it carries nothing yet, but every load takes one, as networks expect.
struct AdRequest {};

struct BannerId {
  uint64_t value = 0;  // 0: no banner
  explicit operator bool() const { return value != 0; }
  bool operator==(const BannerId&) const = default;
};

struct InterstitialId {
  uint64_t value = 0;  // 0: no interstitial
  explicit operator bool() const { return value != 0; }
  bool operator==(const InterstitialId&) const = default;
};

// One handler per rewarded-video event; an empty handler ignores its event.
struct RewardedVideoEvents {
  std::function<void()> loaded;
  std::function<void(std::string_view message)> failedToLoad;
  std::function<void()> opening;  // the video is about to cover the screen
  std::function<void()> started;  // playback began
  std::function<void(std::string_view type, double amount)> rewarded;  // watched to the end
  std::function<void()> closed;
  std::function<void()> leftApplication;  // the player followed the ad out of the game
};

// The network's single rewarded-video object: one video loading or ready at a time.
class RewardedVideoAd {
 public:
  virtual ~RewardedVideoAd() = default;
  virtual void Load(const AdRequest& request, std::string_view unitId) = 0;  // starts fetching
  virtual bool IsLoaded() const = 0;  // a video is ready to be shown
  virtual void Show() = 0;            // presents the ready video; nothing if none
  virtual void SetEvents(RewardedVideoEvents events) = 0;  // replaces every handler
};

class FirstNetworkClient : public AdNetworkClient {
 public:
  virtual void Initialize(std::string_view appId) = 0;
  virtual AdRequest BuildRequest() = 0;

  virtual BannerId CreateBanner(std::string_view unitId, AdSize size, AdCorner corner) = 0;
  virtual void LoadBanner(BannerId banner, const AdRequest& request) = 0;  // fetches its ad
  virtual void ShowBanner(BannerId banner) = 0;  // visible again without reloading
  virtual void HideBanner(BannerId banner) = 0;
  virtual void DestroyBanner(BannerId banner) = 0;  // releases it; the id turns stale

  virtual InterstitialId CreateInterstitial(std::string_view unitId) = 0;  // new, not loaded
  virtual void LoadInterstitial(InterstitialId interstitial, const AdRequest& request) = 0;
  virtual bool IsInterstitialLoaded(InterstitialId interstitial) const = 0;
  virtual void ShowInterstitial(InterstitialId interstitial) = 0;  // covers the game
  // Gives the interstitial back; one on screen stays there until the player closes it.
  virtual void ReleaseInterstitial(InterstitialId interstitial) = 0;

  virtual RewardedVideoAd& RewardedVideo() = 0;
};

}  // namespace bp
