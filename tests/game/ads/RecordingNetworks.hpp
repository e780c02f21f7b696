// Clients that pass every call on to the offline test networks and write its name into one
// shared journal, so a test can check which calls the ad service made and in what order.
#pragma once

#include <string>
#include <vector>

#include "engine/ads/TestFirstNetwork.hpp"
#include "engine/ads/TestSecondNetwork.hpp"

namespace bp::testing {

using Journal = std::vector<std::string>;

// Sizes enter the journal as width, an x and height, so 300 by 250 reads "300x250".
inline std::string SizeText(AdSize s) {
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Holds both the inner ad and the journal by reference, so they must outlive this object. IsLoaded
// leaves no entry, so a test can expect the same journal however often the service asks.
class RecordingVideo final : public RewardedVideoAd {
 public:
  RecordingVideo(RewardedVideoAd& inner, Journal& journal) : inner_(inner), journal_(journal) {}
  void Load(const AdRequest& r, std::string_view unitId) override {
    journal_.push_back("video.Load " + std::string(unitId));
    inner_.Load(r, unitId);
  }
  bool IsLoaded() const override { return inner_.IsLoaded(); }
  void Show() override {
    journal_.push_back("video.Show");
    inner_.Show();
  }
  // The handlers are moved into the inner ad and none is kept here, so an event that fires later
  // adds no entry of its own.
  void SetEvents(RewardedVideoEvents e) override {
    journal_.push_back("video.SetEvents");
    inner_.SetEvents(std::move(e));
  }

 private:
  RewardedVideoAd& inner_;
  Journal& journal_;
};

// Journals the calls that build, load, show, hide or release ads. Update, the on-screen state,
// input and IsInterstitialLoaded pass through silently, so running more frames does not change the
// list a test compares.
class RecordingFirst final : public FirstNetworkClient {
 public:
  // The video wrapper takes the inner network's ad once, directly from it, so constructing this
  // client writes nothing to the journal.
  RecordingFirst(TestFirstNetwork& inner, Journal& journal)
      : inner_(inner), journal_(journal), video_(inner.RewardedVideo(), journal) {}

  void Update(double s) override { inner_.Update(s); }
  AdsOnScreen OnScreen() const override { return inner_.OnScreen(); }
  bool PressClose() override { return inner_.PressClose(); }
  bool TakesInput() const override { return inner_.TakesInput(); }

  void Initialize(std::string_view appId) override {
    Note("first.Initialize " + std::string(appId));
    inner_.Initialize(appId);
  }
  AdRequest BuildRequest() override {
    Note("first.BuildRequest");
    return inner_.BuildRequest();
  }
  // The inner call runs first because the entry needs the id it returns. Later entries give only
  // that number, such as "first.ShowBanner #2", so this entry is what ties the number to a unit
  // id, size and corner.
  BannerId CreateBanner(std::string_view unitId, AdSize size, AdCorner corner) override {
    BannerId id = inner_.CreateBanner(unitId, size, corner);
    Note("first.CreateBanner " + std::string(unitId) + " " + SizeText(size) + " " +
         AdCornerName(corner) + " #" + std::to_string(id.value));
    return id;
  }
  void LoadBanner(BannerId b, const AdRequest& r) override {
    Note("first.LoadBanner #" + std::to_string(b.value));
    inner_.LoadBanner(b, r);
  }
  void ShowBanner(BannerId b) override {
    Note("first.ShowBanner #" + std::to_string(b.value));
    inner_.ShowBanner(b);
  }
  void HideBanner(BannerId b) override {
    Note("first.HideBanner #" + std::to_string(b.value));
    inner_.HideBanner(b);
  }
  void DestroyBanner(BannerId b) override {
    Note("first.DestroyBanner #" + std::to_string(b.value));
    inner_.DestroyBanner(b);
  }
  // As with banners, the id has to exist before the entry can be written.
  InterstitialId CreateInterstitial(std::string_view unitId) override {
    InterstitialId id = inner_.CreateInterstitial(unitId);
    Note("first.CreateInterstitial " + std::string(unitId) + " #" + std::to_string(id.value));
    return id;
  }
  void LoadInterstitial(InterstitialId i, const AdRequest& r) override {
    Note("first.LoadInterstitial #" + std::to_string(i.value));
    inner_.LoadInterstitial(i, r);
  }
  bool IsInterstitialLoaded(InterstitialId i) const override {
    return inner_.IsInterstitialLoaded(i);
  }
  void ShowInterstitial(InterstitialId i) override {
    Note("first.ShowInterstitial #" + std::to_string(i.value));
    inner_.ShowInterstitial(i);
  }
  void ReleaseInterstitial(InterstitialId i) override {
    Note("first.ReleaseInterstitial #" + std::to_string(i.value));
    inner_.ReleaseInterstitial(i);
  }
  // Hands out the recording wrapper, not the inner ad, so calls made on it land in the same
  // journal. Asking for it is an entry too: a load reads "first.RewardedVideo", then "video.Load"
  // with the unit id.
  RewardedVideoAd& RewardedVideo() override {
    Note("first.RewardedVideo");
    return video_;
  }

 private:
  void Note(std::string s) { journal_.push_back(std::move(s)); }
  // Not owned, like the journal: the test keeps both alive for as long as this client is in use.
  TestFirstNetwork& inner_;
  Journal& journal_;
  RecordingVideo video_;
};

// Unlike the first client, this one also journals its state queries, so a test sees whether the
// service asked before it acted.
class RecordingSecond final : public SecondNetworkClient {
 public:
  RecordingSecond(TestSecondNetwork& inner, Journal& journal) : inner_(inner), journal_(journal) {}

  void Update(double s) override { inner_.Update(s); }
  AdsOnScreen OnScreen() const override { return inner_.OnScreen(); }
  bool PressClose() override { return inner_.PressClose(); }
  bool TakesInput() const override { return inner_.TakesInput(); }

  // A const method can still append, because the journal is a reference and constness does not
  // reach what it refers to.
  bool IsSupported() const override {
    journal_.push_back("second.IsSupported");
    return inner_.IsSupported();
  }
  bool IsInitialized() const override {
    journal_.push_back("second.IsInitialized");
    return inner_.IsInitialized();
  }
  // The mode is part of the entry: "test-game" started in test mode gives "second.Initialize
  // test-game test".
  void Initialize(std::string_view gameId, bool testMode) override {
    journal_.push_back("second.Initialize " + std::string(gameId) + (testMode ? " test" : " live"));
    inner_.Initialize(gameId, testMode);
  }
  bool IsReady(std::string_view p) const override {
    journal_.push_back("second.IsReady " + std::string(p));
    return inner_.IsReady(p);
  }
  std::optional<PlacementContent> Content(std::string_view p) const override {
    journal_.push_back("second.Content " + std::string(p));
    return inner_.Content(p);
  }
  // The handler is tested for the entry before it is moved on; after the move its state would no
  // longer be reliable.
  void Show(const PlacementContent& c, ShowFinishHandler onFinish) override {
    journal_.push_back("second.Show " + c.placementId + (onFinish ? " with handler" : ""));
    inner_.Show(c, std::move(onFinish));
  }

 private:
  TestSecondNetwork& inner_;
  Journal& journal_;
};

}  // namespace bp::testing
