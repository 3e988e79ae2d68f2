/*
 * Holds the player's running state, such as level, stars, coins, lives and hints, in static fields
 * and moves it between memory, the preferences and event listeners. Init starts a task that loads
 * the configuration, settles version and cohort, fills the counters from the start parameters and
 * the saved data, and then starts a second task that hands out lives by the clock. The counter
 * setters change memory and raise events; the save methods are what carry the counters to the
 * preferences. Start-up order matters: the cohort is settled before the start parameters are read,
 * and the counters are in place before the lives clock starts.
 */
#include "core/GlobalGameData.h"

#include <cmath>
#include <limits>

#include "core/CoreRandom.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/Services.h"

namespace korvix {

using platform::Ticks;

namespace {

// One hour in ticks, so that it compares directly with the difference of two dates.
constexpr Ticks kHour = platform::kTicksPerSecond * 3600;
// Largest tick count a date can have (9999-12-31 23:59:59.9999999).
constexpr Ticks kMaxDateTicks = 3'155'378'975'999'999'999LL;

// Nearest integer of a single-precision product, halves to the even neighbour.
int32_t RoundToEvenInt(float v) {
  // std::round takes halves away from zero, so exact halves get a second formula: 2.5 becomes 2 *
  // round(1.25) = 2 and 3.5 becomes 2 * round(1.75) = 4. The work is done in double, which holds
  // every float exactly.
  const double d = static_cast<double>(v);
  double r = std::round(d);
  if (std::fabs(d - std::trunc(d)) == 0.5) r = 2.0 * std::round(d / 2.0);
  // Only NaN differs from itself. It becomes 0 here, because the comparisons below would both be
  // false for it and the cast of a NaN to an integer is undefined.
  if (!(r == r)) return 0;
  // Converting a double outside the int32_t range is undefined as well, so a huge product ends at
  // the nearest limit instead.
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(r);
}

// Adds in 64 bits and stops at the int32_t limits: 2147483647 + 1 stays 2147483647 rather than
// wrapping to a negative counter. The second operand is 64-bit so that callers can pass a negated
// int32_t or a multiplied reward without narrowing it first.
int32_t SaturatingAdd(int32_t a, int64_t b) {
  const int64_t s = static_cast<int64_t>(a) + b;
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(s);
}

// Gives callers a record to read before Init has loaded one. The fallback has the field
// initialisers of GameConfig, for example 200 for CoinsForReward, and is built once on first use.
// The reference into cfg is good only as long as cfg keeps that record, so it should not be held
// across a reload.
const GameConfig& CfgOrDefaults() {
  static const GameConfig defaults;
  return GlobalGameData::cfg ? *GlobalGameData::cfg : defaults;
}

// A task's coroutine takes a copy of its token as a parameter and the class keeps another. While
// the coroutine frame exists the count is at least 2; when the frame is destroyed its copy goes
// and the count falls to 1, which reads as not alive.
bool TaskAlive(const std::shared_ptr<int>& token) { return token && token.use_count() > 1; }

}  // namespace

// --- Static state ----------------------------------------------------------------------------

bool GlobalGameData::Pause = false;
GlobalGameData::GameStates GlobalGameData::CurrentGameState = GlobalGameData::GameStates::Other;
// Filled by CalculateRewardData and read by GetReward and FinishScreenRewardValue, so the amount
// shown and the amount paid come from the same numbers.
GlobalGameData::RewardData GlobalGameData::curRewardData;
int32_t GlobalGameData::bombSecs = 0;
int32_t GlobalGameData::tutorBombSecs = 0;
int32_t GlobalGameData::MissClickTimePenalty = 0;
int32_t GlobalGameData::RewardTimeStandartMode = 0;
int32_t GlobalGameData::RewardTimeBombMode = 0;
int32_t GlobalGameData::RewardHintStandartMode = 0;
int32_t GlobalGameData::RewardHintBombMode = 0;
// -1 until start-up has read the start parameters. With mLifeCount also at -1, the lives clock
// sees the count at its cap and does nothing.
int32_t GlobalGameData::LifeCountMax = -1;
int32_t GlobalGameData::NextLifeAddSecsValue = -1;
GameConfig::ConfigPtr GlobalGameData::cfg;
std::shared_ptr<IPurchaseItemsConfig> GlobalGameData::s_PurchaseItemsConfig;

platform::Event<> GlobalGameData::OnSettingsChangedEvent;
platform::Event<int32_t> GlobalGameData::OnBoosterHintCountChangedEvent;
platform::Event<int32_t> GlobalGameData::OnLevelChangedEvent;
platform::Event<int32_t> GlobalGameData::OnStarsScoreChangedEvent;
platform::Event<int32_t> GlobalGameData::OnCoinsCountChangedEvent;
platform::Event<int32_t> GlobalGameData::OnLifeCountChangedEvent;
platform::Event<double> GlobalGameData::OnNextLifeSecsChanged;
platform::Event<int32_t> GlobalGameData::OnTimerUpdateEvent;

int32_t GlobalGameData::musicEnabled = -1;
int32_t GlobalGameData::soundsEnabled = -1;
int32_t GlobalGameData::vibroEnabled = -1;
// -1 means no value has been set yet, here and for coins and lives below. Start-up gives its start
// values only to counters that still hold -1.
int32_t GlobalGameData::boosterHintCount = -1;
LevelDiffPtr GlobalGameData::levelDifficulty;
int32_t GlobalGameData::level = 1;
int32_t GlobalGameData::mStarsScore = 0;
int32_t GlobalGameData::mCoinsCount = -1;
int32_t GlobalGameData::mLifeCount = -1;
// Tells whether mNextLifeDate holds a real date. A separate flag is used, so no tick value has to
// be reserved to mean "unset".
bool GlobalGameData::sNextLifeDateSet = false;
Ticks GlobalGameData::mNextLifeDate = 0;
// True while the countdown has been seen running, or at its start; false once due lives were paid
// out and no future date has been seen since. NextLifeCheckStep uses it to tell a date that has
// just come due from a stale one.
bool GlobalGameData::sSecsChanged = true;
int32_t GlobalGameData::timer = 0;
std::string GlobalGameData::mAvailableCohortGroupsStr;
// Pairs of group number and cohort number, in the order of the stored list.
// mAvailableCohortGroupsStr is the readable form of the same pairs and is rebuilt together with
// them.
std::vector<std::pair<int32_t, int32_t>> GlobalGameData::mAvailableCohortGroups;
int32_t GlobalGameData::mCurCohortType = static_cast<int32_t>(CohortTypes::A);
int32_t GlobalGameData::mCanSendAmplitude = -1;
bool GlobalGameData::sInited = false;
std::string GlobalGameData::sAppVersion = "1.0";
platform::TaskHandle GlobalGameData::sInitTask;
platform::TaskHandle GlobalGameData::sLivesTask;
// The class's own copies of the task tokens; see TaskAlive. Resetting one makes its task count as
// not alive.
std::shared_ptr<int> GlobalGameData::sInitToken;
std::shared_ptr<int> GlobalGameData::sLivesToken;

// --- Services --------------------------------------------------------------------------------

platform::Prefs& GlobalGameData::prefs() {
  if (auto* services = platform::Services::Get()) return services->prefs();
  // Without the services of a run (tools, early tests) the store still works, in memory.
  static platform::Prefs memoryOnly("");
  return memoryOnly;
}

// The services' clock comes first, so a run with its own clock governs the lives and session dates
// too. The system clock serves only when no services exist.
Ticks GlobalGameData::Now() {
  if (auto* services = platform::Services::Get()) return services->clock().Now();
  static platform::SystemClock system;
  return system.Now();
}

Ticks GlobalGameData::LifeIntervalTicks() {
  // A life takes at least one second: a configuration with 0 or a negative interval must not
  // make the catch-up loop hand out lives without end.
  const int32_t secs = NextLifeAddSecsValue < 1 ? 1 : NextLifeAddSecsValue;
  // Widened before multiplying, because the tick count of even a few minutes does not fit in 32
  // bits.
  return static_cast<Ticks>(secs) * platform::kTicksPerSecond;
}

std::string GlobalGameData::DateText(Ticks t) { return platform::TicksToText(t); }

// Reads what DateText wrote. A missing key is normal and gives the fallback silently; a stored
// text that does not parse or lies outside the date range also gives the fallback, but with a
// warning. The stored text is not corrected here, so the warning returns on each read until a new
// date is saved.
Ticks GlobalGameData::ReadDate(const char* key, Ticks fallback) {
  if (!prefs().HasKey(key)) return fallback;
  const std::string text = prefs().GetString(key, "");
  auto ticks = platform::TicksFromText(text);
  if (!ticks || *ticks < 0 || *ticks > kMaxDateTicks) {
    platform::Log::Warn("[GlobalGameData] stored date " + std::string(key) + " is not a date ('" + text +
                        "'); using the default");
    return fallback;
  }
  return *ticks;
}

// --- Settings --------------------------------------------------------------------------------

bool GlobalGameData::MusicEnabled() {
  // The preferences are asked once and the answer is kept, so a later change made directly in the
  // preferences is not noticed. Sounds and vibration work the same way, except that vibration is
  // on when nothing is stored.
  if (musicEnabled == -1) musicEnabled = prefs().GetInt(MUSIC_ON, 0);
  return musicEnabled == 1;
}
void GlobalGameData::SetMusicEnabled(bool on) {
  musicEnabled = on ? 1 : 0;
  prefs().SetInt(MUSIC_ON, musicEnabled);
  prefs().Save();
  OnSettingsChangedEvent.Invoke();
}
bool GlobalGameData::SoundsEnabled() {
  if (soundsEnabled == -1) soundsEnabled = prefs().GetInt(SOUNDS_ON, 0);
  return soundsEnabled == 1;
}
void GlobalGameData::SetSoundsEnabled(bool on) {
  soundsEnabled = on ? 1 : 0;
  prefs().SetInt(SOUNDS_ON, soundsEnabled);
  prefs().Save();
  OnSettingsChangedEvent.Invoke();
}
bool GlobalGameData::VibroEnabled() {
  if (vibroEnabled == -1) vibroEnabled = prefs().GetInt(VIBRO_ON, 1);
  return vibroEnabled == 1;
}
void GlobalGameData::SetVibroEnabled(bool on) {
  vibroEnabled = on ? 1 : 0;
  prefs().SetInt(VIBRO_ON, vibroEnabled);
  prefs().Save();
  OnSettingsChangedEvent.Invoke();
}

// --- Counters --------------------------------------------------------------------------------

void GlobalGameData::SetLevel(int32_t value) {
  if (value < 1) {
    platform::Log::Warn("[GlobalGameData] level " + std::to_string(value) + " is not a level; using 1");
    value = 1;
  }
  // Setting the current level again does nothing: its record is not reloaded and the stars stay.
  // getSavedData relies on this when it runs a second time during start-up.
  if (value == level) return;
  level = value;
  // The record is replaced and the stars are cleared before the event, so a listener already finds
  // the new level complete. The stars are written directly, without OnStarsScoreChangedEvent.
  levelDifficulty = LevelSettings::GetLevel(level);
  mStarsScore = 0;
  OnLevelChangedEvent.Invoke(level);
}

void GlobalGameData::LevelIncrease() { SetLevel(SaturatingAdd(level, 1)); }
void GlobalGameData::StarsScoreIncrease(int32_t addValue) { SetStarsScore(SaturatingAdd(mStarsScore, addValue)); }
void GlobalGameData::IncreaseBoosterHint(int32_t addVal) { SetBoosterHintCount(SaturatingAdd(boosterHintCount, addVal)); }
void GlobalGameData::IncreaseLifeCount(int32_t addval) { SetLifeCount(SaturatingAdd(mLifeCount, addval)); }

void GlobalGameData::SetStarsScore(int32_t value) {
  if (value == mStarsScore) return;
  mStarsScore = value;
  OnStarsScoreChangedEvent.Invoke(mStarsScore);
}

void GlobalGameData::SetCoinsCount(int32_t value) {
  if (value == mCoinsCount) return;
  // Coins do not go below 0, and listeners receive the clamped number rather than the one passed
  // in.
  mCoinsCount = value < 0 ? 0 : value;
  OnCoinsCountChangedEvent.Invoke(mCoinsCount);
}

void GlobalGameData::IncreaseCoins(int32_t addVal, const std::string&) { SetCoinsCount(SaturatingAdd(mCoinsCount, addVal)); }

bool GlobalGameData::DecreaseCoins(int32_t decreaseval, const std::string& comment) {
  if (decreaseval < 0) {
    // Spending a negative amount would hand out coins.
    platform::Log::Warn("[GlobalGameData] DecreaseCoins by " + std::to_string(decreaseval) + " refused (" + comment + ")");
    return false;
  }
  // A purchase is all or nothing: with 100 coins, a price of 150 returns false, leaves the 100
  // untouched and raises no event.
  if (mCoinsCount < decreaseval) return false;
  // Widened before the minus sign, so the negation is done in 64 bits.
  SetCoinsCount(SaturatingAdd(mCoinsCount, -static_cast<int64_t>(decreaseval)));
  return true;
}

void GlobalGameData::SetBoosterHintCount(int32_t value) {
  if (value == boosterHintCount) return;
  boosterHintCount = value;
  OnBoosterHintCountChangedEvent.Invoke(boosterHintCount);
}

void GlobalGameData::DecreaseBoosterHint() {
  // At 0 hints the call is ignored without an event. A count of -1, not yet set, is left alone
  // too, so start-up can still recognise it.
  if (boosterHintCount > 0) SetBoosterHintCount(boosterHintCount - 1);
}

// A loss below full lives leaves the running countdown alone. With a cap of 3, going from 3 to 2
// starts a full interval, and going from 2 to 1 keeps the time already waited. The date test has
// to come before mLifeCount changes, since it needs the old count.
void GlobalGameData::SetLifeCount(int32_t value) {
  if (value == mLifeCount) return;
  // A loss taken at full lives starts the clock with a full interval.
  if (value < mLifeCount && mLifeCount == LifeCountMax) NextLifeDateUpdate(true);
  mLifeCount = value < 0 ? 0 : value;
  OnLifeCountChangedEvent.Invoke(mLifeCount);
}

void GlobalGameData::SetTimer(int32_t value) {
  if (value == timer) return;
  timer = value < 0 ? 0 : value;
  OnTimerUpdateEvent.Invoke(timer);
}

int32_t GlobalGameData::SessionsCount() { return prefs().GetInt(SESSIONS_COUNTER, 0); }

// --- Lives clock -----------------------------------------------------------------------------

Ticks GlobalGameData::NextLifeDate() {
  // Before the lives clock or a loss has set a date, the first question fixes one a minute ahead.
  // It is stored, not worked out anew, so repeated calls count down to the same moment.
  if (!sNextLifeDateSet) {
    mNextLifeDate = Now() + 60 * platform::kTicksPerSecond;
    sNextLifeDateSet = true;
  }
  return mNextLifeDate;
}

double GlobalGameData::NextLifeCountSecs() {
  // Can be negative when the date has passed and the clock's next step has not yet handled it.
  return static_cast<double>(NextLifeDate() - Now()) / static_cast<double>(platform::kTicksPerSecond);
}

// With true the wait starts afresh from now. With false the new date follows the old one, so the
// part of the interval that has already run is kept; the catch-up loop needs this.
void GlobalGameData::NextLifeDateUpdate(bool fromNowDate) {
  const Ticks from = fromNowDate ? Now() : NextLifeDate();
  mNextLifeDate = from + LifeIntervalTicks();
  sNextLifeDateSet = true;
}

void GlobalGameData::raiseIfListened(double secs) {
  if (!OnNextLifeSecsChanged.Empty()) OnNextLifeSecsChanged.Invoke(secs);
}

// One step of the lives clock, run by NextLifeChecker. It repairs a date that lies too far ahead,
// pays out the lives that fell due, and reports the seconds left to the next one.
void GlobalGameData::NextLifeCheckStep() {
  // At or above the cap no life is being waited for, so the date is left as it stands and
  // listeners hear nothing.
  if (mLifeCount >= LifeCountMax) return;
  const Ticks now = Now();
  const Ticks interval = LifeIntervalTicks();
  // A due date can never lie more than one interval ahead. If it does, the clock was set back
  // (here or while the game was closed): wait one interval from now, no more, no less.
  if (NextLifeDate() > now + interval) {
    platform::Log::Warn("[GlobalGameData] next-life date lies beyond one interval (clock set back); restarting it from now");
    mNextLifeDate = now + interval;
  }
  if (mNextLifeDate <= now) {
    if (sSecsChanged) {
      // Cleared before the payout and set again below only if a future date results. If the cap
      // stops the loop with the date still in the past, the flag stays false and that old date is
      // not paid out later.
      sSecsChanged = false;
      // Every life that fell due meanwhile; the time already run towards the next one carries over.
      while (mNextLifeDate <= now) {
        // Example with 60-second lives and a date 150 seconds past: the date moves to 90 and 30
        // seconds past and then 30 seconds ahead, giving three lives with half an interval already
        // waited. Reaching the cap ends the loop early, and the remaining elapsed time gives
        // nothing.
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
  // Tests the date again, because the branches above may have moved it. A future date is reported
  // in seconds and marks the countdown as running, which allows the next due date to be paid out.
  if (mNextLifeDate > now) {
    raiseIfListened(static_cast<double>(mNextLifeDate - now) / static_cast<double>(platform::kTicksPerSecond));
    sSecsChanged = true;
  }
}

// The coroutine does not use the token; its copy lives in the frame and shows TaskAlive that the
// task still exists. The loop has no end of its own and runs until stopTasks stops it.
platform::Task GlobalGameData::NextLifeChecker(std::shared_ptr<int> token) {
  (void)token;
  // Starting from the saved date lets the first step pay out lives that fell due while the game
  // was closed. Without a usable date, a full interval starts now.
  mNextLifeDate = ReadDate(SAVEDATA_LIFE_COUNTER_NEXT_DATE, Now() + LifeIntervalTicks());
  sNextLifeDateSet = true;
  sSecsChanged = true;
  while (true) {
    NextLifeCheckStep();
    // Real time: the clock keeps counting while the game's time scale is 0 (paused).
    co_await platform::WaitRealtime(1.0);
  }
}

bool GlobalGameData::LivesClockRunning() { return TaskAlive(sLivesToken) && sLivesTask.Running(); }

// --- Level values ----------------------------------------------------------------------------

int32_t GlobalGameData::LevelTime() {
  // Without a level record, the configured time of the standart mode is used. With a record, a
  // negative time means that it gives none and the time of its own mode applies; 0 is taken as a
  // real value and returned.
  if (!levelDifficulty) return CfgOrDefaults().GetTimeForMode(ModeTypes::standart);
  const int32_t t = levelDifficulty->GetTime();
  if (t < 0) return CfgOrDefaults().GetTimeForMode(levelDifficulty->GetMode());
  return t;
}

int32_t GlobalGameData::BombSecs() {
  // Both values are copied from the start parameters during Init; the level record only chooses
  // between them.
  return levelDifficulty && levelDifficulty->GetTutorBomb() ? tutorBombSecs : bombSecs;
}

// --- Configuration pass-throughs -------------------------------------------------------------

int32_t GlobalGameData::ADStartShowOnLevel_PauseResumeRestart() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_PauseResumeRestart();
}
int32_t GlobalGameData::ADStartShowOnLevel_GameNextLevel() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_GameNextLevel();
}
int32_t GlobalGameData::ADStartShowOnLevel_GameRestart() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_GameRestart();
}
int32_t GlobalGameData::ADStartShowOnLevel_StartLevelStart() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_StartLevelStart();
}
int32_t GlobalGameData::AdsShowInterval_Interstitial() { return CfgOrDefaults().GetAdShowIntervalInterstitial(); }
int32_t GlobalGameData::AdShowIntervalInterstitialByRewarded() {
  return CfgOrDefaults().GetAdShowIntervalInterstitialByRewarded();
}
// The threshold itself is included: at 5, the banner may show from level 5 on. Levels start at 1,
// so a threshold of 0 allows it everywhere.
bool GlobalGameData::CanShowBanner() { return level >= CfgOrDefaults().GetBannerAdsShowAtLevel(); }
int32_t GlobalGameData::RatePopupShowLevel() { return CfgOrDefaults().GetRatePopupShowLevel(); }
int32_t GlobalGameData::RatePopupShowInFirstSession() { return CfgOrDefaults().GetRatePopupShowInFirstSession(); }
bool GlobalGameData::TutorEnabled() { return CfgOrDefaults().GetTutorEnabled(); }
// Off while no configuration is loaded. Most neighbours fall back to the default record instead,
// and ComboScaleShow answers true.
bool GlobalGameData::LevelsConfigCohortEnabled() { return cfg && cfg->GetLevelsConfig(); }
bool GlobalGameData::WinpopupCloseButtonDelay() { return CfgOrDefaults().GetWinpopupCloseButtonDelay(); }
bool GlobalGameData::ComboScaleShow() { return cfg ? cfg->GetComboScale() : true; }
int32_t GlobalGameData::GameConfigVersion() { return cfg ? cfg->ConfigVersion : 0; }
int32_t GlobalGameData::FinishRewardMultiplierKoeff() { return CfgOrDefaults().FinishRewardMultiplierKoeff; }
int32_t GlobalGameData::CoinsForReward() { return CfgOrDefaults().CoinsForReward; }
int32_t GlobalGameData::VibroMistakeMS() { return CfgOrDefaults().VibroMistakeMS; }
int32_t GlobalGameData::VibroItemFoundMS() { return CfgOrDefaults().VibroItemFoundMS; }
int32_t GlobalGameData::VibroItemPreviewFinisAnimMS() { return CfgOrDefaults().VibroItemPreviewFinisAnimMS; }
bool GlobalGameData::AdGameNextLevelBeforeIsActive() { return CfgOrDefaults().AdGameNextLevelBeforeIsActive == 1; }

