// The ad service for tests:
//   SetTestAdIds(ads)   the ids the fixture scenes carry ("test-app", "test-banner-tl", ...)
//   HostWithAds         a host on a fixture folder with its AdNetworks and every log line
#pragma once

#include <memory>
#include <string>

#include "engine/Host.hpp"
#include "game/ads/AdNetworks.hpp"
#include "game/ads/AdsManager.hpp"
#include "support/LogCapture.hpp"

namespace bp::test {

inline void SetTestAdIds(AdsManager& ads) {
  ads.AdmobAppID = "test-app";
  ads.AdmobBannerID1 = "test-banner-tl";
  ads.AdmobBannerID2 = "test-banner-tr";
  ads.AdmobBannerID3 = "test-banner-bl";
  ads.AdmobBannerID4 = "test-banner-br";
  ads.AdmobIntersID = "test-inters";
  ads.myAdmobRewardedID = "test-rewarded";
  ads.OrviaID = "test-game";
}

struct HostWithAds {
  Log log;
  LogCapture capture{log};
  std::unique_ptr<Host> host;
  std::unique_ptr<AdNetworks> networks;

  // The networks go on the host before it boots; ads off leaves them without clients.
  void Make(bool adsOn = true,
            std::string assets = std::string(BUSPARKING_TEST_DIR) + "/fixtures/ads") {
    networks.reset();
    HostSettings s;
    s.assetsDir = std::move(assets);
    s.ads = adsOn;
    host = std::make_unique<Host>(s, log);
    networks = std::make_unique<AdNetworks>(*host);
  }
  void Seconds(double s) {
    for (int i = int(s * 60 + 0.5); i > 0; --i) host->Frame(1.0f / 60);
  }
  ~HostWithAds() {
    networks.reset();  // before their host
    host.reset();
  }
};

}  // namespace bp::test
