#pragma once
// The loaded configuration and purchase catalogue, and the values the game reads from them
// (cohort-aware where the configuration has variants). Before the configuration is loaded the
// values are the built-in defaults; ComboScaleShow answers true and GameConfigVersion 0.
#include <cstdint>
#include <memory>

#include "core/ConfigsLoader.h"
#include "core/GameConfig.h"

namespace korvix {

class ConfigValues {
 public:
  // The configuration stored by the last remote update (text).
  static constexpr const char* SAVEDATA_FIREBASE_GAMECONFIG = "savedata_firebase_gameconfig";

  static GameConfig::ConfigPtr cfg;
  static std::shared_ptr<IPurchaseItemsConfig> s_PurchaseItemsConfig;

  // The loaded configuration, or the built-in defaults while there is none.
  static const GameConfig& CfgOrDefaults();

  static const std::shared_ptr<IPurchaseItemsConfig>& PurchaseItemsCfg() { return s_PurchaseItemsConfig; }
  static bool NoAdsIsPurchased() { return false; }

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

  static void ResetConfigValues();
};

}  // namespace korvix