// --- Rewards ---------------------------------------------------------------------------------

GlobalGameData::RewardData GlobalGameData::CalculateRewardData() {
  // Example: with StarsCoeff 0.5 and 5 stars the product 2.5 rounds to 2 coins, and with TimeCoeff
  // 0.5 and 7 seconds on the timer 3.5 rounds to 4. The result is also kept in curRewardData, so
  // this has to run before GetReward or FinishScreenRewardValue for the level just won.
  const GameConfig& c = CfgOrDefaults();
  RewardData r;
  r.CoinsForStars = RoundToEvenInt(c.StarsCoeff * static_cast<float>(mStarsScore));
  r.CoinsForTimer = RoundToEvenInt(c.TimeCoeff * static_cast<float>(timer));
  curRewardData = r;
  return r;
}

namespace {
// A won level never costs coins, and the doubled reward is never below the plain one, whatever
// the configuration says about the coefficients.
int64_t RewardSum(const GlobalGameData::RewardData& r) {
  // Added in 64 bits, since each part alone can already be at the int32_t limit.
  const int64_t sum = static_cast<int64_t>(r.CoinsForStars) + r.CoinsForTimer;
  return sum < 0 ? 0 : sum;
}
int64_t RewardMultiplier() {
  const int32_t k = GlobalGameData::FinishRewardMultiplierKoeff();
  return k < 1 ? 1 : k;
}
}  // namespace

