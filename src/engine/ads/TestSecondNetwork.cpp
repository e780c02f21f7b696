/*
 * Shows one placement at a time, with readiness and content read from the settings. Show either
 * fills screen_ and keeps the finish handler, or queues a Failed result; PressClose later queues
 * Finished or Skipped for the kept handler. Update ages the content on screen and then calls the
 * queued handlers, so no result arrives inside Show or PressClose.
 */
#include "engine/ads/TestSecondNetwork.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"

namespace bp {

// Frame durations summed up fall a hair short of whole seconds.
constexpr double kTimeSlack = 1e-6;

TestSecondNetwork::TestSecondNetwork(Log* log, TestSecondNetworkSettings settings)
    : log_(log), settings_(std::move(settings)) {}

TestSecondNetworkSettings HouseSecondNetworkSettings(AdCardSource cards) {
  TestSecondNetworkSettings s;
  s.closeDelaySeconds = 1;
  s.cards = std::move(cards);
  s.logName = "house ads";
  return s;
}

void TestSecondNetwork::Say(const std::string& line) const {
  if (log_) log_->Info(settings_.logName + ": " + line);
}

// Uses find, not the index operator, so asking about an unknown id does not add it as a ready
// placement.
const TestPlacementSettings* TestSecondNetwork::Find(std::string_view placementId) const {
  auto it = settings_.placements.find(placementId);
  return it == settings_.placements.end() ? nullptr : &it->second;
}

int TestSecondNetwork::ShowsOf(std::string_view placementId) const {
  auto it = shows_.find(placementId);
  return it == shows_.end() ? 0 : it->second;
}

void TestSecondNetwork::Initialize(std::string_view gameId, bool testMode) {
  // On an unsupported device the network stays uninitialized, so no placement becomes ready.
  if (!settings_.supported) return;
  initialized_ = true;
  gameId_ = std::string(gameId);
  testMode_ = testMode;
  Say("second network initialized with game id " + gameId_);
}

bool TestSecondNetwork::IsReady(std::string_view placementId) const {
  const TestPlacementSettings* p = Find(placementId);
  return initialized_ && p && p->ready;
}

std::optional<PlacementContent> TestSecondNetwork::Content(std::string_view placementId) const {
  const TestPlacementSettings* p = Find(placementId);
  // Readiness is not checked here: a placement can have content and still fail in Show.
  if (!initialized_ || !p || !p->content) return std::nullopt;
  return PlacementContent{std::string(placementId), *p->content};
}

void TestSecondNetwork::Show(const PlacementContent& content, ShowFinishHandler onFinish) {
  bool showable =
      content.kind == PlacementContentKind::ShowAd && IsReady(content.placementId) && !screen_;
  if (!showable) {
    // Queued only with a handler, so Update can call each result's handler without testing it.
    if (onFinish) results_.push_back({std::move(onFinish), ShowResult::Failed});
    return;
  }
  screen_ = FullScreenAdOnScreen{FullScreenAdOnScreen::Kind::Placement, content.placementId, 0,
                                 settings_.videoSeconds, settings_.closeDelaySeconds <= 0,
                                 settings_.cards ? settings_.cards(true) : std::nullopt};
  // Held until PressClose, when the result is known.
  onScreenHandler_ = std::move(onFinish);
  ++shows_[content.placementId];
  Say("placement " + content.placementId + " shown");
}

void TestSecondNetwork::Update(double unscaledDeltaSeconds) {
  double dt = std::isfinite(unscaledDeltaSeconds) ? std::max(0.0, unscaledDeltaSeconds) : 0.0;
  if (screen_) {
    screen_->secondsShown += dt;
    screen_->secondsLeft = settings_.videoSeconds - screen_->secondsShown;
    if (screen_->secondsLeft <= kTimeSlack) screen_->secondsLeft = 0;
    if (screen_->secondsShown + kTimeSlack >= settings_.closeDelaySeconds) screen_->closable = true;
  }
  // A handler may show again; take each result off the queue first.
  while (!results_.empty()) {
    Result r = std::move(results_.front());
    results_.pop_front();
    r.handler(r.result);
  }
}

AdsOnScreen TestSecondNetwork::OnScreen() const {
  AdsOnScreen out;
  out.fullScreen = screen_;
  // Only successful shows are counted in shows_, so failed ones do not add to the total.
  for (auto& [id, n] : shows_) out.videosShown += n;
  return out;
}

bool TestSecondNetwork::PressClose() {
  if (!screen_ || !screen_->closable) return false;
  // With videoSeconds at 5 and a close delay of 3, closing at 4 s gives Skipped and at 5 s
  // Finished. Must run before the reset, which discards secondsShown.
  ShowResult result = screen_->secondsShown + kTimeSlack >= settings_.videoSeconds
                          ? ShowResult::Finished
                          : ShowResult::Skipped;
  Say("placement " + screen_->label +
      (result == ShowResult::Finished ? " closed after the end" : " closed early"));
  screen_.reset();
  if (onScreenHandler_) results_.push_back({std::move(onScreenHandler_), result});
  // A moved-from std::function has an unspecified state, so it is emptied explicitly.
  onScreenHandler_ = nullptr;
  return true;
}

}  // namespace bp
