// An offline stand-in for the first ad network, in two inventories: test ads (unit ids on
// placeholder art, for tests) or, given a card source, the house network's own cards. Every load takes Settings().loadSeconds of
// real time and brings an ad with a chance of Settings().fillPercent, decided by the host's
// seeded random number at the load call, so headless runs repeat exactly. Nothing leaves
// the machine; shows, hides and closes are log lines as well as on-screen state.
//
// A full-screen ad (interstitial or rewarded video) gets its close control after
// closeDelaySeconds; a rewarded video reports its reward once it has played videoSeconds.
// Rewarded-video events are queued and delivered from Update, as a real network's callbacks
// would be marshalled onto the game thread.
//
// The frequency cap (interstitialCapSeconds) is the network's, as real networks have it: an
// interstitial shown less than that long after the last one stays off screen, loaded.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads/FirstNetworkClient.hpp"

namespace bp {

class Log;
class Random;

struct TestFirstNetworkSettings {
  double loadSeconds = 1;        // from a load call until the ad is there (or is not)
  double fillPercent = 100;      // chance in percent that a load brings an ad
  double closeDelaySeconds = 3;  // until a full-screen ad's close control appears
  double videoSeconds = 5;       // length of a rewarded video
  std::string rewardType = "coins";
  double rewardAmount = 10;
  std::string noFillMessage = "No fill";
  double interstitialCapSeconds = 0;  // at most one interstitial per this many seconds; 0 none
  AdCardSource cards;                 // the house network's cards; empty: test ads
  std::string logName = "test ads";   // the start of every log line
};

// The house network's first network: the game's cards, closable after a second, at most one
// interstitial a minute.
TestFirstNetworkSettings HouseFirstNetworkSettings(AdCardSource cards);

class TestFirstNetwork final : public FirstNetworkClient {
 public:
  // log may be null (no lines); random must outlive the network.
  TestFirstNetwork(Random& random, Log* log, TestFirstNetworkSettings settings = {});
  ~TestFirstNetwork() override;

  TestFirstNetworkSettings& Settings() { return settings_; }  // changes apply to later loads
  bool IsInitialized() const { return initialized_; }
  const std::string& AppId() const { return appId_; }
  bool ClickFullScreenAd();  // the player follows the ad out of the game; true if one was up
  void RefreshCards();       // a new screen: banners on it take cards chosen for it

  // AdNetworkClient
  void Update(double unscaledDeltaSeconds) override;
  AdsOnScreen OnScreen() const override;
  bool PressClose() override;
  bool TakesInput() const override { return screen_.has_value(); }

  // FirstNetworkClient
  void Initialize(std::string_view appId) override;
  AdRequest BuildRequest() override { return {}; }
  BannerId CreateBanner(std::string_view unitId, AdSize size, AdCorner corner) override;
  void LoadBanner(BannerId banner, const AdRequest& request) override;
  void ShowBanner(BannerId banner) override;
  void HideBanner(BannerId banner) override;
  void DestroyBanner(BannerId banner) override;
  InterstitialId CreateInterstitial(std::string_view unitId) override;
  void LoadInterstitial(InterstitialId interstitial, const AdRequest& request) override;
  bool IsInterstitialLoaded(InterstitialId interstitial) const override;
  void ShowInterstitial(InterstitialId interstitial) override;
  void ReleaseInterstitial(InterstitialId interstitial) override;
  RewardedVideoAd& RewardedVideo() override;

  // How many interstitials and rewarded videos exist now (released ones are gone).
  int LiveInterstitials() const { return int(interstitials_.size()); }

 private:
  enum class LoadState { NotLoaded, Loading, Loaded, NoFill, Used };
  struct Fetch {
    LoadState state = LoadState::NotLoaded;
    double secondsLeft = 0;
    bool fills = false;
  };
  struct Banner {
    std::string unitId;
    AdSize size;
    AdCorner corner;
    Fetch load;
    bool shown = true;  // a banner appears as soon as its ad arrives, until hidden
    std::optional<AdCard> card;
  };
  struct Interstitial {
    std::string unitId;
    Fetch load;
  };
  enum class EventKind {
    Loaded,
    FailedToLoad,
    Opening,
    Started,
    Rewarded,
    Closed,
    LeftApplication
  };
  struct Event {
    EventKind kind;
    std::string text;
    double amount = 0;
  };
  class Video;

  void StartLoad(Fetch& load);
  bool Advance(Fetch& load, double seconds);  // true when the load just ended
  void Say(const std::string& line) const;
  std::optional<AdCard> Card(bool fullScreen) const;
  void Deliver(const Event& event);

  Random& random_;
  Log* log_;
  TestFirstNetworkSettings settings_;
  bool initialized_ = false;
  std::string appId_;
  uint64_t nextId_ = 1;
  std::map<uint64_t, Banner> banners_;
  std::map<uint64_t, Interstitial> interstitials_;
  std::unique_ptr<Video> video_;
  std::deque<Event> events_;
  std::optional<FullScreenAdOnScreen> screen_;
  bool rewardGiven_ = false;  // the video on screen has reported its reward
  int interstitialsShown_ = 0;
  int videosShown_ = 0;
  double seconds_ = 0;                           // real time the network has run
  std::optional<double> lastInterstitialAt_;     // for the frequency cap
};

}  // namespace bp