// Pays out the stored reward: parts of 2 and 4 give 6 coins, or 18 when needDouble is set and the
// multiplier is 3. The stored reward is not cleared, so each call pays again and the caller must
// call once per win.
void GlobalGameData::GetReward(bool needDouble) {
  int64_t sum = RewardSum(curRewardData);
  if (needDouble) sum *= RewardMultiplier();
  IncreaseCoins(SaturatingAdd(0, sum), "level reward");
}

// The amount GetReward(true) would add, worked out without paying it. Two parts and a multiplier
// at the int32_t maximum still give a product that fits in 64 bits, and SaturatingAdd then brings
// it into range.
int32_t GlobalGameData::FinishScreenRewardValue() { return SaturatingAdd(0, RewardSum(curRewardData) * RewardMultiplier()); }

int32_t GlobalGameData::RewardCoinsForLevel() {
  // Works from the current stars and timer and leaves curRewardData alone, so asking for it does
  // not change what GetReward will pay.
  const GameConfig& c = CfgOrDefaults();
  const int64_t sum = static_cast<int64_t>(RoundToEvenInt(c.StarsCoeff * static_cast<float>(mStarsScore))) +
                      RoundToEvenInt(c.TimeCoeff * static_cast<float>(timer));
  return SaturatingAdd(0, sum);
}

