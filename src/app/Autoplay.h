#pragma once
// The autoplay bot: plays levels of the shipped content through the real input path (taps at
// the wanted items' screen positions, on the hint and pause buttons; one-finger pans to look
// around the picture and two-finger pinches to zoom in on an item too small for a fingertip
// and back out), with some mistakes, a hint now and then, and sometimes letting the time run
// out, and reports one JSON line per level attempt. It drives the level controller directly: load level N, play, take the result, on to
// level N + 1.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class App;
}

namespace seekwell {

// What the bot sets out to do in a level (chosen at random per level unless forced).
enum class AutoplayPlan {
  Win,           // find everything (with a few mistakes and hints)
  TimeOut,       // let the timer run out (by idling and mistakes) and decline the offer
  BombOut,       // let the bomb go off and decline the offer (bomb levels)
  Rescue,        // let time or the bomb run out once, take the rescue advert, then win
  PauseRestart,  // pause and choose Restart
};

struct AutoplayOptions {
  int levels = 1;
  int firstLevel = 1;
  // Stop once this level has been won (0: play all `levels` attempts).
  int untilLevel = 0;
  uint64_t seed = 1;
  std::optional<AutoplayPlan> plan;  // forced plan for every level
  // Game seconds a level may take before the bot gives up on it (reported as it stands).
  double levelTimeLimit = 900;
  // Play through the game's own main loop and screens (scene "main"): the bot presses Play on
  // the start screen, plays, closes the finish screen, answers the pause screen by its plan,
  // takes a rescue offer's advert when its plan says so (the desktop advert card answers as
  // --ads decides), declines other offers and the life-lose screen with the back key, and
  // waits for the lives clock when no life is left, as a player can.
  // Otherwise it drives the level controller directly.
  bool mainFlow = false;
};

struct AutoplayLevelReport {
  int level = 0;
  std::string scene, mode, result;
  std::string plan;  // what the bot set out to do: win, timeout, bombout, rescue, pause-restart
  int stars = 0, timeLeft = 0, mistakes = 0, hintsUsed = 0, coins = 0;
  double seconds = 0;      // game seconds the attempt took
  int pans = 0, pinches = 0;  // one-finger pans and two-finger zooms the bot made
  std::string Json() const;
};

// Sets the bot up in `app` (which must have its Services): the store is initialised, then
// levels are played one after the other; `onLevel` gets each level's report and `onDone`
// runs after the last one (the app is asked to quit then).
void StartAutoplay(platform::App& app, const AutoplayOptions& options,
                   std::function<void(const AutoplayLevelReport&)> onLevel, std::function<void()> onDone = nullptr);

}  // namespace seekwell
