#pragma once
// The game's command line. Parsing is pure (no files, no environment) so that it can be
// table-tested; RunGame turns the result into folders, services and a backend.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace seekwell {

struct CommandLineOptions {
  std::string dataDir;                  // shipped data; default: "data" beside the executable
  bool dataDirGiven = false;            // --data given: no search for the data folder
  std::optional<std::string> saveDir;   // persistent data folder; default: the platform's
  std::optional<uint64_t> seed;         // default: from the clock
  bool headless = false;
  std::optional<int> frames;            // stop after this many frames (>= 1)
  int loadThreads = -1;                 // threads decoding a level's pictures (-1 = by cores)
  std::optional<platform::Ticks> now;   // start the UTC clock at this moment
  std::optional<std::string> screenshot;
  int windowWidth = 0, windowHeight = 0;  // 0 = the window's default size
  bool fullscreen = false;
  bool showHitAreas = false;  // --show-hit-areas: the wanted items' hit areas drawn over the picture
  bool demo = false;
  bool demoUi = false;  // the screen framework on its own, with preferences in memory
  std::optional<std::string> demoScene;  // --demo-scene NAME: a shipped crime scene to play
  std::optional<std::string> demoRescue;  // --demo-rescue NAME: one of the failure-and-rescue screens
  bool autoplay = false;
  int autoplayLevels = 1;  // --autoplay N: levels the bot plays
  bool botSave = false;    // --bot-save: the bot plays on the save folder's preferences
  std::optional<int> level;
  int untilLevel = 0;  // --until-level N: the bot stops once it has won level N
  std::string ads = "normal";           // desktop adverts: normal, never-ready or fail
  std::optional<std::string> contentServer;  // origin of the content server (https, or http on this machine)
  std::optional<std::string> probeUrl;  // address the network probe asks (https, or http on this machine)
  std::optional<std::string> channel;  // store channel the game was published through (--channel)
  bool help = false;
  bool version = false;
};

struct CommandLineResult {
  bool ok = false;  // false: `error` says why; the game exits with code 2
  CommandLineOptions options;
  std::string error;
};

// A store channel name: 1 to 32 of a-z, 0-9, '-' and '_' ("desktop", "oppo", "vivo", ...).
bool IsChannelName(const std::string& name);
// The channel of this run: --channel, else $SEEKWELL_CHANNEL when it is a channel name (another
// value is logged and ignored), else "desktop".
std::string ResolveChannel(const std::optional<std::string>& fromCommandLine, const char* fromEnvironment);

// args excludes the program name. exeDir gives the default data folder.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args, const std::string& exeDir);
std::string CommandLineUsage();

}  // namespace seekwell
