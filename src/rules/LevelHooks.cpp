/*
 * Answers requests for screens and adverts inside the call itself: a non-empty callback runs
 * before the function returns, so the caller must be ready for the answer when it asks.
 */
#include "rules/LevelHooks.h"

#include "platform/Log.h"

namespace korvix {

void NoLevelScreens::StartPauseScreenShow(std::function<void(PauseBtn)> onBtnClick) {
  platform::Log::Info("[Level] no pause screen: play on");
  if (onBtnClick) onBtnClick(PauseBtn::Play);
}

void NoLevelScreens::AddTimeScreenShow(std::function<void(AddTimeBtn)> onBtnClick) {
  platform::Log::Info("[Level] no add-time screen: the offer is declined");
  if (onBtnClick) onBtnClick(AddTimeBtn::CloseBtn);
}

void NoLevelScreens::AddTimeScreenHide(std::function<void()> hideComplete) {
  // Nothing was open to hide, but a caller that continues only from this callback would otherwise
  // wait forever.
  if (hideComplete) hideComplete();
}

void NoLevelScreens::BombScreenShow(std::function<void(BombBtn)> onBtnClick) {
  platform::Log::Info("[Level] no bomb screen: the offer is declined");
  if (onBtnClick) onBtnClick(BombBtn::CloseBtn);
}

void NoLevelScreens::BombScreenHide(std::function<void()> hideComplete) {
  if (hideComplete) hideComplete();
}

void NoLevelScreens::LifeRefillScreenShowHints(std::function<void()> hidden) {
  platform::Log::Info("[Level] no refill screen: no hints bought");
  // HintProcess passes a signal's callback here, so the signal fires before the coroutine reaches
  // its Wait.
  if (hidden) hidden();
}

NoLevelScreens& NoLevelScreens::Instance() {
  static NoLevelScreens s;
  return s;
}

void NoLevelAds::ShowAd(const std::string& placement, std::function<void(Result)> callback) {
  platform::Log::Info("[Level] advert " + placement + " not ready");
  // IsSuccess is false for NotReady, so this never counts as a watched advert.
  if (callback) callback(Result::NotReady);
}

NoLevelAds& NoLevelAds::Instance() {
  // Built on the first call, then shared by all callers.
  static NoLevelAds s;
  return s;
}

}  // namespace korvix
