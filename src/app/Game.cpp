#include "app/Game.h"

#include <fmt/format.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/headless/HeadlessBackend.h"

namespace seekwell {
namespace {
constexpr int kDefaultHeadlessFrames = 120;
}

int RunGame(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const CommandLineResult parsed = ParseCommandLine(args, platform::ExecutableDirectory());
  if (!parsed.ok) {
    std::fprintf(stderr, "seekwell: %s\n(try --help)\n", parsed.error.c_str());
    return 2;
  }
  const CommandLineOptions& opt = parsed.options;
  if (opt.help) {
    std::fputs(CommandLineUsage().c_str(), stdout);
    return 0;
  }

  // Persistent data folder and the log file in it. A folder that cannot be made is reported
  // and the game runs on with its preferences in memory.
  const std::string saveDir = opt.saveDir.value_or(platform::DefaultPersistentDataPath());
  std::string why;
  if (platform::EnsureDirectory(saveDir, &why)) platform::Log::OpenFile(saveDir);
  else platform::Log::Error(fmt::format("[Seekwell] cannot use the save folder {}: {}", saveDir, why));

  auto clock = std::make_unique<platform::SystemClock>();
  if (opt.now) clock->StartAt(*opt.now);
  platform::ServicesConfig cfg{opt.dataDir, saveDir, opt.seed.value_or(0), opt.seed.has_value()};
  platform::Services services(std::move(cfg), std::move(clock));
  platform::Log::Info(fmt::format("[Seekwell] data: {}  save: {}  seed: {}  now: {}", opt.dataDir, saveDir,
                                  services.Seed(), platform::FormatIso8601(services.clock().Now())));

  // Until the window exists every run is headless.
  const int frames = opt.frames.value_or(kDefaultHeadlessFrames);
  platform::Log::Info(fmt::format("[Seekwell] no window yet: running {} headless frames", frames));
  int code = 0;
  if (frames > 0) {
    platform::App app(std::make_unique<platform::HeadlessBackend>());
    code = app.Run(static_cast<uint64_t>(frames));
  }
  services.prefs().Save();
  platform::Log::CloseFile();
  return code;
}

}  // namespace seekwell
