/*
 * Opens publisher adverts by name through the PublisherBridge in use. One form of OpenAd fires and
 * forgets, subject to the bridge's per-level permission; the other checks readiness, waits for the
 * result and tells the player about a failure before the caller hears of it. IsDebug
 * short-circuits both, so adverts are only logged and count as shown.
 */
#include "shop/NivraAdManager.h"

#include <memory>

#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/PublisherBridge.h"
#include "platform/Signal.h"
#include "platform/StaticState.h"
#include "shop/NivraUIManager.h"

namespace Nivra {

using platform::Log;
using platform::PublisherBridge;

bool AdManager::IsDebug = false;

AdManager& AdManager::Instance() {
  static AdManager instance;
  return instance;
}

void AdManager::ResetForTests() { IsDebug = false; }

bool AdManager::IsAdReady(const std::string& adName) {
  if (IsDebug) {
    Log::Info("debugReady:" + adName);
    return true;
  }
  return PublisherBridge::Get().IsAdReady(adName);
}

void AdManager::OpenAd(const std::string& adName) {
  if (IsDebug) {
    Log::Info("debugOpen:" + adName);
    return;
  }
  auto& bridge = PublisherBridge::Get();
  // The banner skips the level check; any other name the bridge refuses for the current level is
  // dropped silently.
  if (adName != PublisherBridge::kBannerAd && !bridge.CanOpenAdInLevel(adName, korvix::GlobalGameData::Level())) return;
  bridge.OpenAd(adName, nullptr);
}

void AdManager::OpenAd(const std::string& adName, std::function<void(bool)> callBackFun) {
  auto& bridge = PublisherBridge::Get();
  // The load_msg advert is taken down before anything else, even in debug mode and even when the
  // requested advert turns out not to be ready.
  bridge.CloseAd(kLoadMsgAd);
  if (IsDebug) {
    Log::Info("debugOpen:" + adName);
    if (callBackFun) callBackFun(true);
    return;
  }
  if (bridge.IsAdReady(adName)) {
    // The bridge promises one answer; a second one is dropped here so the player is told once.
    platform::Signal<bool> answered;
    // The callback moves into the closure, which must outlive this call because the bridge may
    // answer much later.
    bridge.OpenAd(adName, [answered, adName, cb = std::move(callBackFun)](bool completed) {
      if (!answered.Fire(completed)) {
        Log::Warn("[Nivra::AdManager] a second result for advert \"" + adName + "\" was ignored");
        return;
      }
      if (!completed) UIManager::ShowMessage("视频播放失败");
      if (cb) cb(completed);
    });
    return;
  }
  // Without a callback an unready advert passes without a word; with one, the player gets the
  // message first and the caller then gets false before this call returns.
  if (callBackFun) {
    UIManager::ShowMessage("广告准备中");
    callBackFun(false);
  }
}

}  // namespace Nivra

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"Nivra::AdManager", &Nivra::AdManager::ResetForTests};
}  // namespace
