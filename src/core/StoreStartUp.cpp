#include "core/StoreStartUp.h"

#include <utility>

#include "core/Analytics.h"
#include "core/Cohorts.h"
#include "core/ConfigValues.h"
#include "core/LevelSession.h"
#include "core/LivesClock.h"
#include "core/SavedGame.h"
#include "core/StoreSupport.h"
#include "core/Wallet.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/StaticState.h"
#include "platform/Version.h"

namespace korvix {

using platform::Ticks;
using store::DateText;
using store::kHour;
using store::prefs;

bool StoreStartUp::sInited = false;
int32_t StoreStartUp::sStartLevel = 0;
std::string StoreStartUp::sAppVersion = platform::GameVersion();
platform::TaskHandle StoreStartUp::sInitTask;
std::shared_ptr<int> StoreStartUp::sInitToken;

namespace {

const platform::StaticState::Registration kReset{"StoreStartUp", &StoreStartUp::ResetStartUp};

// Install date, the day-session mark and the day-1 retention mark.
void MarkSessions(Ticks now) {
  if (StoreStartUp::IsInstallSession()) {
    prefs().SetString(StoreStartUp::SAVEDATA_INSTALL_DATE, DateText(now));
    prefs().Save();
  }
  const Ticks lastDay = store::ReadDate(StoreStartUp::SAVEDATA_LAST_DAY_SESSION, now - 25 * kHour);
  if (now - lastDay >= 24 * kHour) {
    platform::Log::Info("DAY_1_SESSION");
    prefs().SetString(StoreStartUp::SAVEDATA_LAST_DAY_SESSION, DateText(now));
    prefs().Save();
  }
  if (!prefs().HasKey(StoreStartUp::SAVEDATA_DAY1_RETENTION_SENDED)) {
    const Ticks install = store::ReadDate(StoreStartUp::SAVEDATA_INSTALL_DATE, now - 10 * platform::kTicksPerSecond);
    const Ticks since = now - install;
    if (since >= 24 * kHour && since < 48 * kHour) prefs().SetInt(StoreStartUp::SAVEDATA_DAY1_RETENTION_SENDED, 1);
    prefs().Save();
  }
}

// The rules values and the lives clock's cap and interval from the start parameters.
void CopyStartParameters(const GameConfig& c) {
  const auto& p = c.ParamsOnStart;
  LivesClock::LifeCountMax = p.GetMaxLifeCount();
  LivesClock::NextLifeAddSecsValue = p.GetNextLifeSecs();
  if (LivesClock::NextLifeAddSecsValue < 1)
    platform::Log::Warn("[GlobalGameData::Init] NextLifeSecs " + std::to_string(LivesClock::NextLifeAddSecsValue) +
                        " is below one second; a life takes one second");
  LevelSession::bombSecs = p.GetbombSecs();
  LevelSession::tutorBombSecs = p.GettutorBombSecs();
  LevelSession::MissClickTimePenalty = p.GetmissClickPenalty();
  LevelSession::RewardTimeStandartMode = p.GetrewardTime_standartMode();
  LevelSession::RewardTimeBombMode = p.GetrewardTime_bombMode();
  LevelSession::RewardHintStandartMode = p.GetrewardHint_standartMode();
  LevelSession::RewardHintBombMode = p.GetrewardHint_bombMode();
}

}  // namespace

platform::Task StoreStartUp::initTask(std::function<void()> completeCallback, std::shared_ptr<int> token) {
  (void)token;
  MarkSessions(store::Now());

  // The configuration, delivered on a later frame or at once.
  ConfigValues::cfg = nullptr;
  auto loaded = std::make_shared<std::pair<bool, GameConfig::ConfigPtr>>(false, nullptr);
  GameConfig::LoadCnfg(
      [loaded](GameConfig::ConfigPtr c) {
        loaded->second = std::move(c);
        loaded->first = true;
      },
      [](GameConfig::ConfigPtr) {});
  while (!loaded->first) co_await platform::NextFrame();
  auto& cfg = ConfigValues::cfg;
  cfg = loaded->second;
  if (!cfg) {
    // Neither a stored nor the shipped configuration could be read. Play on the built-in
    // values, and keep the stored configuration version so that the cohort and a level in
    // progress are not thrown away for a file that failed to read.
    platform::Log::Error("[GlobalGameData::Init] no configuration could be read (GameConfig.config, shipped or stored); using built-in defaults");
    cfg = GameConfig::SafeDefault();
    cfg->ConfigVersion = prefs().GetInt(CONFIG_VER, 0);
  }
  ConfigValues::s_PurchaseItemsConfig = ConfigsLoader::GetPurchaseItemsConfig();
  platform::Log::Info("[GlobalGameData::Init] cfg loaded ver:" + std::to_string(cfg->ConfigVersion));

  // A new application or configuration version: a new analytics draw and cohort, and a level
  // that was in progress under the old version is not resumed.
  bool versionChanged = false;
  if (prefs().GetString(APP_VER, "0.0") != ApplicationVersion() || prefs().GetInt(CONFIG_VER, 0) != cfg->ConfigVersion) {
    Analytics::checkAmplitude();
    if (!IsInstallSession()) {
      prefs().SetInt(SavedGame::GAME_STATE, static_cast<int32_t>(LevelSession::GameStates::Other));
      prefs().Save();
    }
    versionChanged = true;
  }
  Cohorts::initCohort(versionChanged);
  prefs().SetString(APP_VER, ApplicationVersion());
  prefs().SetInt(CONFIG_VER, cfg->ConfigVersion);
  prefs().Save();

  CopyStartParameters(*cfg);
  // Start values of a first start, through the setters so that their events fire.
  if (LevelSession::Level() == 1) {
    const auto& p = cfg->ParamsOnStart;
    if (Wallet::BoosterHintCount() == -1) Wallet::SetBoosterHintCount(p.GethintCount());
    if (LivesClock::LifeCount() == -1) LivesClock::SetLifeCount(p.GetLifeCount());
    if (Wallet::CoinsCount() == -1) Wallet::SetCoinsCount(p.GetCoinsOnStart());
  }
  // Saved counters, the level's record, then the saved level in progress onto it (the first
  // pass may have had no record: the level setter fetches none when the saved level is 1).
  SavedGame::getSavedData();
  LevelSession::SetLevelDifficulty(LevelSettings::GetLevel(LevelSession::Level()));
  SavedGame::getSavedData();
  if (sStartLevel > 0 && sStartLevel != LevelSession::Level()) {
    // A level saved as in progress belongs to the saved level, not to this one.
    platform::Log::Info("[GlobalGameData::Init] starting at level " + std::to_string(sStartLevel) + " instead of " +
                        std::to_string(LevelSession::Level()));
    LevelSession::CurrentGameState = LevelSession::GameStates::Other;
    LevelSession::SetLevel(sStartLevel);
  }

  LivesClock::StartLivesClock();
  sInited = true;
  if (completeCallback) completeCallback();
}

void StoreStartUp::Init(std::function<void()> completeCallback) {
  stopTasks();
  auto* app = platform::App::Get();
  if (!app) {
    platform::Log::Error("[GlobalGameData::Init] no App to run the start-up on");
    return;
  }
  sInitToken = std::make_shared<int>(0);
  sInitTask = app->StartTask(initTask(std::move(completeCallback), sInitToken), "GlobalGameData.Init");
}

void StoreStartUp::stopTasks() {
  LivesClock::StopLivesClock();
  if (store::TaskAlive(sInitToken)) sInitTask.Stop();
  sInitTask = {};
  sInitToken.reset();
}

int32_t StoreStartUp::SessionsCount() { return prefs().GetInt(SESSIONS_COUNTER, 0); }
bool StoreStartUp::IsInstallSession() { return prefs().GetString(APP_VER, "0.0") == "0.0"; }
bool StoreStartUp::IsUpdateSession() { return prefs().GetString(APP_VER, "") != ApplicationVersion(); }
const std::string& StoreStartUp::ApplicationVersion() { return sAppVersion; }
void StoreStartUp::SetApplicationVersion(std::string version) { sAppVersion = std::move(version); }

void StoreStartUp::ResetStartUp() {
  stopTasks();
  sInited = false;
  sStartLevel = 0;
  sAppVersion = platform::GameVersion();
}

}  // namespace korvix