// --- Sessions and analytics ------------------------------------------------------------------

bool GlobalGameData::IsInstallSession() { return prefs().GetString(APP_VER, "0.0") == "0.0"; }
// Also true in the install session, as a missing version differs from the current one. Once
// start-up has stored the version, both answers are false.
bool GlobalGameData::IsUpdateSession() { return prefs().GetString(APP_VER, "") != ApplicationVersion(); }

bool GlobalGameData::CanSendToAmplitude() {
  if (mCanSendAmplitude == -1) mCanSendAmplitude = prefs().GetInt(SAVEDATA_CAN_SEND_AMPLITUDE, 0);
  return mCanSendAmplitude == 1;
}

void GlobalGameData::checkAmplitude() {
  const GameConfig& c = CfgOrDefaults();
  if (c.Amplitude_Clean == 1 || IsInstallSession()) {
    // A roll from 1 to 100 against the configured share: at 30, the rolls 1 to 30 pass; at 0 none
    // does and at 100 all do. The result is stored, so a user keeps the same answer until the next
    // draw.
    const int r = RandomRange(1, 101);
    mCanSendAmplitude = c.Amplitude_UsersPercentage >= r ? 1 : 0;
    prefs().SetInt(SAVEDATA_CAN_SEND_AMPLITUDE, mCanSendAmplitude);
    prefs().Save();
  }
}

