#include "app/Game.h"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/MainScene.h"
#include "app/WindowState.h"
#include "scene/SceneComponents.h"
#include "scene/TapTargets.h"
#include "platform/App.h"
#include "platform/Browser.h"
#include "platform/Log.h"
#include "content/FileUtils.h"
#include "content/InternetChecker.h"
#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/Services.h"
#include "platform/SessionEnd.h"
#include "platform/Version.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"
#include "shop/DesktopAdverts.h"
#include "shop/PurchaseItems.h"

namespace seekwell {
namespace {

// What a running game owns, in the order it is made (and the reverse of the order it goes).
struct Running {
  std::unique_ptr<platform::SaveFolderLock> folderLock;
  std::unique_ptr<platform::Services> services;
  std::unique_ptr<platform::App> app;
};

// Frames of a headless run or a screenshot when --frames is not given (a window runs until
// it is closed).
constexpr int kDefaultScriptedFrames = 120;

// SDL unless --headless. Without a window to be had (no display) there is no backend: the game
// says so and stops, rather than running unseen. A window state remembered from the last run
// gives the window's size, place and full screen.
std::unique_ptr<platform::Backend> MakeBackend(const CommandLineOptions& opt, const std::optional<WindowState>& saved) {
  const int width = opt.windowWidth > 0 ? opt.windowWidth : saved ? saved->width : 1280;
  const int height = opt.windowHeight > 0 ? opt.windowHeight : saved ? saved->height : 720;
  if (!opt.headless) {
    platform::sdl::SdlBackendOptions o;
    o.width = width;
    o.height = height;
    o.fullscreen = opt.fullscreen || (saved && saved->fullscreen);
    if (saved) {
      o.x = saved->x;
      o.y = saved->y;
    }
    o.dataDir = opt.dataDir;
    if (opt.screenshot) {
      // A scripted picture: exact steps, the last frame kept for the file.
      o.fixedStep = 1.0 / 60.0;
      o.keepFrames = true;
    }
    try {
      return std::make_unique<platform::sdl::SdlBackend>(o);
    } catch (const std::exception& e) {
      platform::Log::Error(std::string("[Seekwell] no window (") + e.what() + ")");
      std::fprintf(stderr,
                   "seekwell: the game needs a display to open its window on (%s);\n"
                   "run it with --headless to play without a window\n",
                   e.what());
      return nullptr;
    }
  }
  return std::make_unique<platform::HeadlessBackend>(1.0 / 60.0, width, height);
}

}  // namespace

int RunGame(int argc, char** argv, const DemoBuilders& demos) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  const std::string exeDir = platform::ExecutableDirectory();
  CommandLineResult parsed = ParseCommandLine(args, exeDir);
  if (!parsed.ok) {
    std::fprintf(stderr, "seekwell: %s\n(try --help)\n", parsed.error.c_str());
    return 2;
  }
  // Without --data: the build folder's "data", else the installed share/seekwell.
  if (!parsed.options.dataDirGiven) parsed.options.dataDir = platform::DefaultDataDirectory(exeDir);
  const CommandLineOptions& opt = parsed.options;
  if (opt.help) {
    std::fputs(CommandLineUsage().c_str(), stdout);
    return 0;
  }
  if (opt.version) {
    std::printf("seekwell %s\n", platform::GameVersion());
    return 0;
  }
  if ((opt.demo && !demos.demo) || (opt.demoUi && !demos.ui) || (opt.demoScene && !demos.scene) ||
      (opt.demoRescue && !demos.rescue)) {
    std::fputs("seekwell: this build has no demo modes\n", stderr);
    return 2;
  }

  // Persistent data folder, and the state folder with the log file (both one folder with
  // --save-dir). A folder that cannot be made is reported and the game runs on, with its
  // preferences in memory or its log on the console only. A log that an older version kept
  // beside the preferences is moved over once.
  const std::string saveDir = opt.saveDir.value_or(platform::DefaultPersistentDataPath());
  const std::string stateDir = opt.saveDir.value_or(platform::DefaultStateDirectory());
  if (stateDir != saveDir) platform::MoveOldLogFiles(saveDir, stateDir);
  std::string why;
  const bool saveUsable = platform::EnsureDirectory(saveDir, &why);
  if (!saveUsable) platform::Log::Error(fmt::format("[Seekwell] cannot use the save folder {}: {}", saveDir, why));
  if (stateDir == saveDir ? saveUsable : platform::EnsureDirectory(stateDir, &why))
    platform::Log::OpenFile(stateDir);
  else if (stateDir != saveDir)
    platform::Log::Error(fmt::format("[Seekwell] cannot use the log folder {}: {}", stateDir, why));

