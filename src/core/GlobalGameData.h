#pragma once
// The one process-wide store of everything the player has and everything the game asks about
// the level in progress: level and its record, stars score, level timer, coins, lives with
// their regeneration clock, hint boosters, sound and vibration settings, sessions, the
// install/update tests, the analytics gate and the loaded configuration. It owns loading and
// saving that state in the preferences and the start-up sequence (Init).
//
// Every counter has a property and a change event; a setter raises its event only when the
// value changes. Coins, lives and the timer never go below 0. All state is class-level, and
// ResetForTests() brings it back to a fresh start (stopping its tasks).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ConfigsLoader.h"
#include "core/GameConfig.h"
#include "core/LevelSettings.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Task.h"

namespace platform {
class Prefs;
}

namespace korvix {

class GlobalGameData {
 public:
  // --- Names ----------------------------------------------------------------------------------
  static constexpr const char* SCENEPATH_NAME_FORMAT = "crimescenes/{0}";
  static constexpr const char* LEVELDIFFS_PATH_NAME = "diffs";
  static constexpr const char* PURCHASECONFIGS_PATH_NAME = "shop";
  static constexpr float MIN_SWIPE_DISTANCE = 15.0f;

  // Persisted keys.
  static constexpr const char* SESSIONS_COUNTER = "korvix_sessions_counter";
  static constexpr const char* MUSIC_ON = "korvix_music_on";
  static constexpr const char* SOUNDS_ON = "korvix_sounds_on";
  static constexpr const char* VIBRO_ON = "korvix_vibro_on";
  static constexpr const char* GAME_STATE = "knorvix_seekwell_game_state";
  static constexpr const char* LEVEL = "knorvix_seekwell_level";
  static constexpr const char* BOOSTER_HINT = "korvix_seekwell_booster_hint";
  static constexpr const char* SAVEDATA_LIFE_COUNTER = "savedata_life_counter";
  static constexpr const char* SAVEDATA_COINS_COUNTER = "savedata_coins_counter";
  static constexpr const char* SAVEDATA_LIFE_COUNTER_NEXT_DATE = "savedata_life_counter_next_date";
  static constexpr const char* STARS = "korvix_seekwell_stars";
  static constexpr const char* TIMER = "korvix_seekwell_timer";
  static constexpr const char* CURGAME_SCENENAME = "korvix_seekwell_curgame_scenename";
  static constexpr const char* CURGAME_MODE = "korvix_seekwell_curgame_mode";
  static constexpr const char* CURGAME_DIFF = "korvix_seekwell_curgame_diff";
  static constexpr const char* CURGAME_LAYOUT = "korvix_seekwell_curgame_layout";
  static constexpr const char* APP_VER = "korvix_seekwell_app_ver";
  static constexpr const char* CONFIG_VER = "korvix_seekwell_ver";
  static constexpr const char* SAVEDATA_INSTALL_DATE = "savedata_install_date";
  static constexpr const char* SAVEDATA_LAST_DAY_SESSION = "savedata_last_day_session";
  static constexpr const char* SAVEDATA_DAY1_RETENTION_SENDED = "savedata_day1_retention_sended";
  static constexpr const char* SAVEDATA_CAN_SEND_AMPLITUDE = "savedata_can_send_amplitude";
  static constexpr const char* SAVEDATA_COLDSTART_LEVEL_NUMBER = "savedata_coldstart_level_number";
  static constexpr const char* SAVEDATA_GAMEPLAY_SHOWED = "savedata_gameplay_showed";
  static constexpr const char* SAVEDATA_FIREBASE_GAMECONFIG = "savedata_firebase_gameconfig";
  static constexpr const char* COHORTMAIN_TYPE = "korvix_seekwell_cohortmain_type";
  static constexpr const char* COHORTMAIN_SELECTEDGROUP = "korvix_seekwell_cohortmain_selectedgroup";
  static constexpr const char* COHORTMAIN_AVAILABLEGROUPS = "korvix_pairvo2_cohortmain_availablegroups";

  enum class GameStates : int32_t { InGame = 0, Other = 1 };
  struct RewardData {
    int32_t CoinsForStars = 0;
    int32_t CoinsForTimer = 0;
  };

