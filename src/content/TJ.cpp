/*
 * Reports level and purchase events to the publisher's bridge and the log, and keeps three
 * counters for the level being played. StartLevel sets the counters to 0, play raises them, and
 * FinishLevel or failLevel sends them through self_inGame. Counters go to the preferences when
 * platform::Services exists and to a map in memory otherwise.
 */
#include "content/TJ.h"

#include <memory>

#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

using platform::Log;
using platform::PublisherBridge;

namespace {
// Function-local, so it is built on first use and does not depend on the order in which other
// files' statics are initialised.
std::unique_ptr<TJ>& Instance() {
  static std::unique_ptr<TJ> tj;
  return tj;
}
}  // namespace

TJ& TJ::inst() {
  auto& t = Instance();
  if (!t) t = std::make_unique<TJ>();
  return *t;
}

// References obtained from inst() dangle after this. The level source goes with the instance, so
// SetLevelSource must be called again.
void TJ::Reset() { Instance().reset(); }

int TJ::Level() {
  if (mLevelSource) return mLevelSource();
  if (!mWarnedNoLevel) Log::Warn("[TJ] no level source wired; statistics report level 0");
  mWarnedNoLevel = true;
  return 0;
}

// The store is chosen on each call: values written to mMemory are not carried over if Services
// appears later.
int TJ::Read(const char* key) const {
  if (auto* sv = platform::Services::Get()) return sv->prefs().GetInt(key, 0);
  auto it = mMemory.find(key);
  return it == mMemory.end() ? 0 : it->second;
}

// Negative values are stored as 0, so AddTips(-5) on a count of 3 leaves 0.
void TJ::Write(const char* key, int v) {
  if (v < 0) v = 0;
  if (auto* sv = platform::Services::Get())
    sv->prefs().SetInt(key, v);
  else
    mMemory[key] = v;
}

void TJ::app_loading_show() { PublisherBridge::Get().ReportEvent("app_loading_show", {}); }

void TJ::app_home_show() { PublisherBridge::Get().ReportEvent("app_home_show", {}); }

void TJ::DeleteSelfInGame() {
  SetTips(0);
  SetExtraTime(0);
  SetNobombs(0);
}

void TJ::StartLevel() {
  int level = Level();
  PublisherBridge::Get().ReportLevelStart(level);
  DeleteSelfInGame();
  Log::Info("开始游戏：" + std::to_string(level));
}

void TJ::FinishLevel() {
  int level = Level();
  PublisherBridge::Get().ReportLevelFinish(level, "");
  Log::Info("胜利结算：" + std::to_string(level));
  self_inGame();
}

void TJ::failLevel() {
  int level = Level();
  PublisherBridge::Get().ReportLevelFail(level, "");
  Log::Info("失败结算：" + std::to_string(level));
  self_inGame();
}

// Sends the counters without clearing them, so it must run before the next StartLevel; a second
// call would send the same numbers again.
void TJ::self_inGame() {
  std::string tips = std::to_string(GetTips()), extra = std::to_string(GetExtraTime()),
              bombs = std::to_string(GetNobombs());
  PublisherBridge::Get().ReportEvent("self_inGame", {{"tips", tips}, {"extraTime", extra}, {"noBombs", bombs}});
  Log::Info("tips:" + tips);
  Log::Info("extraTime:" + extra);
  Log::Info("noBombs:" + bombs);
}

void TJ::self_life(int value) {
  std::string v = std::to_string(value);
  PublisherBridge::Get().ReportEvent("self_life", {{"buyLife", v}});
  Log::Info("self_life:" + v);
}

void TJ::self_tip(int value) {
  std::string v = std::to_string(value);
  PublisherBridge::Get().ReportEvent("self_tip", {{"buyTip", v}});
  Log::Info("buyTip:" + v);
}

void TJ::self_coin(int value) {
  std::string v = std::to_string(value);
  PublisherBridge::Get().ReportEvent("self_coin", {{"buyCoin", v}});
  Log::Info("buyCoin:" + v);
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"TJ", &korvix::TJ::Reset};
}  // namespace
