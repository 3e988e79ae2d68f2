#pragma once
// Lives and the clock that brings them back: one life per NextLifeAddSecsValue seconds up to
// LifeCountMax, including the time the game was closed (the due date is persisted and every
// life that fell due meanwhile is added). At the cap the clock stops; the first loss at the cap
// starts a full interval. Lives never go below 0 and may exceed the cap (gifts, purchases).
#include <cstdint>
#include <memory>

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Task.h"

namespace korvix {

class LivesClock {
 public:
  static constexpr const char* SAVEDATA_LIFE_COUNTER = "savedata_life_counter";                      // int
  static constexpr const char* SAVEDATA_LIFE_COUNTER_NEXT_DATE = "savedata_life_counter_next_date";  // text (ticks)
  // The latest moment the lives clock has counted up to (ticks text): lives never come back
  // faster than real time, whichever way the device's clock is moved.
  static constexpr const char* SAVEDATA_LIFE_CLOCK_SEEN = "savedata_life_clock_seen";  // text (ticks)

  // From the configuration (start parameters); -1 before the store is up.
  static int32_t LifeCountMax;
  static int32_t NextLifeAddSecsValue;

  static platform::Event<int32_t> OnLifeCountChangedEvent;
  // Seconds until the next life, once per second while one is pending.
  static platform::Event<double> OnNextLifeSecsChanged;

  // -1 until the start values or the saved counters are in place.
  static int32_t LifeCount() { return mLifeCount; }
  static void SetLifeCount(int32_t value);
  static void IncreaseLifeCount() { IncreaseLifeCount(1); }
  static void IncreaseLifeCount(int32_t addval);
  static void DecreaseLifeCount() { IncreaseLifeCount(-1); }

  static platform::Ticks NextLifeDate();
  // Seconds from now until the next life is due; negative when the date has passed.
  static double NextLifeCountSecs();
  // The due date moves to (now, or the current due date) plus one interval.
  static void NextLifeDateUpdate(bool fromNowDate);
  // One pass of the regeneration clock (what the lives task does every second).
  static void NextLifeCheckStep();
  // The time the lives clock counts by. It follows the device's clock forwards, never
  // backwards: a clock set back leaves it where it was and it goes on from there at the pace the
  // device's clock moves; a clock set right again is caught up without counting the set-back
  // stretch twice. A run starts where the last one left it when the device's clock is behind
  // that (saved with the lives).
  static platform::Ticks LivesNow();

  // Reads the stored due date and starts the once-a-second task on the running App.
  static void StartLivesClock();
  static void StopLivesClock();
  static bool LivesClockRunning();

  static void ResetLivesClock();

 private:
  static platform::Ticks LifeIntervalTicks();
  static platform::Task NextLifeChecker(std::shared_ptr<int> token);

  static int32_t mLifeCount;
  static bool sNextLifeDateSet;
  static platform::Ticks mNextLifeDate;
  static bool sSecsChanged;
  static platform::TaskHandle sLivesTask;
  static std::shared_ptr<int> sLivesToken;
  static bool sSeenLoaded;
  static platform::Ticks sSeen;      // LivesNow() at the last look
  static platform::Ticks sLastWall;  // the device's clock at the last look
};

}  // namespace korvix
