/*
 * Decides whether this user's statistics are sent and remembers the level of the last level start,
 * both in the preferences. checkAmplitude draws and stores the decision, which CanSendToAmplitude
 * then serves from a cached value.
 */
#include "core/Analytics.h"

#include "core/ConfigValues.h"
#include "core/CoreRandom.h"
#include "core/LevelSession.h"
#include "core/SavedGame.h"
#include "core/StoreStartUp.h"
#include "core/StoreSupport.h"
#include "platform/Prefs.h"
#include "platform/StaticState.h"

namespace korvix {

using store::prefs;

int32_t Analytics::mCanSendAmplitude = -1;

namespace {
const platform::StaticState::Registration kReset{"Analytics", &Analytics::ResetAnalytics};
}

bool Analytics::CanSendToAmplitude() {
  if (mCanSendAmplitude == -1) mCanSendAmplitude = prefs().GetInt(SAVEDATA_CAN_SEND_AMPLITUDE, 0);
  return mCanSendAmplitude == 1;
}

void Analytics::checkAmplitude() {
  const GameConfig& c = ConfigValues::CfgOrDefaults();
  if (c.Amplitude_Clean == 1 || StoreStartUp::IsInstallSession()) {
    const int r = RandomRange(1, 101);
    // With a percentage of 30, a draw of 30 is in the sample and 31 is out; 0 lets nobody in,
    // since the draw starts at 1.
    mCanSendAmplitude = c.Amplitude_UsersPercentage >= r ? 1 : 0;
    prefs().SetInt(SAVEDATA_CAN_SEND_AMPLITUDE, mCanSendAmplitude);
    prefs().Save();
  }
}

int32_t Analytics::ColdStartLevelNumber() {
  int32_t v = prefs().GetInt(SAVEDATA_COLDSTART_LEVEL_NUMBER, -1);
  // Nothing stored yet: the saved game's level is taken and stored, so later calls return the same
  // number.
  if (v == -1) {
    v = prefs().GetInt(SavedGame::LEVEL, 1);
    prefs().SetInt(SAVEDATA_COLDSTART_LEVEL_NUMBER, v);
    prefs().Save();
  }
  return v;
}

void Analytics::UpdateColdStartLevelNumber() {
  prefs().SetInt(SAVEDATA_COLDSTART_LEVEL_NUMBER, LevelSession::Level());
  prefs().Save();
}

void Analytics::ResetAnalytics() { mCanSendAmplitude = -1; }

}  // namespace korvix
