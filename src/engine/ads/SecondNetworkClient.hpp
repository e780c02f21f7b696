// The second ad network: full-screen placements named by id ("video", "rewardedVideo"),
// shown with an optional finish handler.
//
//   IsSupported           whether this device can show the network's ads
//   IsInitialized         whether the network was already started
//   Initialize            start it with the game id
//   IsReady               whether a placement can be shown now
//   Content               the placement's content, or none
//   Show                  present show-ad content; the finish handler gets one result
//
// Show results arrive on the game thread from Update (see AdNetworkClient).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ads/AdNetworkClient.hpp"

namespace bp {

// Placement content kinds; only ShowAd content can be shown as an ad.
enum class PlacementContentKind { ShowAd, Promo, Other };

struct PlacementContent {
  std::string placementId;
  PlacementContentKind kind = PlacementContentKind::ShowAd;
};

enum class ShowResult { Failed, Skipped, Finished };

using ShowFinishHandler = std::function<void(ShowResult)>;

class SecondNetworkClient : public AdNetworkClient {
 public:
  virtual bool IsSupported() const = 0;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize(std::string_view gameId, bool testMode) = 0;
  virtual bool IsReady(std::string_view placementId) const = 0;
  virtual std::optional<PlacementContent> Content(std::string_view placementId) const = 0;
  // Presents ShowAd content; onFinish (may be empty) later receives exactly one result.
  virtual void Show(const PlacementContent& content, ShowFinishHandler onFinish) = 0;
};

}  // namespace bp
