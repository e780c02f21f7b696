// What every ad network client offers the host, whatever network it speaks to:
//   - Update: advance its timers and deliver its callbacks on the game thread
//   - OnScreen: what it has on screen now, for the front end to draw and scenarios to check
//   - PressClose: the player pressed the close control of its full-screen ad
//   - TakesInput: a full-screen ad covers the game until it is closed
// The ad service never calls these; it sees only FirstNetworkClient / SecondNetworkClient.
//
// The rest of src/engine/ads/: FirstNetworkClient and SecondNetworkClient (what the ad service
// asks of each network), TestFirstNetwork and TestSecondNetwork (the offline networks that
// answer them, for the game, its tests and its tools).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bp {

// The four screen corners a banner can be anchored to.
enum class AdCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// A banner's size in reference pixels.
struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }            // standard banner
  static constexpr AdSize MediumRectangle() { return {300, 250}; }  // medium rectangle
  bool operator==(const AdSize&) const = default;
};

const char* AdCornerName(AdCorner corner);  // "TopLeft", "TopRight", "BottomLeft", "BottomRight"

// One of the game's own cards, which the house network shows where an advertiser's ad would be.
struct AdCard {
  enum class Kind { Tip, Vehicle, Mode } kind = Kind::Tip;
  std::string title;  // "Tip", the vehicle's name, the mode's name
  std::string text;   // a sentence or two
  std::string price;  // vehicles: their shop price ("1,500"); empty otherwise
};

// Gives the card for an ad about to appear (fullScreen: an interstitial or a placement);
// none leaves the ad without a card.
using AdCardSource = std::function<std::optional<AdCard>(bool fullScreen)>;

// How a corner looks: no banner there, a banner that is not drawn, or a banner drawn.
enum class BannerState { None, Hidden, Visible };

struct BannerOnScreen {
  AdCorner corner = AdCorner::TopLeft;
  AdSize size;
  std::string unitId;
  bool loaded = false;  // an ad arrived for it
  bool shown = false;   // last show/hide call was a show
  std::optional<AdCard> card;  // house network: the game's card it shows
  bool Visible() const { return loaded && shown; }
};

// A full-screen ad (interstitial or video) that covers the game and takes its input.
struct FullScreenAdOnScreen {
  enum class Kind { Interstitial, RewardedVideo, Placement } kind = Kind::Interstitial;
  std::string label;        // unit or placement id
  double secondsShown = 0;  // unscaled seconds since it appeared
  double secondsLeft = 0;   // video countdown; 0 for an interstitial
  bool closable = false;    // the close control has appeared
  std::optional<AdCard> card;  // house network: the game's card it shows
};

struct AdsOnScreen {
  std::vector<BannerOnScreen> banners;  // every banner that exists, in creation order
  std::optional<FullScreenAdOnScreen> fullScreen;
  int interstitialsShown = 0;  // since the client was created
  int videosShown = 0;         // rewarded videos / placements shown

  // The state of the newest banner anchored at that corner.
  BannerState BannerAt(AdCorner corner) const;
};

class AdNetworkClient {
 public:
  virtual ~AdNetworkClient() = default;
  virtual void Update(double unscaledDeltaSeconds) = 0;  // once per frame, in real seconds
  virtual AdsOnScreen OnScreen() const = 0;              // what this client shows now
  virtual bool PressClose() = 0;                         // true if a full-screen ad was closed
  // Whether a full-screen ad covers the game, so the game must not get the input.
  virtual bool TakesInput() const = 0;
};

}  // namespace bp