  // --- Plain state ----------------------------------------------------------------------------
  static bool Pause;
  static GameStates CurrentGameState;
  static RewardData curRewardData;
  static int32_t bombSecs, tutorBombSecs;
  static int32_t MissClickTimePenalty;
  static int32_t RewardTimeStandartMode, RewardTimeBombMode;
  static int32_t RewardHintStandartMode, RewardHintBombMode;
  static int32_t LifeCountMax;
  static int32_t NextLifeAddSecsValue;
  static GameConfig::ConfigPtr cfg;
  static std::shared_ptr<IPurchaseItemsConfig> s_PurchaseItemsConfig;

  // --- Events ---------------------------------------------------------------------------------
  static platform::Event<> OnSettingsChangedEvent;
  static platform::Event<int32_t> OnBoosterHintCountChangedEvent;
  static platform::Event<int32_t> OnLevelChangedEvent;
  static platform::Event<int32_t> OnStarsScoreChangedEvent;
  static platform::Event<int32_t> OnCoinsCountChangedEvent;
  static platform::Event<int32_t> OnLifeCountChangedEvent;
  static platform::Event<double> OnNextLifeSecsChanged;
  static platform::Event<int32_t> OnTimerUpdateEvent;

  // --- Settings (read lazily, written through and saved at once) -------------------------------
  static bool MusicEnabled();
  static void SetMusicEnabled(bool on);
  static bool SoundsEnabled();
  static void SetSoundsEnabled(bool on);
  static bool VibroEnabled();
  static void SetVibroEnabled(bool on);

  // --- Counters -------------------------------------------------------------------------------
  static int32_t Level() { return level; }
  static void SetLevel(int32_t value);
  static void LevelIncrease();

  static int32_t StarsScore() { return mStarsScore; }
  static void SetStarsScore(int32_t value);
  static void StarsScoreIncrease(int32_t addValue);
  static void StarsScoreReset() { SetStarsScore(0); }

  static int32_t CoinsCount() { return mCoinsCount; }
  static void SetCoinsCount(int32_t value);
  static void IncreaseCoins(int32_t addVal, const std::string& comment = "");
  static bool DecreaseCoins(int32_t decreaseval, const std::string& comment = "");

  static int32_t BoosterHintCount() { return boosterHintCount; }
  static void SetBoosterHintCount(int32_t value);
  static void IncreaseBoosterHint() { IncreaseBoosterHint(1); }
  static void IncreaseBoosterHint(int32_t addVal);
  static void DecreaseBoosterHint();

  static int32_t LifeCount() { return mLifeCount; }
  static void SetLifeCount(int32_t value);
  static void IncreaseLifeCount() { IncreaseLifeCount(1); }
  static void IncreaseLifeCount(int32_t addval);
  static void DecreaseLifeCount() { IncreaseLifeCount(-1); }

  static int32_t Timer() { return timer; }
  static void SetTimer(int32_t value);

  static const LevelDiffPtr& LevelDifficulty() { return levelDifficulty; }
  // Puts a level record in place without changing the level number (bots, tools and tests).
  static void SetLevelDifficulty(LevelDiffPtr diff) { levelDifficulty = std::move(diff); }
  static const std::shared_ptr<IPurchaseItemsConfig>& PurchaseItemsCfg() { return s_PurchaseItemsConfig; }
  static bool NoAdsIsPurchased() { return false; }
  static int32_t SessionsCount();

  // --- Lives clock ----------------------------------------------------------------------------
  static platform::Ticks NextLifeDate();
  static double NextLifeCountSecs();
  static void NextLifeDateUpdate(bool fromNowDate);
  // One pass of the regeneration clock (what the lives task does every second).
  static void NextLifeCheckStep();
  static bool LivesClockRunning();

  // --- Level values ---------------------------------------------------------------------------
  static int32_t LevelTime();
  static bool IsInfiniteTimeMode() { return LevelTime() == 0; }
  static int32_t BombSecs();