int32_t GlobalGameData::ColdStartLevelNumber() {
  // The first call stores the saved level, or 1 if there is none, and later calls return that
  // number even as the player advances. Only UpdateColdStartLevelNumber moves it.
  int32_t v = prefs().GetInt(SAVEDATA_COLDSTART_LEVEL_NUMBER, -1);
  if (v == -1) {
    v = prefs().GetInt(LEVEL, 1);
    prefs().SetInt(SAVEDATA_COLDSTART_LEVEL_NUMBER, v);
    prefs().Save();
  }
  return v;
}

void GlobalGameData::UpdateColdStartLevelNumber() {
  prefs().SetInt(SAVEDATA_COLDSTART_LEVEL_NUMBER, level);
  prefs().Save();
}

const std::string& GlobalGameData::ApplicationVersion() { return sAppVersion; }
void GlobalGameData::SetApplicationVersion(std::string version) { sAppVersion = std::move(version); }

// --- Cohorts ---------------------------------------------------------------------------------

void GlobalGameData::checkAvailableCohortGroups() {
  mAvailableCohortGroups.clear();
  mAvailableCohortGroupsStr.clear();
  const std::string list = prefs().GetString(COHORTMAIN_AVAILABLEGROUPS, "");
  const int32_t selected = prefs().GetInt(COHORTMAIN_SELECTEDGROUP, -1);
  if (list.empty()) return;
  // Sets the cohort of a group already in the list instead of adding it twice, and appends a group
  // not yet there. So a selected group missing from the stored list still appears in the result.
  auto set = [](int32_t group, int32_t cohort) {
    for (auto& entry : mAvailableCohortGroups)
      if (entry.first == group) {
        entry.second = cohort;
        return;
      }
    mAvailableCohortGroups.emplace_back(group, cohort);
  };
  size_t start = 0;
  // The comparison includes the size, so the text after the last separator is handled as well.
  // "1;11" gives the pieces "1" and "11"; "1;" gives "1" and an empty piece, which is reported and
  // skipped.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string piece = list.substr(start, end - start);
    bool ok = !piece.empty() && piece.size() <= 3;
    int value = 0;
    for (char ch : piece) {
      if (ch < '0' || ch > '9') {
        ok = false;
        break;
      }
      value = value * 10 + (ch - '0');
    }
    if (ok && value <= 255) {
      set(value, static_cast<int32_t>(CohortTypes::A));
    } else {
      platform::Log::Warn("[COHORT] stored group list '" + list + "' has a piece that is not a group: '" + piece +
                          "'; skipped");
    }
    start = end + 1;
  }
  if (!mAvailableCohortGroups.empty()) {
    // The groups were all entered as A above. Only a user who was drawn has a stored cohort, and
    // it then replaces the A of the selected group.
    const int32_t cohort = prefs().GetInt(COHORTMAIN_TYPE, -1);
    if (cohort >= 0) set(selected, cohort);
  }
  // Builds the readable form: groups 1 and 11 with cohort B (0) on group 11 become
  // "ParamsOnStart_group:A/ComboScale_group:B".
  for (size_t i = 0; i < mAvailableCohortGroups.size(); ++i) {
    if (i > 0) mAvailableCohortGroupsStr += "/";
    mAvailableCohortGroupsStr += GameConfig::ParamGroupName(mAvailableCohortGroups[i].first) + ":" +
                                 CohortName(mAvailableCohortGroups[i].second);
  }
}

