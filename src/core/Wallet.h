#pragma once
// What the player owns to spend: coins and hint boosters. Each counter has a property and a
// change event raised only when the value changes; coins never go below 0, a hint is only
// taken while there is one.
#include <cstdint>
#include <string>

#include "platform/Event.h"

namespace korvix {

class Wallet {
 public:
  static constexpr const char* SAVEDATA_COINS_COUNTER = "savedata_coins_counter";  // int
  static constexpr const char* BOOSTER_HINT = "korvix_seekwell_booster_hint";      // int

  static platform::Event<int32_t> OnCoinsCountChangedEvent;
  static platform::Event<int32_t> OnBoosterHintCountChangedEvent;

  // -1 until the start values or the saved counters are in place.
  static int32_t CoinsCount() { return mCoinsCount; }
  static void SetCoinsCount(int32_t value);
  static void IncreaseCoins(int32_t addVal, const std::string& comment = "");
  // False (and nothing changes) when there are fewer coins than asked or the amount is negative.
  static bool DecreaseCoins(int32_t decreaseval, const std::string& comment = "");

  static int32_t BoosterHintCount() { return boosterHintCount; }
  static void SetBoosterHintCount(int32_t value);
  static void IncreaseBoosterHint() { IncreaseBoosterHint(1); }
  static void IncreaseBoosterHint(int32_t addVal);
  static void DecreaseBoosterHint();

  static void ResetWallet();

 private:
  static int32_t mCoinsCount;
  static int32_t boosterHintCount;
};

}  // namespace korvix