  // --- Configuration pass-throughs ------------------------------------------------------------
  static int32_t ADStartShowOnLevel_PauseResumeRestart();
  static int32_t ADStartShowOnLevel_GameNextLevel();
  static int32_t ADStartShowOnLevel_GameRestart();
  static int32_t ADStartShowOnLevel_StartLevelStart();
  static int32_t AdsShowInterval_Interstitial();
  static int32_t AdShowIntervalInterstitialByRewarded();
  static bool CanShowBanner();
  static int32_t RatePopupShowLevel();
  static int32_t RatePopupShowInFirstSession();
  static bool TutorEnabled();
  static bool LevelsConfigCohortEnabled();
  static bool WinpopupCloseButtonDelay();
  static bool ComboScaleShow();
  static int32_t GameConfigVersion();
  static int32_t FinishRewardMultiplierKoeff();
  static int32_t CoinsForReward();
  static int32_t VibroMistakeMS();
  static int32_t VibroItemFoundMS();
  static int32_t VibroItemPreviewFinisAnimMS();
  static bool AdGameNextLevelBeforeIsActive();

  // --- Rewards --------------------------------------------------------------------------------
  static RewardData CalculateRewardData();
  static void GetReward(bool needDouble);
  static int32_t FinishScreenRewardValue();
  static int32_t RewardCoinsForDoubleReward() { return FinishScreenRewardValue(); }
  static int32_t RewardCoinsForLevel();

  // --- Sessions and analytics -----------------------------------------------------------------
  static bool IsInstallSession();
  static bool IsUpdateSession();
  static bool CanSendToAmplitude();
  static int32_t ColdStartLevelNumber();
  static void UpdateColdStartLevelNumber();
  // The running application's version text.
  static const std::string& ApplicationVersion();
  static void SetApplicationVersion(std::string version);

  // --- Cohorts --------------------------------------------------------------------------------
  static const std::string& AvailableCohortGroupString() { return mAvailableCohortGroupsStr; }
  // Group -> cohort, in insertion order.
  static const std::vector<std::pair<int32_t, int32_t>>& AvailableCohortGroups() { return mAvailableCohortGroups; }
  static int32_t CurrentCohortType() { return mCurCohortType; }

  // --- Persistence ----------------------------------------------------------------------------
  static void SaveData();
  static void SaveImportant();
  static void SaveDataFinishScreen();
  static void DebugSetNewLevel(int32_t newlevel);

  // --- Start-up -------------------------------------------------------------------------------
  // Starts the initialisation task and returns at once; completeCallback runs once the store
  // is ready (configuration, cohort, start parameters and saved counters in place, lives clock
  // running).
  static void Init(std::function<void()> completeCallback);
  static bool IsInited() { return sInited; }

  // Back to the state of a fresh process: stops the store's tasks, clears every event and
  // value, and resets the configuration's and the level tables' class-level state.
  static void ResetForTests();

  // Exposed for the tests of the cohort and loading steps.
  static void initCohort(bool versionChanged);
  static void checkAvailableCohortGroups();
  static void getSavedData();
  static void checkAmplitude();

 private:
  static platform::Prefs& prefs();
  static platform::Ticks Now();
  static platform::Ticks LifeIntervalTicks();
  static std::string DateText(platform::Ticks t);
  // The stored date under key, or `fallback` when it is absent or not a date (logged).
  static platform::Ticks ReadDate(const char* key, platform::Ticks fallback);
  static void writeCommon();
  static void writeInGame(int32_t levelToWrite, GameStates state);
  static void raiseIfListened(double secs);
  static platform::Task initTask(std::function<void()> completeCallback, std::shared_ptr<int> token);
  static platform::Task NextLifeChecker(std::shared_ptr<int> token);
  static void stopTasks();

  static int32_t musicEnabled, soundsEnabled, vibroEnabled;
  static int32_t boosterHintCount;
  static LevelDiffPtr levelDifficulty;
  static int32_t level;
  static int32_t mStarsScore;
  static int32_t mCoinsCount;
  static int32_t mLifeCount;
  static bool sNextLifeDateSet;
  static platform::Ticks mNextLifeDate;
  static bool sSecsChanged;
  static int32_t timer;
  static std::string mAvailableCohortGroupsStr;
  static std::vector<std::pair<int32_t, int32_t>> mAvailableCohortGroups;
  static int32_t mCurCohortType;
  static int32_t mCanSendAmplitude;
  static bool sInited;
  static std::string sAppVersion;
  // Tasks of the store and a token each of them holds: while the token is shared, the task
  // (and so the scheduler that runs it) still exists and may be stopped.
  static platform::TaskHandle sInitTask, sLivesTask;
  static std::shared_ptr<int> sInitToken, sLivesToken;
};

}  // namespace korvix
