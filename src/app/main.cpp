// busparking: the window runner, and the headless runner for tests, the level validator,
// the monkey and the demo.
#include <cstdio>
#include <memory>

#include "ads/AdNetworks.hpp"
#include "level/LevelValidator.hpp"
#include "platform/CommandLine.hpp"
#include "platform/Host.hpp"
#include "platform/SavedProgress.hpp"
#include "platform/ScenarioRunner.hpp"

namespace {

using namespace bp;

int PrintProgress(const CommandLine& cl, Log& log) {
  auto store = SavedProgress::Open(cl.savePath.value_or(CommandLine::DefaultSavePath()), log);
  for (auto& e : store->All()) {
    if (e.type == SavedProgress::Type::Int) std::printf("%s int %d\n", e.key.c_str(), e.i);
    else std::printf("%s float %.9g\n", e.key.c_str(), double(e.f));
  }
  return 0;
}

int RunHeadless(const CommandLine& cl, Host& host) {
  // The runner listens from the start, so the first scene's lines count as well.
  std::unique_ptr<ScenarioRunner> runner;
  if (cl.scenario) runner = std::make_unique<ScenarioRunner>(host);
  if (!host.Boot(cl.scene)) return host.exitCode();
  int result = 0;
  if (runner) {
    result = runner->RunFile(*cl.scenario);
  } else {
    // With no frame count the demo plays for a while and ends by itself.
    long long frames = cl.frames.value_or(60 * 12);
    for (long long i = 0; i < frames && !host.quitRequested(); ++i) host.Frame(1.0f / 60);
  }
  host.Shutdown();
  if (host.exitCode() != 0) return host.exitCode();
  return result;
}

int ValidateLevels(const CommandLine& cl, const std::string& assets) {
  LevelValidator validator(assets);
  int passed = 0, failed = 0;
  for (int mode = 1; mode <= 4; ++mode) {
    if (cl.validateMode && *cl.validateMode != mode) continue;
    for (int level = 0; level < 10; ++level) {
      LevelReport r = validator.Run(mode, level);
      std::printf("%s\n", LevelValidator::Row(r).c_str());
      std::fflush(stdout);
      (r.passed ? passed : failed)++;
    }
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}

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
    std::printf("busparking %s\n", BUSPARKING_VERSION);
    return 0;
  }
  Log log;
  if (cl.logFile && !log.OpenFile(*cl.logFile))
    log.Warning("cannot open log file " + *cl.logFile);
  if (cl.printProgress) return PrintProgress(cl, log);

  std::string assets = cl.assetsDir.value_or(CommandLine::DefaultAssetsDir(argv[0]));
  if (cl.validateLevels) return ValidateLevels(cl, assets);

  HostSettings settings;
  settings.assetsDir = assets;
  settings.savePath = cl.savePath.value_or(CommandLine::DefaultSavePath());
  settings.seed = cl.seed;
  settings.ads = !cl.noAds;
  Host host(settings, log);
  AdNetworks ads(host);  // the offline test networks; none with --no-ads
  return RunHeadless(cl, host);
}
