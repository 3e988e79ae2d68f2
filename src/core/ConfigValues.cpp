/*
 * Answers the game's questions about its settings by forwarding them to the loaded configuration,
 * or to a default-built one while none is loaded. Getters of the configuration choose between
 * cohort variants, while plain fields are read as they stand. The two pointers, cfg and
 * s_PurchaseItemsConfig, are shared state that nothing here fills: they start null and return to
 * null on reset.
 */
#include "core/ConfigValues.h"

#include "core/LevelSession.h"
#include "platform/StaticState.h"

namespace korvix {

GameConfig::ConfigPtr ConfigValues::cfg;
std::shared_ptr<IPurchaseItemsConfig> ConfigValues::s_PurchaseItemsConfig;

namespace {
const platform::StaticState::Registration kReset{"ConfigValues", &ConfigValues::ResetConfigValues};
}

// The defaults are a plain GameConfig with its own member initialisers, not the values of
// GameConfig::BuiltIn. The returned reference may point into *cfg, so it must not be kept across a
// reset or replacement of cfg.
const GameConfig& ConfigValues::CfgOrDefaults() {
  static const GameConfig defaults;
  return cfg ? *cfg : defaults;
}

int32_t ConfigValues::ADStartShowOnLevel_PauseResumeRestart() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_PauseResumeRestart();
}
int32_t ConfigValues::ADStartShowOnLevel_GameNextLevel() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_GameNextLevel();
}
int32_t ConfigValues::ADStartShowOnLevel_GameRestart() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_GameRestart();
}
int32_t ConfigValues::ADStartShowOnLevel_StartLevelStart() {
  return CfgOrDefaults().InterstitialsLevelStart.GetADStartShowOnLevel_StartLevelStart();
}
int32_t ConfigValues::AdsShowInterval_Interstitial() { return CfgOrDefaults().GetAdShowIntervalInterstitial(); }
int32_t ConfigValues::AdShowIntervalInterstitialByRewarded() {
  return CfgOrDefaults().GetAdShowIntervalInterstitialByRewarded();
}
// The threshold level itself counts: with a threshold of 5, level 4 gives false and level 5 gives
// true.
bool ConfigValues::CanShowBanner() { return LevelSession::Level() >= CfgOrDefaults().GetBannerAdsShowAtLevel(); }
int32_t ConfigValues::RatePopupShowLevel() { return CfgOrDefaults().GetRatePopupShowLevel(); }
int32_t ConfigValues::RatePopupShowInFirstSession() { return CfgOrDefaults().GetRatePopupShowInFirstSession(); }
bool ConfigValues::TutorEnabled() { return CfgOrDefaults().GetTutorEnabled(); }
// Without a loaded configuration this is false, whatever default the record itself holds.
bool ConfigValues::LevelsConfigCohortEnabled() { return cfg && cfg->GetLevelsConfig(); }
bool ConfigValues::WinpopupCloseButtonDelay() { return CfgOrDefaults().GetWinpopupCloseButtonDelay(); }
bool ConfigValues::ComboScaleShow() { return cfg ? cfg->GetComboScale() : true; }
int32_t ConfigValues::GameConfigVersion() { return cfg ? cfg->ConfigVersion : 0; }
int32_t ConfigValues::FinishRewardMultiplierKoeff() { return CfgOrDefaults().FinishRewardMultiplierKoeff; }
int32_t ConfigValues::CoinsForReward() { return CfgOrDefaults().CoinsForReward; }
int32_t ConfigValues::VibroMistakeMS() { return CfgOrDefaults().VibroMistakeMS; }
int32_t ConfigValues::VibroItemFoundMS() { return CfgOrDefaults().VibroItemFoundMS; }
int32_t ConfigValues::VibroItemPreviewFinisAnimMS() { return CfgOrDefaults().VibroItemPreviewFinisAnimMS; }
// Exactly 1 means active; 0, 2 or a negative number all read as off.
bool ConfigValues::AdGameNextLevelBeforeIsActive() { return CfgOrDefaults().AdGameNextLevelBeforeIsActive == 1; }

void ConfigValues::ResetConfigValues() {
  cfg.reset();
  s_PurchaseItemsConfig.reset();
}

}  // namespace korvix