void GlobalGameData::initCohort(bool versionChanged) {
  mAvailableCohortGroups.clear();
  mAvailableCohortGroupsStr.clear();
  // Loads the previous assignment first, so that a version change can still log the old names
  // after their keys are deleted.
  checkAvailableCohortGroups();
  const GameConfig& c = CfgOrDefaults();
  if (versionChanged) {
    // A changed version ends the old assignment. Without a stored type the user counts as cohort
    // A, and group 0 is not_in_cohort_group, so the getters answer base values unless the draw
    // below picks the user.
    prefs().DeleteKey(COHORTMAIN_TYPE);
    prefs().DeleteKey(COHORTMAIN_AVAILABLEGROUPS);
    prefs().SetInt(COHORTMAIN_SELECTEDGROUP, 0);
    prefs().Save();
    for (const auto& [group, cohort] : mAvailableCohortGroups)
      platform::Log::Info("[COHORT] Main removed; last name:" + GameConfig::ParamGroupName(group) + ":" +
                          CohortName(cohort));
    mAvailableCohortGroups.clear();
    mAvailableCohortGroupsStr.clear();

    auto joined = [](const std::vector<GameConfig::ParamGroupTypes>& groups) {
      std::string s;
      for (size_t i = 0; i < groups.size(); ++i) {
        if (i > 0) s += ";";
        s += std::to_string(static_cast<int32_t>(groups[i]));
      }
      return s;
    };
    // A roll from 1 to 100: the user joins the experiment when it is not above the configured
    // share. At 20, the rolls 1 to 20 join and 21 to 100 do not.
    const int r = RandomRange(1, 101);
    const int32_t p = c.CohortAllTypes_UsersPercentage;
    if (p < r) {
      if (p > 0) {
        // A user who was not drawn while the experiment is running still gets the group list. No
        // type is stored, so checkAvailableCohortGroups shows each of those groups as A.
        prefs().SetString(COHORTMAIN_AVAILABLEGROUPS, joined(c.GetAvailableParamGroups()));
        prefs().Save();
      }
    } else {
      int32_t count = c.CohortMainParamsCount;
      if (count < 0) {
        platform::Log::Warn("[COHORT] CohortMainParamsCount " + std::to_string(count) + " is negative; using 0");
        count = 0;
      }
      // With a count of 2 the draw gives 0 or 1, which is B or C. Counts of 0 and 1 both end at B.
      prefs().SetInt(COHORTMAIN_TYPE, count > 0 ? RandomRange(0, count) : 0);
      const auto groups = c.GetAvailableParamGroups();
      // The index is in range because GetAvailableParamGroups returns at least one entry,
      // not_in_cohort_group when there is nothing else.
      const auto pick = groups[static_cast<size_t>(RandomRange(0, static_cast<int>(groups.size())))];
      prefs().SetInt(COHORTMAIN_SELECTEDGROUP, static_cast<int32_t>(pick));
      prefs().SetString(COHORTMAIN_AVAILABLEGROUPS, joined(groups));
      prefs().Save();
    }
    // Reads back what was just stored, so the lists in memory are built in the same way as on a
    // start without a version change.
    checkAvailableCohortGroups();
    for (const auto& [group, cohort] : mAvailableCohortGroups)
      platform::Log::Info("[COHORT] Main Added; new name:" + GameConfig::ParamGroupName(group) + ":" +
                          CohortName(cohort));
  }
  // Runs on every start, changed version or not. The getters of GameConfig depend on the selected
  // group, so this must be done before start-up reads the start parameters.
  mCurCohortType = prefs().GetInt(COHORTMAIN_TYPE, static_cast<int32_t>(CohortTypes::A));
  GameConfig::SetParamsGroupForCohort(
      static_cast<GameConfig::ParamGroupTypes>(prefs().GetInt(COHORTMAIN_SELECTEDGROUP, 0)));
}

// --- Persistence -----------------------------------------------------------------------------

void GlobalGameData::writeCommon() {
  // Only sets the values. The callers save once after adding their own keys, which keeps one save
  // per operation.
  prefs().SetInt(BOOSTER_HINT, boosterHintCount);
  prefs().SetInt(SAVEDATA_LIFE_COUNTER, mLifeCount);
  prefs().SetInt(SAVEDATA_COINS_COUNTER, mCoinsCount);
  prefs().SetString(SAVEDATA_LIFE_COUNTER_NEXT_DATE, DateText(NextLifeDate()));
}

void GlobalGameData::writeInGame(int32_t levelToWrite, GameStates state) {
  // Storing this key is what makes getSavedData treat the data as a saved level. Stars, timer and
  // layout are written only for InGame; for another state their old values stay stored, and
  // getSavedData does not read them.
  prefs().SetInt(GAME_STATE, static_cast<int32_t>(state));
  prefs().SetInt(LEVEL, levelToWrite);
  writeCommon();
  if (state == GameStates::InGame) {
    prefs().SetInt(STARS, mStarsScore);
    prefs().SetInt(TIMER, timer);
    if (levelDifficulty) {
      prefs().SetString(CURGAME_SCENENAME, levelDifficulty->GetSceneName());
      prefs().SetString(CURGAME_MODE, levelDifficulty->GetModeString());
      prefs().SetInt(CURGAME_DIFF, levelDifficulty->GetDiff());
      prefs().SetInt(CURGAME_LAYOUT, levelDifficulty->GetLayout());
    }
  }
  prefs().Save();
}

void GlobalGameData::SaveData() {
  // Until a level record is loaded there is nothing to resume, and the counters may still be at
  // -1; saving then would overwrite the stored ones. SaveImportant has the same guard.
  if (!levelDifficulty) return;
  writeInGame(level, CurrentGameState);
}

void GlobalGameData::SaveImportant() {
  if (!levelDifficulty) return;
  // Stores hints, lives, coins and the next-life date but leaves level and game state as last
  // saved, so a level in progress is neither started nor ended by it.
  writeCommon();
  prefs().Save();
}

void GlobalGameData::SaveDataFinishScreen() {
  // The next level is stored as not started: the won level's stars, timer and layout must not
  // be resumed as if they belonged to it.
  writeInGame(SaturatingAdd(level, 1), GameStates::Other);
}

void GlobalGameData::DebugSetNewLevel(int32_t newlevel) {
  SetLevel(newlevel);
  prefs().SetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
  // Stores the member rather than the argument, because SetLevel may have replaced an invalid
  // number with 1.
  prefs().SetInt(LEVEL, level);
  // What belonged to the old level must not be resumed on the new one. The hint counter in memory
  // keeps its value, and the next save writes it again.
  for (const char* key : {STARS, TIMER, CURGAME_SCENENAME, CURGAME_MODE, CURGAME_DIFF, CURGAME_LAYOUT, BOOSTER_HINT})
    prefs().DeleteKey(key);
  prefs().Save();
}

