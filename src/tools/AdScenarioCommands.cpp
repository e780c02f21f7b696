/*
 * Puts the ad commands into a scenario runner and carries them out. The runner's callback joins
 * the command name and its arguments back into one line, and RunAdCommand splits that line again,
 * so a direct call and a scenario go through the same parsing. An AdCommandResult travels back,
 * and the callback turns it into nothing on success or into the failure text. Expectations read
 * what the networks have on screen, while settings write into the networks.
 */
#include "tools/AdScenarioCommands.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "game/ads/AdNetworks.hpp"
#include "engine/Numbers.hpp"
#include "tools/ScenarioRunner.hpp"

namespace bp {

namespace {

std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::optional<double> Number(const std::string& text) { return ParseFinite(text); }

std::optional<AdCorner> Corner(const std::string& text) {
  for (AdCorner c :
       {AdCorner::TopLeft, AdCorner::TopRight, AdCorner::BottomLeft, AdCorner::BottomRight})
    if (text == AdCornerName(c)) return c;
  return std::nullopt;
}

const char* StateName(BannerState s) {
  switch (s) {
    case BannerState::None:
      return "none";
    case BannerState::Hidden:
      return "hidden";
    case BannerState::Visible:
      return "visible";
  }
  return "?";
}

// A failure still counts as handled: the line was recognised as an ad command, even if its
// arguments were wrong.
AdCommandResult Fail(std::string message) {
  return {true, false, std::move(message)};
}
AdCommandResult Done() {
  return {true, true, {}};
}

// The scenario runner hands each command its words after the command's name.
ScenarioRunner::Command AsCommand(std::string name) {
  // The name is captured by value because the runner keeps the callback after InstallAdCommands
  // has returned.
  return [name](ScenarioRunner& runner, const std::vector<std::string>& args,
                const std::string&) -> std::optional<std::string> {
    // Looked up on each call, so the networks need not exist yet when the commands are installed.
    AdNetworks* ads = AdNetworks::On(runner.host());
    if (!ads) return "no ad networks on this host";
    std::string line = name;
    for (auto& a : args) line += " " + a;
    AdCommandResult r = RunAdCommand(*ads, line);
    if (r.ok) return std::nullopt;
    return r.message;
  };
}

}  // namespace

void InstallAdCommands(ScenarioRunner& runner) {
  for (const char* name : {"expect banner", "expect interstitials", "close-ad", "ads"})
    runner.AddCommand(name, AsCommand(name));
  // Ad settings at the top of a scenario shape the ad start-up of the first scene.
  runner.RunBeforeBoot("ads");
}

AdCommandResult RunAdCommand(AdNetworks& ads, std::string_view line) {
  std::vector<std::string> w = Words(line);
  // A default result has handled false and ok true, so handled is what tells a foreign line from a
  // success.
  if (w.empty()) return {};

  if (w[0] == "expect" && w.size() >= 2 && w[1] == "banner") {
    if (w.size() != 4) return Fail("usage: expect banner CORNER visible|hidden|none");
    std::optional<AdCorner> corner = Corner(w[2]);
    if (!corner) return Fail("expect banner: no corner \"" + w[2] + "\"");
    if (w[3] != "visible" && w[3] != "hidden" && w[3] != "none")
      return Fail("expect banner: state must be visible, hidden or none, not \"" + w[3] + "\"");
    const char* actual = StateName(ads.OnScreen().BannerAt(*corner));
    // w[3] is a std::string, so this compares the text and not the pointers.
    if (w[3] != actual) return Fail("banner " + w[2] + " is " + actual + ", expected " + w[3]);
    return Done();
  }

  if (w[0] == "expect" && w.size() >= 2 && w[1] == "interstitials") {
    // A wrong word count leaves n empty and so ends in the usage message, as do -1 and 2.5.
    std::optional<double> n = w.size() == 3 ? Number(w[2]) : std::nullopt;
    if (!n || *n < 0 || *n != std::floor(*n)) return Fail("usage: expect interstitials N");
    // Without a first network the count is 0, so expecting 0 interstitials holds.
    int shown = ads.first() ? ads.first()->OnScreen().interstitialsShown : 0;
    if (shown != int(*n))
      return Fail(std::to_string(shown) + " interstitials shown, expected " + w[2]);
    return Done();
  }

  if (w[0] == "close-ad") {
    if (w.size() != 1) return Fail("usage: close-ad");
    // Checked first so that a missing ad and an ad that cannot be closed yet give different
    // messages.
    if (!ads.TakesInput()) return Fail("close-ad: no full-screen ad on screen");
    if (!ads.PressClose()) return Fail("close-ad: the close control has not appeared yet");
    return Done();
  }

  if (w[0] == "ads") {
    if (w.size() != 3) return Fail("usage: ads fill|load-seconds|second-network|auto-close VALUE");
    // With ads switched off there is nothing to set; the line still counts as done.
    if (w[1] == "fill") {
      std::optional<double> v = Number(w[2]);
      if (!v || *v < 0 || *v > 100) return Fail("ads fill: a percentage 0..100, not " + w[2]);
      if (ads.first()) ads.first()->Settings().fillPercent = *v;
      return Done();
    }
    if (w[1] == "load-seconds") {
      std::optional<double> v = Number(w[2]);
      if (!v || *v < 0) return Fail("ads load-seconds: seconds >= 0, not " + w[2]);
      if (ads.first()) ads.first()->Settings().loadSeconds = *v;
      return Done();
    }
    if (w[1] == "second-network") {
      if (w[2] != "supported" && w[2] != "unsupported")
        return Fail("ads second-network: supported or unsupported, not " + w[2]);
      if (ads.second()) ads.second()->Settings().supported = w[2] == "supported";
      return Done();
    }
    if (w[1] == "auto-close") {
      if (w[2] != "on" && w[2] != "off") return Fail("ads auto-close: on or off, not " + w[2]);
      // This flag sits on the AdNetworks object itself, so it is set even when there is no
      // network.
      ads.autoClose = w[2] == "on";
      return Done();
    }
    return Fail("ads: unknown setting \"" + w[1] + "\"");
  }
  return {};
}

}  // namespace bp
