/*
 * Turns the program's arguments into a CommandLineResult, and holds the help text and the rules
 * for store channel names. ParseCommandLine walks the arguments once, from left to right: each is
 * split into a name and an optional inline value, matched against the known options, and its value
 * checked before it is stored. The first bad argument ends the walk with a message, while rules
 * that span several options are checked after the last one. ResolveChannel is a separate step for
 * the caller, which passes in the environment's value, so the parser itself never reads the
 * environment.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "content/FileUtils.h"
#include "content/InternetChecker.h"
#include "platform/Log.h"

namespace seekwell {
namespace {

// Whole-text decimal parse within [lo, hi].
template <class T>
std::optional<T> ParseNumber(const std::string& text, T lo, T hi) {
  T v{};
  // from_chars skips no spaces and takes no leading '+', and for an unsigned T no '-' either, so
  // "--seed -1" fails here rather than wrapping round to a huge number.
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Each test catches a different input: "12x" parses as 12 but leaves p on the 'x', a number too
  // large for T sets ec and leaves v at 0, and a well-formed number may still lie outside lo to
  // hi. ec has to be tested as well as the range, because 0 can be a permitted value.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// Splits at the first lower-case 'x': "1280x720" gives "1280" and "720", while "1280x720x2" fails
// because "720x2" is not a whole number. w and h are written only once both halves are valid, so a
// failure leaves the caller's values as they were.
bool ParseWindow(const std::string& text, int& w, int& h) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  auto pw = ParseNumber<int>(text.substr(0, x), 320, 16384);
  auto ph = ParseNumber<int>(text.substr(x + 1), 240, 16384);
  if (!pw || !ph) return false;
  w = *pw;
  h = *ph;
  return true;
}

}  // namespace

// The limits and defaults in this text are typed by hand, such as 0 to 16 threads or 320x240. A
// change to a range in ParseCommandLine or ParseWindow has to be repeated here.
std::string CommandLineUsage() {
  return "Usage: seekwell [options]\n"
         "  --data DIR          folder of the shipped game data (default: \"data\" beside the program,\n"
         "                      else ../share/seekwell from the program's folder)\n"
         "  --save-dir DIR      folder for preferences, downloads and output.log\n"
         "                      (default: preferences and downloads in $XDG_DATA_HOME/seekwell or\n"
         "                      ~/.local/share/seekwell, output.log in $XDG_STATE_HOME/seekwell or\n"
         "                      ~/.local/state/seekwell)\n"
         "  --seed N            seed of the random generator (default: from the clock)\n"
         "  --now TIME          start the UTC clock at TIME, e.g. 2027-01-31T12:00:00Z; it runs on from there\n"
         "  --headless          no window and no sound\n"
         "  --frames N          stop after N frames (default: 120 headless or with --screenshot;\n"
         "                      a window runs until it is closed)\n"
         "  --window WxH        window size, e.g. 1280x720 (at least 320x240)\n"
         "  --fullscreen        full-screen window\n"
         "  --screenshot FILE   save the last frame as a PNG file\n"
         "  --show-hit-areas    draw the wanted items' hit areas over the picture (F1 switches them)\n"
         "  --level N           start at level N\n"
         "  --load-threads N    threads decoding a level's pictures, 0 to 16 (default: the cores on one\n"
         "                      or two, else one fewer, at most 4; 0 = none, the main thread decodes\n"
         "                      a few a frame)\n"
         "  --content-server URL  origin of the content server, e.g. https://cdn.example.com\n"
         "                      (default: $SEEKWELL_CONTENT_SERVER; none: web content is off)\n"
         "  --probe-url URL     address the network check asks every 5 s, e.g. https://www.example.com/\n"
         "                      (default: $SEEKWELL_PROBE_URL; none: the check is off and the network\n"
         "                      counts as there); without an answer the advert buttons lock\n"
         "  --demo              demo mode\n"
         "  --demo-ui           the screen framework: curtain, panels, a sample screen and popup\n"
         "  --demo-scene NAME   play the shipped crime scene NAME (kitchen, office, ...)\n"
         "  --demo-rescue NAME  one rescue screen: addtime, bomb, lifelose, refill-lives, refill-hints, freecoins\n"
         "  --autoplay [N]      let the bot play N levels (default 1), one JSON line each on stdout\n"
         "                      (--demo, --demo-ui, --demo-scene, --demo-rescue and --autoplay are modes:\n"
         "                      one at a time)\n"
         "  --bot-save          with --autoplay: the bot plays on the save folder's preferences (kill\n"
         "                      trials, soaks); without it the bot never touches the player's save\n"
         "  --until-level N     with --autoplay: stop once the bot has won level N\n"
         "  --ads MODE          desktop adverts: normal (a card to watch or close), never-ready, fail\n"
         "  --channel NAME      store channel the game came through: oppo shows a more-games button\n"
         "                      in the options, vivo a contact note (default: $SEEKWELL_CHANNEL,\n"
         "                      else desktop)\n"
         "  --help              show this text\n"
         "  --version           show the game's version\n";
}

// The ranges are spelt out instead of using isalnum, so the answer does not depend on the locale,
// and upper-case letters are refused.
bool IsChannelName(const std::string& name) {
  if (name.empty() || name.size() > 32) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string ResolveChannel(const std::optional<std::string>& fromCommandLine, const char* fromEnvironment) {
  // Not checked again: ParseCommandLine has already refused a --channel value that is not a
  // channel name.
  if (fromCommandLine) return *fromCommandLine;
  // An unset variable and an empty one both fall through to "desktop" without a log line; only a
  // non-empty bad name is reported.
  if (fromEnvironment && *fromEnvironment) {
    if (IsChannelName(fromEnvironment)) return fromEnvironment;
    platform::Log::Error(fmt::format("[Seekwell] SEEKWELL_CHANNEL '{}' is not a channel name: the desktop channel is used",
                                     fromEnvironment));
  }
  return "desktop";
}

// An option given twice keeps its last value, since each match simply overwrites the field. On
// failure the result still holds whatever was parsed before the bad argument, so callers must look
// at ok before using the options.
CommandLineResult ParseCommandLine(const std::vector<std::string>& args, const std::string& exeDir) {
  CommandLineResult r;
  auto& o = r.options;
  o.dataDir = exeDir.empty() ? "data" : exeDir + "/data";
  // r is captured by reference but returned by value, so "return fail(...)" hands back a copy with
  // the message set.
  auto fail = [&r](std::string message) {
    r.ok = false;
    r.error = std::move(message);
    return r;
  };

  // The modes given, in the order given: at most one may be (each builds its own world).
  std::vector<std::string> modes;
  // Repeating one mode is harmless: "--demo --demo" is stored once and passes the check for more
  // than one mode at the end.
  auto mode = [&modes](const std::string& name) {
    if (std::find(modes.begin(), modes.end(), name) == modes.end()) modes.push_back(name);
  };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i];
    std::optional<std::string> inlineValue;
    if (name.rfind("--", 0) == 0) {
      if (const auto eq = name.find('='); eq != std::string::npos) {
        // The value has to be copied out before resize cuts it off the name.
        inlineValue = name.substr(eq + 1);
        name.resize(eq);
      }
    }
    // The value of an option that takes one: "--opt VALUE" or "--opt=VALUE".
    // A following argument that is itself an option is not taken as the value
    // ("--data --headless" lacks its folder).
    auto value = [&]() -> std::optional<std::string> {
      // "--data=" yields an empty value, not a missing one, which is why the options that take
      // text also test for empty.
      if (inlineValue) return inlineValue;
      // Taking the next argument moves i on, so the loop does not read it again as an option. Only
      // a leading "--" bars it: "--seed -5" does take "-5", and the number check then names it in
      // the error. A value that itself starts with "--" must be written with '='.
      if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) return args[++i];
      return std::nullopt;
    };
    // Returns false for a switch given a value, as in "--headless=1", and leaves the target unset.
    auto flag = [&](bool& target) {
      if (inlineValue) return false;
      target = true;
      return true;
    };

    // Help does not cut the parse short: later arguments are still checked, so "--help --bogus" is
    // an error.
    if (name == "--help" || name == "-h") {
      if (!flag(o.help)) return fail(fmt::format("option {} takes no value", name));
    } else if (name == "--version") {
      if (!flag(o.version)) return fail(fmt::format("option {} takes no value", name));
    } else if (name == "--headless") {
      if (!flag(o.headless)) return fail(fmt::format("option {} takes no value", name));
    } else if (name == "--fullscreen") {
      if (!flag(o.fullscreen)) return fail(fmt::format("option {} takes no value", name));
    } else if (name == "--show-hit-areas") {
      if (!flag(o.showHitAreas)) return fail(fmt::format("option {} takes no value", name));
    } else if (name == "--demo") {
      if (!flag(o.demo)) return fail(fmt::format("option {} takes no value", name));
      mode(name);
    } else if (name == "--demo-ui") {
      if (!flag(o.demoUi)) return fail(fmt::format("option {} takes no value", name));
      mode(name);
    } else if (name == "--autoplay") {
      // An optional number of levels: "--autoplay", "--autoplay 5" or "--autoplay=5".
      o.autoplay = true;
      mode(name);
      // The next argument counts as the number only if it starts with a digit. "--autoplay
      // --headless" therefore keeps the default of 1 level, "--autoplay 5x" is taken and refused,
      // and "--autoplay five" leaves "five" to be reported as an unexpected argument. The cast is
      // needed because isdigit is undefined for negative char values.
      if (inlineValue || (i + 1 < args.size() && !args[i + 1].empty() &&
                          std::isdigit(static_cast<unsigned char>(args[i + 1][0])))) {
        auto v = value();
        auto n = v ? ParseNumber<int>(*v, 1, 100000) : std::nullopt;
        if (!n) return fail(fmt::format("option --autoplay takes a number of levels from 1, got '{}'", v.value_or("")));
        o.autoplayLevels = *n;
      }
    } else if (name == "--bot-save") {
      if (!flag(o.botSave)) return fail(fmt::format("option {} takes no value", name));
    } else if (name == "--demo-scene") {
      auto v = value();
      if (!v || v->empty()) return fail(fmt::format("option {} needs a scene name", name));
      o.demoScene = *v;
      mode(name);
    } else if (name == "--demo-rescue") {
      auto v = value();
      if (!v || v->empty()) return fail(fmt::format("option {} needs a screen name", name));
      o.demoRescue = *v;
      mode(name);
    } else if (name == "--data" || name == "--save-dir" || name == "--screenshot") {
      auto v = value();
      if (!v || v->empty()) return fail(fmt::format("option {} needs a non-empty value", name));
      if (name == "--data") {
        o.dataDir = *v;
        o.dataDirGiven = true;
      }
      else if (name == "--save-dir") o.saveDir = *v;
      else o.screenshot = *v;
    } else if (name == "--seed") {
      auto v = value();
      auto n = v ? ParseNumber<uint64_t>(*v, 0, std::numeric_limits<uint64_t>::max()) : std::nullopt;
      if (!n) return fail(fmt::format("option --seed needs a whole number from 0 to {}, got '{}'",
                                      std::numeric_limits<uint64_t>::max(), v.value_or("")));
      o.seed = *n;
    } else if (name == "--frames") {
      auto v = value();
      auto n = v ? ParseNumber<int>(*v, 1, std::numeric_limits<int>::max()) : std::nullopt;
      if (!n) return fail(fmt::format("option --frames needs a whole number of 1 or more, got '{}'", v.value_or("")));
      o.frames = *n;
    } else if (name == "--load-threads") {
      auto v = value();
      // 0 is a real choice here (no threads), so the default is -1, which this range keeps from
      // being typed.
      auto n = v ? ParseNumber<int>(*v, 0, 16) : std::nullopt;
      if (!n) return fail(fmt::format("option --load-threads needs a whole number from 0 to 16, got '{}'", v.value_or("")));
      o.loadThreads = *n;
    } else if (name == "--level") {
      auto v = value();
      auto n = v ? ParseNumber<int>(*v, 1, 1'000'000) : std::nullopt;
      if (!n) return fail(fmt::format("option --level needs a level number from 1, got '{}'", v.value_or("")));
      o.level = *n;
    } else if (name == "--until-level") {
      auto v = value();
      auto n = v ? ParseNumber<int>(*v, 1, 1'000'000) : std::nullopt;
      if (!n) return fail(fmt::format("option --until-level needs a level number from 1, got '{}'", v.value_or("")));
      o.untilLevel = *n;
    } else if (name == "--ads") {
      auto v = value();
      if (!v || (*v != "normal" && *v != "never-ready" && *v != "fail"))
        return fail(fmt::format("option --ads needs normal, never-ready or fail, got '{}'", v.value_or("")));
      o.ads = *v;
    } else if (name == "--channel") {
      auto v = value();
      if (!v || !IsChannelName(*v))
        return fail(fmt::format("option --channel needs a name of a-z, 0-9, - and _ (e.g. oppo), got '{}'",
                                v.value_or("")));
      o.channel = *v;
    } else if (name == "--content-server") {
      auto v = value();
      // The normalised form is what gets stored, not the text as typed; no result means the
      // address was refused.
      auto origin = v ? korvix::FileUtils::NormalizeContentServer(*v) : std::nullopt;
      if (!origin)
        return fail(fmt::format("option --content-server needs https://host (or http:// on this machine), got '{}'",
                                v.value_or("")));
      o.contentServer = *origin;
    } else if (name == "--probe-url") {
      auto v = value();
      auto url = v ? korvix::InternetChecker::NormalizeProbeAddress(*v) : std::nullopt;
      if (!url)
        return fail(fmt::format("option --probe-url needs https://... (or http:// on this machine), got '{}'",
                                v.value_or("")));
      o.probeUrl = *url;
    } else if (name == "--now") {
      auto v = value();
      auto t = v ? platform::ParseIso8601(*v) : std::nullopt;
      if (!t) return fail(fmt::format("option --now needs a UTC time like 2027-01-31T12:00:00Z, got '{}'",
                                      v.value_or("")));
      o.now = *t;
    } else if (name == "--window") {
      auto v = value();
      if (!v || !ParseWindow(*v, o.windowWidth, o.windowHeight))
        return fail(fmt::format("option --window needs WIDTHxHEIGHT (at least 320x240) like 1280x720, got '{}'", v.value_or("")));
    } else if (name.rfind("-", 0) == 0) {
      // No branch has called value() on this path, so args[i] is still the argument as typed, with
      // any "=value" that was cut from name.
      return fail(fmt::format("unknown option '{}'", args[i]));
    } else {
      return fail(fmt::format("unexpected argument '{}'", args[i]));
    }
  }
  // Checked after the loop, so a malformed option is reported before a clash of modes. The message
  // names the first two modes in the order given.
  if (modes.size() > 1)
    return fail(fmt::format("{} and {} are different modes; give one of them", modes[0], modes[1]));
  // This too has to wait for the end, so that --bot-save may come before --autoplay.
  if (o.botSave && !o.autoplay) return fail("option --bot-save goes with --autoplay");
  r.ok = true;
  return r;
}

}  // namespace seekwell