void GlobalGameData::getSavedData() {
  // Restores in up to three layers: counters alone when no level was saved, counters and level
  // when one was, and also stars, timer and layout when that level was in progress.
  if (!prefs().HasKey(GAME_STATE)) {
    // No level was ever saved. The counters may have been saved all the same (the game lost
    // focus on the start screen of the first session): keep what the player earned.
    if (prefs().HasKey(SAVEDATA_LIFE_COUNTER) || prefs().HasKey(SAVEDATA_COINS_COUNTER)) {
      const GameConfig& c = CfgOrDefaults();
      SetLifeCount(prefs().GetInt(SAVEDATA_LIFE_COUNTER, c.ParamsOnStart.GetLifeCount()));
      SetCoinsCount(prefs().GetInt(SAVEDATA_COINS_COUNTER, c.ParamsOnStart.GetCoinsOnStart()));
      const int32_t hints = prefs().GetInt(BOOSTER_HINT, c.ParamsOnStart.GethintCount());
      SetBoosterHintCount(hints < 0 ? 0 : hints);
    }
    return;
  }
  const int32_t state = prefs().GetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
  // A stored number other than InGame is taken as Other, so an unknown state is not resumed.
  CurrentGameState = state == static_cast<int32_t>(GameStates::InGame) ? GameStates::InGame : GameStates::Other;
  // Must come before the stars are restored, because changing the level clears them. A missing
  // level reads as 0, which SetLevel turns into 1 with a warning.
  SetLevel(prefs().GetInt(LEVEL, 0));
  const GameConfig& c = CfgOrDefaults();
  SetLifeCount(prefs().GetInt(SAVEDATA_LIFE_COUNTER, c.ParamsOnStart.GetLifeCount()));
  SetCoinsCount(prefs().GetInt(SAVEDATA_COINS_COUNTER, c.ParamsOnStart.GetCoinsOnStart()));
  const int32_t hints = prefs().GetInt(BOOSTER_HINT, 0);
  SetBoosterHintCount(hints < 0 ? 0 : hints);
  if (CurrentGameState != GameStates::InGame) return;
  SetStarsScore(prefs().GetInt(STARS, 0));
  SetTimer(prefs().GetInt(TIMER, 0));
  // On the first call for a saved level 1, SetLevel has returned early and no record exists yet.
  // The second call during start-up finds the record and completes the restore.
  if (!levelDifficulty) return;
  const std::string sceneName = prefs().GetString(CURGAME_SCENENAME, "");
  const std::string modeName = prefs().GetString(CURGAME_MODE, "");
  const int32_t d = prefs().GetInt(CURGAME_DIFF, 1);
  const int32_t l = prefs().GetInt(CURGAME_LAYOUT, 0);
  // A scene or mode that was not stored leaves the loaded record unchanged, so no level runs on
  // half of a saved layout.
  if (sceneName.empty() || modeName.empty()) return;
  auto& r = *levelDifficulty;
  // All three variants get the saved value, so the level resumes as it was left whichever cohort
  // its getters answer for.
  r.scene = r.scene_B = r.scene_C = sceneName;
  r.mode = r.mode_B = r.mode_C = modeName;
  r.diff = r.diff_B = r.diff_C = d;
  r.layout = r.layout_B = r.layout_C = l;
}

// --- Start-up --------------------------------------------------------------------------------

