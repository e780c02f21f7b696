/*
 * Names banner corners and reduces a list of banners to one state per corner.
 */
#include "engine/ads/AdNetworkClient.hpp"

namespace bp {

const char* AdCornerName(AdCorner corner) {
  switch (corner) {
    case AdCorner::TopLeft:
      return "TopLeft";
    case AdCorner::TopRight:
      return "TopRight";
    case AdCorner::BottomLeft:
      return "BottomLeft";
    case AdCorner::BottomRight:
      return "BottomRight";
  }
  return "?";
}

BannerState AdsOnScreen::BannerAt(AdCorner corner) const {
  // Searches from the newest back and stops at the first match, so a hidden newer banner masks a
  // visible older one.
  for (auto it = banners.rbegin(); it != banners.rend(); ++it) {
    if (it->corner == corner) return it->Visible() ? BannerState::Visible : BannerState::Hidden;
  }
  return BannerState::None;
}

}  // namespace bp
