#include "core/LivesClock.h"

#include <algorithm>

#include "core/StoreSupport.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

namespace korvix {

using platform::Ticks;

int32_t LivesClock::LifeCountMax = -1;
int32_t LivesClock::NextLifeAddSecsValue = -1;
platform::Event<int32_t> LivesClock::OnLifeCountChangedEvent;
platform::Event<double> LivesClock::OnNextLifeSecsChanged;
int32_t LivesClock::mLifeCount = -1;
bool LivesClock::sNextLifeDateSet = false;
Ticks LivesClock::mNextLifeDate = 0;
bool LivesClock::sSecsChanged = true;
platform::TaskHandle LivesClock::sLivesTask;
std::shared_ptr<int> LivesClock::sLivesToken;
bool LivesClock::sSeenLoaded = false;
Ticks LivesClock::sSeen = 0;
Ticks LivesClock::sLastWall = 0;

namespace {
const platform::StaticState::Registration kReset{"LivesClock", &LivesClock::ResetLivesClock};
// A forward move of the device's clock beyond this between two looks (once a second in play) is
// the clock being set, not time passing.
constexpr Ticks kClockChange = 3600 * platform::kTicksPerSecond;
}

Ticks LivesClock::LivesNow() {
  const Ticks wall = store::Now();
  if (!sSeenLoaded) {
    // Where the last run left the lives clock: a device clock behind it was set back while the
    // game was closed, and that stretch is not counted.
    sSeenLoaded = true;
    sSeen = store::ReadDate(SAVEDATA_LIFE_CLOCK_SEEN, 0);
    if (wall < sSeen)
      platform::Log::Warn("[GlobalGameData] the clock stands behind the lives clock's last run (set back); lives "
                          "count on from where they were");
    sSeen = std::max(sSeen, wall);
    sLastWall = wall;
    return sSeen;
  }
  const Ticks moved = wall - sLastWall;
  const Ticks behind = sSeen - sLastWall;  // how far a set-back left the device's clock behind
  sLastWall = wall;
  if (moved < 0) {
    platform::Log::Warn("[GlobalGameData] clock set back: lives count on from where they were");
    return sSeen;
  }
  // Forwards, the time the device's clock moved counts. A jump of more than kClockChange while
  // the clock stands behind is the clock being set (right again, or further): it first closes
  // the gap, so the set-back stretch is not counted twice.
  if (behind > 0 && moved > kClockChange) sSeen += std::max<Ticks>(0, moved - behind);
  else sSeen += moved;
  sSeen = std::max(sSeen, wall);
  return sSeen;
}

Ticks LivesClock::LifeIntervalTicks() {
  // A life takes at least one second: a configuration with 0 or a negative interval must not
  // make the catch-up loop hand out lives without end.
  const int32_t secs = NextLifeAddSecsValue < 1 ? 1 : NextLifeAddSecsValue;
  return static_cast<Ticks>(secs) * platform::kTicksPerSecond;
}

void LivesClock::SetLifeCount(int32_t value) {
  if (value == mLifeCount) return;
  // A loss taken at full lives starts the clock with a full interval.
  if (value < mLifeCount && mLifeCount == LifeCountMax) NextLifeDateUpdate(true);
  mLifeCount = value < 0 ? 0 : value;
  OnLifeCountChangedEvent.Invoke(mLifeCount);
}

void LivesClock::IncreaseLifeCount(int32_t addval) { SetLifeCount(store::SaturatingAdd(mLifeCount, addval)); }

Ticks LivesClock::NextLifeDate() {
  if (!sNextLifeDateSet) {
    mNextLifeDate = LivesNow() + 60 * platform::kTicksPerSecond;
    sNextLifeDateSet = true;
  }
  return mNextLifeDate;
}

double LivesClock::NextLifeCountSecs() {
  return static_cast<double>(NextLifeDate() - LivesNow()) / static_cast<double>(platform::kTicksPerSecond);
}

void LivesClock::NextLifeDateUpdate(bool fromNowDate) {
  const Ticks from = fromNowDate ? LivesNow() : NextLifeDate();
  mNextLifeDate = from + LifeIntervalTicks();
  sNextLifeDateSet = true;
}

void LivesClock::NextLifeCheckStep() {
  if (mLifeCount >= LifeCountMax) return;
  const Ticks now = LivesNow();
  const Ticks interval = LifeIntervalTicks();
  // A due date can never lie more than one interval ahead. If it does, the clock was set back
  // (here or while the game was closed): wait one interval from now, no more, no less.
  if (NextLifeDate() > now + interval) {
    platform::Log::Warn("[GlobalGameData] next-life date lies beyond one interval (clock set back); restarting it from now");
    mNextLifeDate = now + interval;
  }
  if (mNextLifeDate <= now) {
    if (sSecsChanged) {
      sSecsChanged = false;
      // Every life that fell due meanwhile; the time already run towards the next one carries over.
      while (mNextLifeDate <= now) {
        if (mLifeCount >= LifeCountMax) break;
        IncreaseLifeCount();
        NextLifeDateUpdate(false);
      }
    } else {
      // The clock had stopped at the cap and lives fell below it without passing through the
      // cap (a loss from above it): start a full interval rather than handing out the stale time.
      NextLifeDateUpdate(true);
    }
  }
  if (mNextLifeDate > now) {
    const double secs = static_cast<double>(mNextLifeDate - now) / static_cast<double>(platform::kTicksPerSecond);
    if (!OnNextLifeSecsChanged.Empty()) OnNextLifeSecsChanged.Invoke(secs);
    sSecsChanged = true;
  }
}

platform::Task LivesClock::NextLifeChecker(std::shared_ptr<int> token) {
  (void)token;
  const Ticks now = LivesNow();
  mNextLifeDate = store::ReadDate(SAVEDATA_LIFE_COUNTER_NEXT_DATE, now + LifeIntervalTicks());
  sNextLifeDateSet = true;
  sSecsChanged = true;
  while (true) {
    NextLifeCheckStep();
    // Real time: the clock keeps counting while the game's time scale is 0 (paused).
    co_await platform::WaitRealtime(1.0);
  }
}

void LivesClock::StartLivesClock() {
  StopLivesClock();
  sLivesToken = std::make_shared<int>(0);
  if (auto* app = platform::App::Get()) sLivesTask = app->StartTask(NextLifeChecker(sLivesToken), "GlobalGameData.NextLifeChecker");
}

void LivesClock::StopLivesClock() {
  if (store::TaskAlive(sLivesToken)) sLivesTask.Stop();
  sLivesTask = {};
  sLivesToken.reset();
}

bool LivesClock::LivesClockRunning() { return store::TaskAlive(sLivesToken) && sLivesTask.Running(); }

void LivesClock::ResetLivesClock() {
  StopLivesClock();
  LifeCountMax = -1;
  NextLifeAddSecsValue = -1;
  OnLifeCountChangedEvent.Clear();
  OnNextLifeSecsChanged.Clear();
  mLifeCount = -1;
  sNextLifeDateSet = false;
  mNextLifeDate = 0;
  sSecsChanged = true;
  sSeenLoaded = false;
  sSeen = 0;
  sLastWall = 0;
}

}  // namespace korvix