platform::Task GlobalGameData::initTask(std::function<void()> completeCallback, std::shared_ptr<int> token) {
  (void)token;
  // One moment for all the date marks below, so they agree even though the task waits later on.
  const Ticks now = Now();

  // 1. Install date.
  if (IsInstallSession()) {
    prefs().SetString(SAVEDATA_INSTALL_DATE, DateText(now));
    prefs().Save();
  }
  // 2. Day-session mark.
  const Ticks lastDay = ReadDate(SAVEDATA_LAST_DAY_SESSION, now - 25 * kHour);
  if (now - lastDay >= 24 * kHour) {
    platform::Log::Info("DAY_1_SESSION");
    prefs().SetString(SAVEDATA_LAST_DAY_SESSION, DateText(now));
    prefs().Save();
  }
  // 3. Day-1 retention mark.
  if (!prefs().HasKey(SAVEDATA_DAY1_RETENTION_SENDED)) {
    const Ticks install = ReadDate(SAVEDATA_INSTALL_DATE, now - 10 * platform::kTicksPerSecond);
    const Ticks since = now - install;
    // Marks a return between 24 and 48 hours after the install: 30 hours sets it, 50 does not. The
    // fallback of 10 seconds ago makes an unreadable install date count as too recent.
    if (since >= 24 * kHour && since < 48 * kHour) prefs().SetInt(SAVEDATA_DAY1_RETENTION_SENDED, 1);
    prefs().Save();
  }
  // 4-5. Configuration.
  cfg = nullptr;
  // The callback may run at once or in a later frame. It shares ownership of this pair, so it can
  // still write to it if the task has been stopped in the meantime.
  auto loaded = std::make_shared<std::pair<bool, GameConfig::ConfigPtr>>(false, nullptr);
  GameConfig::LoadCnfg(
      [loaded](GameConfig::ConfigPtr c) {
        loaded->second = std::move(c);
        loaded->first = true;
      },
      [](GameConfig::ConfigPtr) {});
  while (!loaded->first) co_await platform::NextFrame();
  cfg = loaded->second;
  if (!cfg) {
    // Neither a stored nor the shipped configuration could be read. Play on the built-in
    // values, and keep the stored configuration version so that the cohort and a level in
    // progress are not thrown away for a file that failed to read.
    platform::Log::Error("[GlobalGameData::Init] no configuration could be read; using built-in defaults");
    cfg = GameConfig::SafeDefault();
    cfg->ConfigVersion = prefs().GetInt(CONFIG_VER, 0);
  }
  // 6.
  s_PurchaseItemsConfig = ConfigsLoader::GetPurchaseItemsConfig();
  // 7.
  platform::Log::Info("[GlobalGameData::Init] cfg loaded ver:" + std::to_string(cfg->ConfigVersion));
  // 8. Version check.
  bool versionChanged = false;
  // A new application version or a new configuration version is enough. Either one redraws the
  // cohort and stops the saved level from being resumed.
  if (prefs().GetString(APP_VER, "0.0") != ApplicationVersion() || prefs().GetInt(CONFIG_VER, 0) != cfg->ConfigVersion) {
    checkAmplitude();
    // In an install session GAME_STATE must stay absent. With the key present, getSavedData would
    // take a level as saved, and a missing hint count would read as 0 instead of the start value.
    if (!IsInstallSession()) {
      prefs().SetInt(GAME_STATE, static_cast<int32_t>(GameStates::Other));
      prefs().Save();
    }
    versionChanged = true;
  }
  // 9.
  initCohort(versionChanged);
  // 10.
  prefs().SetString(APP_VER, ApplicationVersion());
  // Stored only now, because IsInstallSession and the comparison above depend on the old values.
  // Writing them earlier would make every start look unchanged.
  prefs().SetInt(CONFIG_VER, cfg->ConfigVersion);
  prefs().Save();
  // 11. Start parameters.
  const auto& p = cfg->ParamsOnStart;
  // The cap has to be known before the life count is set, as SetLifeCount compares with it to
  // decide whether a countdown starts.
  LifeCountMax = p.GetMaxLifeCount();
  NextLifeAddSecsValue = p.GetNextLifeSecs();
  if (NextLifeAddSecsValue < 1)
    platform::Log::Warn("[GlobalGameData::Init] NextLifeSecs " + std::to_string(NextLifeAddSecsValue) +
                        " is below one second; a life takes one second");
  bombSecs = p.GetbombSecs();
  tutorBombSecs = p.GettutorBombSecs();
  MissClickTimePenalty = p.GetmissClickPenalty();
  RewardTimeStandartMode = p.GetrewardTime_standartMode();
  RewardTimeBombMode = p.GetrewardTime_bombMode();
  RewardHintStandartMode = p.GetrewardHint_standartMode();
  RewardHintBombMode = p.GetrewardHint_bombMode();
  // 12. Start values of a first start.
  if (level == 1) {
    // These are first values only: getSavedData just below replaces them where the preferences
    // hold something.
    if (boosterHintCount == -1) SetBoosterHintCount(p.GethintCount());
    if (mLifeCount == -1) SetLifeCount(p.GetLifeCount());
    if (mCoinsCount == -1) SetCoinsCount(p.GetCoinsOnStart());
  }
  // 13-15. Saved counters, the level's record, then the saved level in progress onto it.
  getSavedData();
  levelDifficulty = LevelSettings::GetLevel(level);
  // The first call settles the level number, which is needed to fetch the record; this one lays
  // the saved scene and mode onto the fetched record. Counters already equal raise no second
  // event.
  getSavedData();
  // 16.
  sLivesToken = std::make_shared<int>(0);
  // Started last, because its first step compares the life count with the cap and pays out overdue
  // lives on top of the restored count.
  if (auto* app = platform::App::Get()) sLivesTask = app->StartTask(NextLifeChecker(sLivesToken), "GlobalGameData.NextLifeChecker");
  // Set before the callback, so code called from there already finds the start-up done.
  sInited = true;
  // 17.
  if (completeCallback) completeCallback();
}

void GlobalGameData::Init(std::function<void()> completeCallback) {
  // A repeated Init first ends the earlier start-up and lives clock, so two clocks cannot hand out
  // lives side by side.
  stopTasks();
  auto* app = platform::App::Get();
  // Without an App nothing is started and completeCallback is not called; the log line is the only
  // sign.
  if (!app) {
    platform::Log::Error("[GlobalGameData::Init] no App to run the start-up on");
    return;
  }
  sInitToken = std::make_shared<int>(0);
  sInitTask = app->StartTask(initTask(std::move(completeCallback), sInitToken), "GlobalGameData.Init");
}

void GlobalGameData::stopTasks() {
  // Stop is called only while the coroutine still exists. The handles and tokens are cleared in
  // either case, so calling this twice does no harm.
  if (TaskAlive(sLivesToken)) sLivesTask.Stop();
  if (TaskAlive(sInitToken)) sInitTask.Stop();
  sLivesTask = {};
  sInitTask = {};
  sLivesToken.reset();
  sInitToken.reset();
}

void GlobalGameData::ResetForTests() {
  // Comes first, so no task goes on writing to the fields while they are put back.
  stopTasks();
  Pause = false;
  CurrentGameState = GameStates::Other;
  curRewardData = {};
  bombSecs = tutorBombSecs = 0;
  MissClickTimePenalty = 0;
  RewardTimeStandartMode = RewardTimeBombMode = 0;
  RewardHintStandartMode = RewardHintBombMode = 0;
  LifeCountMax = -1;
  NextLifeAddSecsValue = -1;
  cfg.reset();
  s_PurchaseItemsConfig.reset();
  // Drops the listeners too, so those of one test are not called in the next. The fields below are
  // then set directly, without events.
  OnSettingsChangedEvent.Clear();
  OnBoosterHintCountChangedEvent.Clear();
  OnLevelChangedEvent.Clear();
  OnStarsScoreChangedEvent.Clear();
  OnCoinsCountChangedEvent.Clear();
  OnLifeCountChangedEvent.Clear();
  OnNextLifeSecsChanged.Clear();
  OnTimerUpdateEvent.Clear();
  musicEnabled = soundsEnabled = vibroEnabled = -1;
  boosterHintCount = -1;
  levelDifficulty.reset();
  level = 1;
  mStarsScore = 0;
  mCoinsCount = -1;
  mLifeCount = -1;
  sNextLifeDateSet = false;
  mNextLifeDate = 0;
  sSecsChanged = true;
  timer = 0;
  mAvailableCohortGroupsStr.clear();
  mAvailableCohortGroups.clear();
  mCurCohortType = static_cast<int32_t>(CohortTypes::A);
  mCanSendAmplitude = -1;
  sInited = false;
  sAppVersion = "1.0";
  // The classes this one reads from have static state of their own, and it is reset here as well,
  // along with the random source, so a test needs only this one call.
  GameConfig::ResetForTests();
  LevelSettings::ResetForTests();
  ConfigsLoader::ResetForTests();
  SetRandomRangeForTests(nullptr);
}

}  // namespace korvix
