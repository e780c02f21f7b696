// What the ad service costs the frame: one show call with its re-request, and one frame of
// both offline networks with the four banners, an interstitial and a video on their way.
#include <benchmark/benchmark.h>

#include "game/ads/AdsManager.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/store/SavedProgress.hpp"
#include "engine/ads/TestFirstNetwork.hpp"
#include "engine/ads/TestSecondNetwork.hpp"

namespace bp {
namespace {

struct Started {
  Log log;
  std::unique_ptr<SavedProgress> progress = SavedProgress::Open(":memory:", log);
  Random random{1};
  TestFirstNetwork first{random, nullptr};
  TestSecondNetwork second{nullptr};
  AdsManager ads;  // a service of its own, on no host
  Started() {
    log.SetEcho(false);
    ads.Bind(log, *progress, &first, &second);
    ads.OrviaID = "bench-game";
    ads.InitializeAds();
  }
  ~Started() { ads.Unbind(); }
};

void BM_ShowAdmobInterstitialNotReady(benchmark::State& state) {
  Started s;
  for (auto _ : state) s.ads.ShowAdmobInterstitial();
}
BENCHMARK(BM_ShowAdmobInterstitialNotReady);

void BM_HideAndShowBanner(benchmark::State& state) {
  Started s;
  for (auto _ : state) {
    s.ads.HideAdmobBanner_BottomLeft();
    s.ads.ShowBanner_BottomLeft();
  }
}
BENCHMARK(BM_HideAndShowBanner);

void BM_NetworksFrame(benchmark::State& state) {
  Started s;
  s.first.Settings().loadSeconds = 1e9;  // everything stays on its way
  s.ads.ShowAdmobInterstitial();
  for (auto _ : state) {
    s.first.Update(1.0 / 60);
    s.second.Update(1.0 / 60);
  }
}
BENCHMARK(BM_NetworksFrame);

}  // namespace
}  // namespace bp