  // One game per save folder: a second copy would play on the first one's progress and then
  // overwrite it. The bot (unless --bot-save) and the UI screens keep their preferences in
  // memory and need no lock.
  const bool usesSave = !(opt.demoUi || opt.demoRescue || (opt.autoplay && !opt.botSave));
  std::unique_ptr<platform::SaveFolderLock> folderLock;
  if (usesSave && saveUsable) {
    platform::SaveFolderLock::Result locked = platform::SaveFolderLock::Result::Unlocked;
    long otherPid = 0;
    folderLock = platform::SaveFolderLock::Acquire(saveDir, &locked, &otherPid);
    if (locked == platform::SaveFolderLock::Result::Busy) {
      const std::string who = otherPid > 0 ? fmt::format(" (process {})", otherPid) : std::string();
      platform::Log::Error(fmt::format("[Seekwell] the game is already running on the save folder {}{}; this copy stops",
                                       saveDir, who));
      std::fprintf(stderr,
                   "seekwell: the game is already running on the save folder %s%s;\n"
                   "switch to its window (a second copy would overwrite its progress)\n",
                   saveDir.c_str(), who.c_str());
      if (!opt.headless && !opt.screenshot)
        // The desktop's message box draws with its own fonts, which may lack Chinese glyphs.
        platform::sdl::ShowMessageBox("Seekwell", "Seekwell is already running on this save folder.\n"
                                                  "Switch to its window: a second copy would overwrite its progress.");
      platform::Log::CloseFile();
      return 1;
    }
  }

  auto clock = std::make_unique<platform::SystemClock>();
  if (opt.now) clock->StartAt(*opt.now);
  // What the frames use lives on the heap: in the browser this function returns before the
  // first frame (see App::RunThen).
  auto run = std::make_shared<Running>();
  run->folderLock = std::move(folderLock);
  int loadThreads = opt.loadThreads;
  if (platform::browser::kInBrowser && loadThreads != 0) {
    platform::Log::Info("[Seekwell] the browser build has no threads: level pictures decode on the main thread");
    loadThreads = 0;
  }
  // The UI demo and the bot play with the store on preferences held in memory: they never touch
  // the player's save (unless --bot-save asks the bot to play on it, for kill trials and soaks).
  platform::ServicesConfig cfg{opt.dataDir, usesSave ? saveDir : std::string(), opt.seed.value_or(0),
                               opt.seed.has_value(), loadThreads};
  run->services = std::make_unique<platform::Services>(std::move(cfg), std::move(clock));
  platform::Services& services = *run->services;
  // Adverts on the desktop are our own card; --ads makes them never ready or always fail.
  korvix::PurchaseItemsConfig::RegisterLoader();  // the store loads the shop's catalogue
  // The store channel decides the options' more-games button and contact note.
  korvix::shell::InstallDesktopAdverts(korvix::shell::ParseDesktopAdsMode(opt.ads).value_or(korvix::shell::DesktopAdsMode::Normal),
                                       ResolveChannel(opt.channel, std::getenv("SEEKWELL_CHANNEL")));
  platform::Log::Info(fmt::format("[Seekwell] {}  data: {}  save: {}  seed: {}  now: {}", platform::GameVersion(),
                                  opt.dataDir, saveDir, services.Seed(),
                                  platform::FormatIso8601(services.clock().Now())));

