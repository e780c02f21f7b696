// An offline stand-in for the second ad network (test ads, or with a card source the house
// network's cards). Whether the device is supported, and for
// each placement whether it is ready and what content it has, are settings; nothing loads.
// While the network is not started no placement is ready and none has content.
//
// Shown content covers the game; its close control appears after closeDelaySeconds. Closing
// it after videoSeconds reports Finished, earlier Skipped; content that cannot be shown
// (network not started, placement not ready, not ShowAd, another ad up) reports Failed.
// Results are delivered from Update, as a real network's callbacks would be.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "engine/ads/SecondNetworkClient.hpp"

namespace bp {

class Log;

struct TestPlacementSettings {
  bool ready = true;
  std::optional<PlacementContentKind> content = PlacementContentKind::ShowAd;  // none: no content
};

struct TestSecondNetworkSettings {
  bool supported = true;
  double closeDelaySeconds = 3;  // until the close control appears
  double videoSeconds = 5;       // watched this long, a video counts as finished
  // Placements the network knows; any other id is never ready and has no content.
  std::map<std::string, TestPlacementSettings, std::less<>> placements{{"video", {}},
                                                                       {"rewardedVideo", {}}};
  AdCardSource cards;                // the house network's cards; empty: test ads
  std::string logName = "test ads";  // the start of every log line
};

// The house network's second network: the game's cards, closable after a second.
TestSecondNetworkSettings HouseSecondNetworkSettings(AdCardSource cards);

class TestSecondNetwork final : public SecondNetworkClient {
 public:
  explicit TestSecondNetwork(Log* log, TestSecondNetworkSettings settings = {});

  TestSecondNetworkSettings& Settings() { return settings_; }
  TestPlacementSettings& Placement(const std::string& id) { return settings_.placements[id]; }
  const std::string& GameId() const { return gameId_; }
  bool TestMode() const { return testMode_; }
  int ShowsOf(std::string_view placementId) const;  // contents of that placement put on screen

  // AdNetworkClient
  void Update(double unscaledDeltaSeconds) override;
  AdsOnScreen OnScreen() const override;
  bool PressClose() override;
  bool TakesInput() const override { return screen_.has_value(); }

  // SecondNetworkClient
  bool IsSupported() const override { return settings_.supported; }
  bool IsInitialized() const override { return initialized_; }
  void Initialize(std::string_view gameId, bool testMode) override;
  bool IsReady(std::string_view placementId) const override;
  std::optional<PlacementContent> Content(std::string_view placementId) const override;
  void Show(const PlacementContent& content, ShowFinishHandler onFinish) override;

 private:
  struct Result {
    ShowFinishHandler handler;
    ShowResult result;
  };
  const TestPlacementSettings* Find(std::string_view placementId) const;
  void Say(const std::string& line) const;

  Log* log_;
  TestSecondNetworkSettings settings_;
  bool initialized_ = false;
  std::string gameId_;
  bool testMode_ = false;
  std::optional<FullScreenAdOnScreen> screen_;
  ShowFinishHandler onScreenHandler_;
  std::deque<Result> results_;
  std::map<std::string, int, std::less<>> shows_;
};

}  // namespace bp
