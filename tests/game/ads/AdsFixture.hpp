// A bound ad service over the offline test networks, with the log captured and every
// network call journalled.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingNetworks.hpp"
#include "game/ads/AdsManager.hpp"
#include "engine/Log.hpp"
#include "engine/Random.hpp"
#include "engine/store/SavedProgress.hpp"
#include "support/AdsTestSupport.hpp"
#include "support/LogCapture.hpp"

namespace bp::testing {

using test::LogLine;

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    log.SetEcho(false);
    log.AddListener([this](LogLevel level, std::string_view text) {
      // The test networks' own lines are not the service's.
      if (!text.starts_with("test ads: ")) lines.push_back({level, std::string(text)});
    });
    ads.Bind(log, *progress, &first, &second);
    test::SetTestAdIds(ads);
  }
  void TearDown() override { ads.Unbind(); }

  // Starts the networks and forgets what start-up did.
  void StartNetworks() {
    ads.InitializeAds();
    journal.clear();
    lines.clear();
  }
  // Advances both networks by real seconds, a frame at a time.
  void Run(double seconds) {
    for (long frames = std::lround(seconds * 60); frames > 0; --frames) {
      firstNet.Update(1.0 / 60);
      secondNet.Update(1.0 / 60);
    }
  }
  void RemoveAds(int value) { progress->SetInt("RemoveAds", value); }
  AdsOnScreen FirstScreen() const { return firstNet.OnScreen(); }
  int JournalCount(const std::string& prefix) const {
    int n = 0;
    for (auto& e : journal) n += e.starts_with(prefix);
    return n;
  }

  Log log;
  std::unique_ptr<SavedProgress> progress = SavedProgress::Open(":memory:", log);
  Random random{7};
  TestFirstNetwork firstNet{random, &log};
  TestSecondNetwork secondNet{&log};
  Journal journal;
  RecordingFirst first{firstNet, journal};
  RecordingSecond second{secondNet, journal};
  std::vector<LogLine> lines;
  AdsManager ads;  // a service of its own, on no host
};

}  // namespace bp::testing
