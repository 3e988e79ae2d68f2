/*
 * Keeps the coin and hint counters and announces their changes. Additions and spending end in the
 * two setters, which store the value before raising the event, so a listener that reads the
 * counter back gets the new one.
 */
#include "core/Wallet.h"

#include "core/StoreSupport.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

namespace korvix {

using store::SaturatingAdd;

platform::Event<int32_t> Wallet::OnCoinsCountChangedEvent;
platform::Event<int32_t> Wallet::OnBoosterHintCountChangedEvent;
int32_t Wallet::mCoinsCount = -1;
int32_t Wallet::boosterHintCount = -1;

namespace {
const platform::StaticState::Registration kReset{"Wallet", &Wallet::ResetWallet};
}

void Wallet::SetCoinsCount(int32_t value) {
  if (value == mCoinsCount) return;
  mCoinsCount = value < 0 ? 0 : value;
  OnCoinsCountChangedEvent.Invoke(mCoinsCount);
}

void Wallet::IncreaseCoins(int32_t addVal, const std::string&) { SetCoinsCount(SaturatingAdd(mCoinsCount, addVal)); }

bool Wallet::DecreaseCoins(int32_t decreaseval, const std::string& comment) {
  if (decreaseval < 0) {
    // Spending a negative amount would hand out coins.
    platform::Log::Warn("[GlobalGameData] DecreaseCoins by " + std::to_string(decreaseval) + " refused (" + comment + ")");
    return false;
  }
  // With 30 coins, asking for 50 returns false and leaves 30; asking for 30 succeeds and leaves 0.
  if (mCoinsCount < decreaseval) return false;
  SetCoinsCount(SaturatingAdd(mCoinsCount, -static_cast<int64_t>(decreaseval)));
  return true;
}

void Wallet::SetBoosterHintCount(int32_t value) {
  if (value == boosterHintCount) return;
  boosterHintCount = value;
  OnBoosterHintCountChangedEvent.Invoke(boosterHintCount);
}

void Wallet::IncreaseBoosterHint(int32_t addVal) { SetBoosterHintCount(SaturatingAdd(boosterHintCount, addVal)); }

void Wallet::DecreaseBoosterHint() {
  if (boosterHintCount > 0) SetBoosterHintCount(boosterHintCount - 1);
}

// Assigns the fields directly, so the reset raises no event. -1 is the mark StoreStartUp tests
// before it hands out start values.
void Wallet::ResetWallet() {
  OnCoinsCountChangedEvent.Clear();
  OnBoosterHintCountChangedEvent.Clear();
  mCoinsCount = -1;
  boosterHintCount = -1;
}

}  // namespace korvix
