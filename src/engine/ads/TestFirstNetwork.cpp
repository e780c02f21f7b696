/*
 * Simulates the network with timers that advance in Update. A load call draws its outcome at once
 * and starts a countdown; Update runs the countdowns, ages the ad held in screen_, queues
 * rewarded-video events and then calls their handlers. Interstitials and the rewarded video share
 * the one screen_ slot, so while either is up the other cannot be shown, until PressClose empties
 * it. Show and close calls only queue events, so handlers run from Update and not inside the call
 * that caused them.
 */
#include "engine/ads/TestFirstNetwork.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"
#include "engine/Random.hpp"

namespace bp {

// Frame durations summed up fall a hair short of whole seconds; a timer that is this close
// counts as run out.
constexpr double kTimeSlack = 1e-6;

// The network's single rewarded-video object; its load runs on the network's timers.
class TestFirstNetwork::Video final : public RewardedVideoAd {
 public:
  explicit Video(TestFirstNetwork& network) : network_(network) {}

  void Load(const AdRequest&, std::string_view unitId) override {
    // One video at a time: a load while one is loading or ready is ignored.
    if (load.state == LoadState::Loading || load.state == LoadState::Loaded) return;
    // Kept until Show, which uses it as the label on screen.
    this->unitId = std::string(unitId);
    network_.StartLoad(load);
  }
  bool IsLoaded() const override { return load.state == LoadState::Loaded; }
  void Show() override {
    // With another full-screen ad up the video stays Loaded, so a later Show can still present it.
    if (!IsLoaded() || network_.screen_) return;
    // Used lets Load fetch the next video even while this one is still on screen.
    load.state = LoadState::Used;
    network_.screen_ = FullScreenAdOnScreen{FullScreenAdOnScreen::Kind::RewardedVideo, unitId, 0,
                                            network_.settings_.videoSeconds,
                                            network_.settings_.closeDelaySeconds <= 0,
                                            network_.Card(true)};
    // Cleared for each showing; left set, the next video would play without reporting its reward.
    network_.rewardGiven_ = false;
    ++network_.videosShown_;
    network_.Say("rewarded video " + unitId + " shown");
    network_.events_.push_back({EventKind::Opening, {}});
    network_.events_.push_back({EventKind::Started, {}});
  }
  // Events already queued go to the new handlers, because Deliver looks the handlers up at
  // delivery.
  void SetEvents(RewardedVideoEvents e) override { events = std::move(e); }

  Fetch load;
  std::string unitId;
  RewardedVideoEvents events;