  if (opt.contentServer) korvix::FileUtils::SetContentServer(*opt.contentServer);
  if (opt.probeUrl) korvix::InternetChecker::SetProbeAddress(*opt.probeUrl);
  // --level N: the game starts at level N (the bot picks its own first level below).
  if (opt.level && !opt.autoplay) korvix::GlobalGameData::SetStartLevel(*opt.level);
  // Statistics report the level the player is on.
  korvix::TJ::inst().SetLevelSource([] { return korvix::GlobalGameData::Level(); });
  // Scene bundles become live scenes: the bundle reader knows the scene's components.
  korvix::RegisterSceneComponents();

  // The bot plays headless; its reports are the only thing written to standard output.
  CommandLineOptions backendOpt = opt;
  if (opt.autoplay) backendOpt.headless = true;
  // The window comes back as the player left it, unless this run sets it (--window,
  // --fullscreen) or is a scripted picture; only such runs leave the remembered state alone.
  const bool rememberWindow = !backendOpt.headless && !opt.screenshot && opt.windowWidth == 0 && !opt.fullscreen;
  const std::optional<WindowState> savedWindow = rememberWindow ? LoadWindowState(stateDir) : std::nullopt;
  std::unique_ptr<platform::Backend> backend = MakeBackend(backendOpt, savedWindow);
  if (!backend) {
    platform::Log::CloseFile();
    return 1;
  }
  run->app = std::make_unique<platform::App>(std::move(backend));
  platform::App& app = *run->app;
  if (opt.autoplay) {
    AutoplayOptions ao;
    ao.levels = opt.autoplayLevels;
    ao.firstLevel = opt.level.value_or(1);
    ao.untilLevel = opt.untilLevel;
    ao.seed = services.Seed();
    ao.mainFlow = true;
    StartAutoplay(app, ao, [](const AutoplayLevelReport& r) {
      std::fputs((r.Json() + "\n").c_str(), stdout);
      std::fflush(stdout);
    });
  }
  if (opt.demo) demos.demo(app);
  if (opt.demoUi) demos.ui(app);
  if (opt.demoScene) demos.scene(app, *opt.demoScene);
  if (opt.demoRescue) demos.rescue(app, *opt.demoRescue);
  // A debug view: the hit areas of the wanted items (F1 switches it in a level).
  if (opt.showHitAreas) korvix::HitAreaOverlay::SetShown(true);
  // The game itself: scene "main" with its main loop.
  if (!opt.autoplay && !opt.demo && !opt.demoUi && !opt.demoScene && !opt.demoRescue) korvix::BuildMainScene(app);
  int frames = opt.frames.value_or(0);
  if (!opt.frames && !opt.autoplay && (opt.screenshot || app.backend().IsHeadless())) frames = kDefaultScriptedFrames;
  if (app.backend().IsHeadless()) platform::Log::Info(fmt::format("[Seekwell] running {} headless frames", frames));
  // A logout, a closed terminal or `kill` ends the session as a close does: saved. The handlers
  // stay until the last save is written.
  platform::InstallSessionEndSignals();
  // A browser tab that is hidden or closed gets no quit: what is unsaved is written then.
  platform::browser::OnPageHidden([run] {
    run->app->OnSaveRequest.Invoke();
    if (!run->services->prefs().Save()) platform::Log::Warn("[Seekwell] the save as the page was hidden failed");
  });
  const std::optional<std::string> screenshot = opt.screenshot;
  return app.RunThen(static_cast<uint64_t>(frames), [run, screenshot, rememberWindow, stateDir](int rc) {
    platform::App& app = *run->app;
    if (screenshot && !app.backend().SaveScreenshot(*screenshot)) rc = rc ? rc : 1;
    if (!run->services->prefs().Save()) platform::Log::Warn("[Seekwell] the last save of the preferences failed");
    if (auto* window = dynamic_cast<platform::sdl::SdlBackend*>(&app.backend()); window && rememberWindow) {
      const platform::sdl::WindowPlacement p = window->Placement();
      SaveWindowState(stateDir, WindowState{p.x, p.y, p.width, p.height, p.fullscreen});
    }
    platform::browser::OnPageHidden(nullptr);
    platform::Log::CloseFile();
    platform::RestoreSessionEndSignals();
    // The game's objects go before the store they save into, and the folder's lock last.
    run->app.reset();
    run->services.reset();
    run->folderLock.reset();
    return rc;
  });
}

}  // namespace seekwell
