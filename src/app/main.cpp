// busparking: the window runner, and the headless runner for tests, the level validator,
// the monkey and the demo.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "game/ads/AdNetworks.hpp"
#include "game/menus/BackKey.hpp"
#include "game/level/RunArchive.hpp"
#include "engine/XdgPaths.hpp"
#include "app/Startup.hpp"
#include "game/state/ProgressInvariants.hpp"
#include "tools/LevelValidator.hpp"
#include "tools/Autopilot.hpp"
#include "engine/CommandLine.hpp"
#include "tools/Monkey.hpp"
#include "engine/RenderViewBuilder.hpp"
#ifdef BUSPARKING_HAS_FRONTEND
#include "engine/Frontend.hpp"
#endif
#include "engine/Host.hpp"
#include "engine/Settings.hpp"
#include "engine/SettingsKeeper.hpp"
#include "engine/store/SavedProgress.hpp"
#include "game/state/ProgressKeys.hpp"
#include "tools/AdScenarioCommands.hpp"
#include "tools/PhysicsCommands.hpp"
#include "tools/ScenarioRunner.hpp"

namespace {

using namespace bp;

// Every scenario runner of the program gets these command sets on top of the core ones.
void InstallCommands(ScenarioRunner& runner) {
  InstallPhysicsCommands(runner);
  InstallAdCommands(runner);
}

// Reads the file as it stands: nothing is written, created or moved, even for a damaged file.
int PrintProgress(const CommandLine& cl, Log& log) {
  bool ok = false;
  auto store = SavedProgress::OpenReadOnly(cl.savePath.value_or(CommandLine::DefaultSavePath()), log, ok);
  for (auto& e : store->All()) {
    if (e.type == SavedProgress::Type::Int) std::printf("%s int %d\n", e.key.c_str(), e.i);
    else std::printf("%s float %.9g\n", e.key.c_str(), double(e.f));
  }
  return ok ? 0 : 1;
}

// The attract demo: menus to parking mode one, level 0, which the autopilot drives. It prints
// the scenes it passes (with the log), then the result and the cash.
int RunDemo(Host& host, std::function<bool()> afterFrame) {
  // What a newcomer reads: the scenes it passes and the result (the log has the rest).
  std::printf("demo: scene %s\n", host.scenes().ActiveSceneName().c_str());
  int listener = host.log().AddListener([](LogLevel level, std::string_view text) {
    if (level == LogLevel::Info && text.starts_with("scene "))
      std::printf("demo: %.*s\n", int(text.size()), text.data());
  });
  ScenarioRunner runner(host);
  runner.quiet = true;
  InstallCommands(runner);
  runner.afterFrame = std::move(afterFrame);
  std::string demo = host.settings().assetsDir + "/scenarios/demo.scn";
  int result = runner.RunFile(demo);
  host.log().RemoveListener(listener);
  std::printf("demo: %s; cash %d\n", result == 0 ? "level completed" : "did not finish",
              host.progress().Get(keys::TotalCash));
  return result;
}

int RunHeadless(const CommandLine& cl, Host& host) {
  // The runner listens from the start, so the first scene's lines count as well.
  std::unique_ptr<ScenarioRunner> runner;
  int result = 0;
  if (cl.scenario) {
    runner = std::make_unique<ScenarioRunner>(host);
    InstallCommands(*runner);
    runner->boot = [&] { return host.Boot(cl.scene); };
    result = runner->RunFile(*cl.scenario);
    if (host.exitCode() != 0) return host.exitCode();
  } else if (!host.Boot(cl.scene)) {
    return host.exitCode();
  } else if (!cl.frames) {
    result = RunDemo(host, nullptr);
  } else {
    for (long long i = 0; i < *cl.frames && !host.quitRequested(); ++i) host.Frame(1.0f / 60);
  }
  host.Shutdown();
  if (host.exitCode() != 0) return host.exitCode();
  return result;
}

// The monkey soak: random presses and driving from the splash screen on, with the ad networks
// on every host it starts.
int RunMonkey(const CommandLine& cl, const std::string& assets, Log& log) {
  MonkeySettings ms;
  ms.seed = *cl.monkey;
  ms.frames = cl.frames.value_or(100000);
  ms.assetsDir = assets;
  ms.savePath = cl.savePath.value_or(":memory:");
  ms.ads = !cl.noAds;
  ms.journalPath = cl.journal;
  if (cl.frameLimitMs) ms.frameLimitMs = *cl.frameLimitMs;
  MonkeyHooks hooks;
  hooks.attach = [](Host& host) { return std::shared_ptr<void>(std::make_shared<AdNetworks>(host)); };
  hooks.closeCoveringAd = [](Host& host) {
    AdNetworks* ads = AdNetworks::On(host);
    if (!ads || !ads->TakesInput()) return false;
    ads->PressClose();
    return true;
  };
  log.SetEcho(false);  // a soak logs a lot; the monkey prints each distinct error line once
  Monkey monkey(ms, hooks, log);
  return monkey.Run();
}

int ValidateLevels(const CommandLine& cl, const std::string& assets) {
  LevelValidator validator(assets);
  if (!validator.error().empty()) {
    std::fprintf(stderr, "busparking: %s\n", validator.error().c_str());
    return 2;
  }
  ValidatorFilter filter;
  filter.mode = cl.validateMode.value_or(0);
  filter.level = cl.validateLevel.value_or(-1);
  filter.vehicle = cl.validateVehicle.value_or(-1);
  int passed = 0, failed = 0;
  for (const LevelReport& r : validator.RunAll(filter)) {
    std::printf("%s\n", LevelValidator::Row(r).c_str());
    (r.passed ? passed : failed)++;
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}

#ifdef BUSPARKING_HAS_FRONTEND
// Presses the running level's pause button, as the player would, when the window loses focus.
void PauseLevel(Host& host) {
  for (const char* handler : {"pausebtn", "Pause"})
    for (SceneObject* o : host.PressableButtons())
      for (auto& cb : o->Get<Button>()->onClick)
        if (cb.handler == handler) {
          host.ClickButton(o->handle());
          return;
        }
}

// A house card in place of the ad's label.
void PutCard(const std::optional<AdCard>& card, AdItem& a) {
  if (!card) return;
  a.house = true;
  a.cardKind = int(card->kind);
  a.title = card->title;
  a.text = card->text;
  a.price = card->price;
}

// What the ad networks have on screen, for the front end to draw.
void AddAds(const AdsOnScreen& ads, RenderView& view) {
  for (auto& b : ads.banners) {
    if (!b.Visible()) continue;
    AdItem& a = view.ads.emplace_back();
    a.kind = AdItem::Kind::Banner;
    a.corner = int(b.corner);
    a.w = float(b.size.width);
    a.h = float(b.size.height);
    a.text = b.unitId;
    PutCard(b.card, a);
  }
  if (ads.fullScreen) {
    // The front end holds every sound while this is up, as the game stands still behind it.
    AdItem& a = view.ads.emplace_back();
    a.kind = ads.fullScreen->kind == FullScreenAdOnScreen::Kind::Interstitial
                 ? AdItem::Kind::Interstitial
                 : AdItem::Kind::RewardedVideo;
    a.text = ads.fullScreen->label;
    a.closable = ads.fullScreen->closable;
    a.secondsLeft = float(ads.fullScreen->secondsLeft);
    PutCard(ads.fullScreen->card, a);
  }
}

// Draws the frame just run: the scene and what the ad networks have on screen.
void Draw(Host& host, RenderViewBuilder& builder, RenderView& view, Frontend& frontend) {
  int w = 0, h = 0;
  frontend.DrawableSize(w, h);
  float cw = 1280, ch = 720;
  CanvasFor(w, h, cw, ch);
  builder.SetCanvas(cw, ch);
  builder.Build(host, view);
  if (AdNetworks* ads = AdNetworks::On(host)) AddAds(ads->OnScreen(), view);
  frontend.Present(view);
}

// A scenario played in the window; its `screenshot PATH` lines write PNGs of what is shown.
int RunWindowScenario(const CommandLine& cl, Host& host, Frontend& frontend) {
  RenderViewBuilder builder;
  RenderView view;
  auto present = [&] {
    Draw(host, builder, view, frontend);
    FrameInput ignored;
    frontend.Poll(ignored);
    return !ignored.quit && !frontend.WantsQuit();
  };
  ScenarioRunner runner(host);
  InstallCommands(runner);
  runner.AddCommand("screenshot", [&](ScenarioRunner&, const std::vector<std::string>& a,
                                      const std::string&) -> std::optional<std::string> {
    if (a.size() != 1) return "usage: screenshot PATH";
    present();  // draw the current frame once more, then read it back
    if (!frontend.SaveScreenshot(a[0])) return "could not write " + a[0];
    return std::nullopt;
  });
  runner.boot = [&] { return host.Boot(cl.scene); };
  runner.afterFrame = present;
  int result = runner.RunFile(*cl.scenario);
  host.Shutdown();
  return host.exitCode() ? host.exitCode() : result;
}

int RunWindow(const CommandLine& cl, Host& host, Frontend& frontend) {
  if (cl.scenario) return RunWindowScenario(cl, host, frontend);
  if (!host.Boot(cl.scene)) return host.exitCode();
  RenderViewBuilder builder;
  RenderView view;
  bool shot = false;
  // Draws the frame just run; false once the run should end.
  auto present = [&]() -> bool {
    Draw(host, builder, view, frontend);
    double t = host.clock().unscaledTime();
    if (cl.screenshot && !shot && t >= cl.screenshotAt) {
      shot = true;
      if (!frontend.SaveScreenshot(*cl.screenshot))
        host.log().Error("could not write the screenshot " + *cl.screenshot);
      else
        host.log().Info("screenshot " + *cl.screenshot);
      if (!cl.exitAfter) return false;
    }
    return !(cl.exitAfter && t >= *cl.exitAfter) && !frontend.WantsQuit();
  };
  auto watch = [&] {
    FrameInput ignored;
    frontend.Poll(ignored);
    return !ignored.quit && present();
  };
  if (cl.autopilot) {
    // The demo in a window: scripted menus, the autopilot in the level; the player watches.
    int result = RunDemo(host, watch);
    host.Shutdown();
    return host.exitCode() ? host.exitCode() : result;
  }
  auto last = std::chrono::steady_clock::now();
  while (!host.quitRequested() && !frontend.WantsQuit()) {
    FrameInput in;
    frontend.Poll(in);
    if (in.quit) break;
    if (in.focusLost) PauseLevel(host);
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    host.Frame(std::clamp(dt, 0.0f, 0.1f), in);
    if (!present()) break;
  }
  host.Shutdown();
  return host.exitCode();
}
#endif

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl;
  std::string error;
  if (!cl.Parse(argc, argv, error)) {
    std::fprintf(stderr, "busparking: %s\n", error.c_str());
    return 2;
  }
  if (cl.help) {
    std::fputs(CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (cl.version) {
    std::printf("%s\n", VersionText().c_str());
    return 0;
  }
  Log log;
  // A player's run (a window, or the demo) keeps its terminal to warnings and errors; the log
  // file keeps every line, and --verbose prints them all. Tool runs print everything.
  const bool demoRun = cl.autopilot || (cl.headless && !cl.scenario && !cl.frames);
  if ((IsPlayerRun(cl) || demoRun) && !cl.verbose) log.SetEchoLevel(LogLevel::Warning);
  OpenLogFile(cl, log);
  if (cl.printProgress) return PrintProgress(cl, log);

  std::string assets = cl.assetsDir.value_or(CommandLine::DefaultAssetsDir(argv[0]));
  log.Info(VersionText() + ", assets " + assets);
  if (cl.validateLevels) return ValidateLevels(cl, assets);
  if (cl.monkey) return RunMonkey(cl, assets, log);

  HostSettings settings;
  settings.assetsDir = assets;
  settings.savePath = cl.savePath.value_or(CommandLine::DefaultSavePath());
  const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  // The demo and the tool runs play on a store of their own, so they never create, spend or
  // earn the player's progress; --save gives them one on disk.
  bool demo = cl.autopilot || (!cl.scenario && !cl.frames && !cl.monkey && (cl.headless || !display));
  if ((demo || !IsPlayerRun(cl)) && !cl.savePath) settings.savePath = ":memory:";
  settings.seed = cl.seed;
  settings.ads = !cl.noAds;
  // Stored values of the wrong type or out of range are repaired once, as the store opens.
  ProgressLimits limits;
  std::string limitsError;
  if (ReadProgressLimits(assets, limits, limitsError)) settings.progressRules = AllKeys(limits);
  // Links leave the game only from a window a player sits at; other runs just log them.
  settings.launchLinks =
      !cl.headless && !cl.scenario && !cl.frames && !cl.monkey && !cl.autopilot && display;
  // The player's settings (tool runs: the defaults, or the file --settings names).
  FrontendSettings fs = LoadPlayerSettings(cl, log);
  if (cl.fullscreen) fs.fullscreen = *cl.fullscreen;
  settings.keys = fs.keys;
#ifdef BUSPARKING_HAS_FRONTEND
  const bool window = !cl.headless && !cl.frames && !cl.monkey;
  // A window shows the house network's cards unless the settings or --ads ask for test ads.
  settings.houseAds = cl.adNetwork ? *cl.adNetwork == "house" : window && fs.ads == "house";
#else
  settings.houseAds = cl.adNetwork == "house";
#endif
  Host host(settings, log);
  AdNetworks ads(host);  // the house or the offline test networks; none with --no-ads
  InstallBackKey(host);   // Esc, B and Start go back the way the screen's own button does
  // Best runs live beside the saved progress, in files of their own; runs that are not a
  // player's (scenarios, the demo, fixed frames) keep theirs in memory.
  const bool playersRuns = !cl.scenario && !cl.frames && !demo && !cl.savePath && IsPlayerRun(cl);
  RunArchive runs(host, playersRuns ? XdgFile("XDG_DATA_HOME", ".local/share", "replays") : "");
  // What the settings panels change (volumes, steering) goes back to the file the settings
  // came from, if it was read without a problem.
  SettingsKeeper panels(host, fs, fs.path);
  host.frameHooks.push_back([&panels](Host&) { panels.AfterFrame(); });
  int code = -1;
#ifdef BUSPARKING_HAS_FRONTEND
  if (window) {
    fs.assetsDir = assets;
    if (auto frontend = CreateSdlFrontend(fs, log)) code = RunWindow(cl, host, *frontend);
    else log.Warning("no window could be opened; running the headless demo instead");
  }
#endif
  if (code < 0) code = RunHeadless(cl, host);
  panels.AfterFrame(true);
  return code;
}