 private:
  TestFirstNetwork& network_;
};

// Video's constructor only binds the reference and reads nothing through it, as members declared
// after video_ do not exist yet at that point.
TestFirstNetwork::TestFirstNetwork(Random& random, Log* log, TestFirstNetworkSettings settings)
    : random_(random),
      log_(log),
      settings_(std::move(settings)),
      video_(std::make_unique<Video>(*this)) {}

// Defined here because unique_ptr needs the complete Video type to delete it.
TestFirstNetwork::~TestFirstNetwork() = default;

// Fields not set here keep their defaults, such as the five-second video and its reward.
TestFirstNetworkSettings HouseFirstNetworkSettings(AdCardSource cards) {
  TestFirstNetworkSettings s;
  s.loadSeconds = 0.5;
  s.closeDelaySeconds = 1;
  s.interstitialCapSeconds = 60;
  s.cards = std::move(cards);
  s.logName = "house ads";
  return s;
}

void TestFirstNetwork::Say(const std::string& line) const {
  if (log_) log_->Info(settings_.logName + ": " + line);
}

std::optional<AdCard> TestFirstNetwork::Card(bool fullScreen) const {
  return settings_.cards ? settings_.cards(fullScreen) : std::nullopt;
}

// Restarts the timer whatever state the load is in; callers that must not disturb a running or
// finished load check the state first.
void TestFirstNetwork::StartLoad(Fetch& load) {
  // The fill is decided now, so the draws follow the order of load calls, not frame timing.
  load.fills = double(random_.Value()) * 100.0 < settings_.fillPercent;
  // A negative setting counts as zero, which ends the load at the next Update.
  load.secondsLeft = std::max(0.0, settings_.loadSeconds);
  load.state = LoadState::Loading;
}

// Returns true once per load, because the state leaves Loading in that same call. With loadSeconds
// 0.5 and frames of 0.2 s, 0.3 and 0.1 remain after two calls and the third ends the load.
bool TestFirstNetwork::Advance(Fetch& load, double seconds) {
  if (load.state != LoadState::Loading) return false;
  load.secondsLeft -= seconds;
  // A load always ends at an Update, never inside the call that started it.
  if (load.secondsLeft > kTimeSlack) return false;
  load.state = load.fills ? LoadState::Loaded : LoadState::NoFill;
  return true;
}

void TestFirstNetwork::Update(double unscaledDeltaSeconds) {
  // A negative or non-finite frame counts as zero: timers stand still, but queued events still go
  // out. An infinite one would otherwise stay in seconds_ for good.
  double dt = std::isfinite(unscaledDeltaSeconds) ? std::max(0.0, unscaledDeltaSeconds) : 0.0;
  seconds_ += dt;

  for (auto& [id, banner] : banners_) {
    // Advance stands first so that hidden banners load too; one that finishes while hidden gets
    // its card from ShowBanner.
    if (Advance(banner.load, dt) && banner.load.state == LoadState::Loaded && banner.shown) {
      banner.card = Card(false);
      Say(std::string("banner ") + AdCornerName(banner.corner) + " loaded and shown");
    }
  }
  for (auto& [id, interstitial] : interstitials_) Advance(interstitial.load, dt);
  // Only the rewarded video reports its load by event; interstitials are polled with
  // IsInterstitialLoaded.
  if (Advance(video_->load, dt)) {
    if (video_->load.state == LoadState::Loaded)
      events_.push_back({EventKind::Loaded, {}});
    else
      events_.push_back({EventKind::FailedToLoad, settings_.noFillMessage});
  }

  if (screen_) {
    screen_->secondsShown += dt;
    if (screen_->secondsShown + kTimeSlack >= settings_.closeDelaySeconds) screen_->closable = true;
    if (screen_->kind == FullScreenAdOnScreen::Kind::RewardedVideo) {
      // Derived from the time shown, not counted down: a 5 s video shown for 4.9 s has 0.1 left,
      // and at 5.2 s the -0.2 is set to 0.
      screen_->secondsLeft = settings_.videoSeconds - screen_->secondsShown;
      if (screen_->secondsLeft <= kTimeSlack) screen_->secondsLeft = 0;
      // The time left stays at 0 until the player closes the video, so the flag keeps later frames
      // from rewarding again.
      if (screen_->secondsLeft == 0 && !rewardGiven_) {
        rewardGiven_ = true;
        // The end of the video allows closing even when closeDelaySeconds is longer than the
        // video.
        screen_->closable = true;
        events_.push_back({EventKind::Rewarded, settings_.rewardType, settings_.rewardAmount});
      }
    }
  }

  // Handlers may call back into the network; take each event off the queue first.
  while (!events_.empty()) {
    // The loop also picks up events that handlers add: a Show called from the loaded handler
    // delivers Opening and Started in this same Update.
    Event event = std::move(events_.front());
    events_.pop_front();
    Deliver(event);
  }
}

void TestFirstNetwork::Deliver(const Event& event) {
  const RewardedVideoEvents& e = video_->events;
  switch (event.kind) {
    case EventKind::Loaded:
      if (e.loaded) e.loaded();
      break;
    case EventKind::FailedToLoad:
      if (e.failedToLoad) e.failedToLoad(event.text);
      break;
    case EventKind::Opening:
      if (e.opening) e.opening();
      break;
    case EventKind::Started:
      if (e.started) e.started();
      break;
    case EventKind::Rewarded:
      if (e.rewarded) e.rewarded(event.text, event.amount);
      break;
    case EventKind::Closed:
      if (e.closed) e.closed();
      break;
    case EventKind::LeftApplication:
      if (e.leftApplication) e.leftApplication();
      break;
  }
}

// Returns a copy that lists hidden and unloaded banners too, with flags to tell them apart, in
// order of creation.
AdsOnScreen TestFirstNetwork::OnScreen() const {
  AdsOnScreen out;
  for (auto& [id, b] : banners_)
    out.banners.push_back(
        {b.corner, b.size, b.unitId, b.load.state == LoadState::Loaded, b.shown, b.card});
  out.fullScreen = screen_;
  out.interstitialsShown = interstitialsShown_;
  out.videosShown = videosShown_;
  return out;
}

bool TestFirstNetwork::PressClose() {
  if (!screen_ || !screen_->closable) return false;
  // Read before the reset, since the kind still decides about the Closed event. With a 3 s delay
  // and a 5 s video, closing at 4 s brings Closed without Rewarded.
  bool video = screen_->kind == FullScreenAdOnScreen::Kind::RewardedVideo;
  Say((video ? "rewarded video " : "interstitial ") + screen_->label + " closed");
  screen_.reset();
  if (video) events_.push_back({EventKind::Closed, {}});
  return true;
}

// The ad stays on screen and still has to be closed; for an interstitial the click is only logged.
bool TestFirstNetwork::ClickFullScreenAd() {
  if (!screen_) return false;
  Say("player followed the ad " + screen_->label);
  if (screen_->kind == FullScreenAdOnScreen::Kind::RewardedVideo)
    events_.push_back({EventKind::LeftApplication, {}});
  return true;
}

// Banners without a card are passed over; they get one when their ad arrives or they are shown.
void TestFirstNetwork::RefreshCards() {
  for (auto& [id, banner] : banners_)
    if (banner.card) banner.card = Card(false);
}

void TestFirstNetwork::Initialize(std::string_view appId) {
  initialized_ = true;
  appId_ = std::string(appId);
  Say("initialized with application id " + appId_);
}

BannerId TestFirstNetwork::CreateBanner(std::string_view unitId, AdSize size, AdCorner corner) {
  // Banners and interstitials draw from one counter that starts at 1, so 0 stays free for "none"
  // and a stale id does not match a newer ad.
  uint64_t id = nextId_++;
  banners_[id] = Banner{std::string(unitId), size, corner, {}, true};
  return BannerId{id};
}

// A banner may be loaded again, which restarts its timer; until that load ends it counts as not
// loaded, though its card is not cleared.
void TestFirstNetwork::LoadBanner(BannerId banner, const AdRequest&) {
  auto it = banners_.find(banner.value);
  if (it != banners_.end()) StartLoad(it->second.load);
}

void TestFirstNetwork::ShowBanner(BannerId banner) {
  auto it = banners_.find(banner.value);
  if (it == banners_.end()) return;
  // Each screen that shows a banner gets a card chosen for that moment.
  if (!it->second.shown || !it->second.card) it->second.card = Card(false);
  it->second.shown = true;
  Say(std::string("banner ") + AdCornerName(it->second.corner) + " shown");
}

// The load goes on while the banner is hidden, so showing it again needs no new request.
void TestFirstNetwork::HideBanner(BannerId banner) {
  auto it = banners_.find(banner.value);
  if (it == banners_.end()) return;
  it->second.shown = false;
  Say(std::string("banner ") + AdCornerName(it->second.corner) + " hidden");
}

void TestFirstNetwork::DestroyBanner(BannerId banner) {
  auto it = banners_.find(banner.value);
  if (it == banners_.end()) return;
  // Logged first, because erasing invalidates the iterator.
  Say(std::string("banner ") + AdCornerName(it->second.corner) + " destroyed");
  banners_.erase(it);
}

InterstitialId TestFirstNetwork::CreateInterstitial(std::string_view unitId) {
  uint64_t id = nextId_++;
  interstitials_[id] = Interstitial{std::string(unitId), {}};
  return InterstitialId{id};
}

void TestFirstNetwork::LoadInterstitial(InterstitialId interstitial, const AdRequest&) {
  auto it = interstitials_.find(interstitial.value);
  // An interstitial is loaded once; it cannot be loaded again after it was shown.
  if (it == interstitials_.end() || it->second.load.state != LoadState::NotLoaded) return;
  // Only NotLoaded gets here, so after no fill a new interstitial has to be created as well.
  StartLoad(it->second.load);
}

bool TestFirstNetwork::IsInterstitialLoaded(InterstitialId interstitial) const {
  auto it = interstitials_.find(interstitial.value);
  return it != interstitials_.end() && it->second.load.state == LoadState::Loaded;
}

void TestFirstNetwork::ShowInterstitial(InterstitialId interstitial) {
  auto it = interstitials_.find(interstitial.value);
  if (it == interstitials_.end() || it->second.load.state != LoadState::Loaded || screen_) return;
  // The first interstitial is exempt, as no time is stored yet. With a cap of 60 and the last one
  // shown at 100 s, a call at 159 s is held back and one at 160 s goes through.
  if (settings_.interstitialCapSeconds > 0 && lastInterstitialAt_ &&
      seconds_ - *lastInterstitialAt_ + kTimeSlack < settings_.interstitialCapSeconds) {
    Say("interstitial " + it->second.unitId + " held back by the frequency cap");
    return;
  }
  // Set only after the cap check, so a held-back interstitial stays Loaded for a later try.
  it->second.load.state = LoadState::Used;
  lastInterstitialAt_ = seconds_;
  screen_ = FullScreenAdOnScreen{FullScreenAdOnScreen::Kind::Interstitial, it->second.unitId, 0, 0,
                                 settings_.closeDelaySeconds <= 0, Card(true)};
  ++interstitialsShown_;
  Say("interstitial " + it->second.unitId + " shown");
}

// The ad on screen has its own copy of label and card in screen_, so it outlives the erased entry.
// The cap's time stays too.
void TestFirstNetwork::ReleaseInterstitial(InterstitialId interstitial) {
  interstitials_.erase(interstitial.value);
}

RewardedVideoAd& TestFirstNetwork::RewardedVideo() {
  return *video_;
}

}  // namespace bp
