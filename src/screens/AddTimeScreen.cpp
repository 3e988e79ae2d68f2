#include "screens/AddTimeScreen.h"

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "core/ModeTypes.h"
#include "platform/Log.h"
#include "screens/UIManager.h"
#include "shop/NivraAdManager.h"
#include "util/AudioManager.h"
#include "util/BrixTools.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;

namespace {
bool BombLevel() {
  const auto& d = GGD::LevelDifficulty();
  return d && d->GetMode() == ModeTypes::bomb;
}
}  // namespace

int32_t AddTimeScreen::OfferedTime() { return BombLevel() ? GGD::RewardTimeBombMode : GGD::RewardTimeStandartMode; }
int32_t AddTimeScreen::OfferedHints() { return BombLevel() ? GGD::RewardHintBombMode : GGD::RewardHintStandartMode; }

void AddTimeScreen::OnCreate() {
  if (AdsBtn) AdsBtn->onClick.Add(this, [this] { onAdsBtn(); });
  if (closeBtn) closeBtn->onClick.Add(this, [this] { onCloseBtn(); });
  if (!backButton) backButton = closeBtn;
}

void AddTimeScreen::OnDestroyHook() {
  if (AdsBtn) AdsBtn->onClick.Remove(this);
  if (closeBtn) closeBtn->onClick.Remove(this);
}

void AddTimeScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(AdsBtn);
  m.Remap(closeBtn);
  m.Remap(adsBtnText);
  m.Remap(helpDescrText);
}

void AddTimeScreen::Show(std::function<void(BtnTypes)> onBtnClickCallback) {
  mBtnClickCallback = std::move(onBtnClickCallback);
  const bool ready = Nivra::AdManager::Instance().IsAdReady(kAdName);
  AudioManager::OpenAudio(AudioType::EXTRA_TIME);
  if (AdsBtn) AdsBtn->gameObject()->SetActive(ready);
  if (closeBtn && (closePosWithAd.x != closePosAlone.x || closePosWithAd.y != closePosAlone.y))
    if (auto* rt = closeBtn->gameObject()->GetComponent<platform::RectTransform>())
      rt->SetAnchoredPosition(ready ? closePosWithAd : closePosAlone);
  if (helpDescrText)
    if (auto* parent = helpDescrText->gameObject()->Parent()) parent->SetActive(ready);
  const int32_t time = OfferedTime();
  const int32_t hints = OfferedHints();
  if (adsBtnText) {
    const std::string key =
        "key_addtimescreen_get_btn_" + std::to_string(brixtools::BrixTools::GetDeclensionForAllDigit(time));
    adsBtnText->SetText(FormatLoca(LocalizationManager::GetLoca(key), {std::to_string(time)}));
  }
  if (helpDescrText)
    helpDescrText->SetText(
        FormatLoca(LocalizationManager::GetLoca("key_addtimescreen_helpdescr"), {std::to_string(hints)}));
  EnableBtns(true);
  showScreen(nullptr, kDefaultFade);
}

void AddTimeScreen::Hide(std::function<void()> complete) {
  EnableBtns(false);
  hideScreen(std::move(complete));
}

void AddTimeScreen::EnableBtns(bool enable) {
  if (AdsBtn) AdsBtn->interactable = enable;
  if (closeBtn) closeBtn->interactable = enable;
}

void AddTimeScreen::onAdsBtn() {
  // The callback stays: an advert that did not pay out can be tried again.
  if (mBtnClickCallback) mBtnClickCallback(BtnTypes::AdsBtn);
}

void AddTimeScreen::onCloseBtn() {
  auto cb = std::move(mBtnClickCallback);
  mBtnClickCallback = nullptr;
  if (!cb) return;  // given up already
  EnableBtns(false);
  cb(BtnTypes::CloseBtn);
}

// --- Screen manager operations ------------------------------------------------------------------

void UIManager::AddTimeScreenShow(std::function<void(AddTimeScreenBtnTypes)> onBtnClickCallback) {
  UIManager* m = instance();
  auto* screen = m ? dynamic_cast<AddTimeScreen*>(m->addTimeScreenUI.Get()) : nullptr;
  if (!screen) {
    // Without the screen the offer cannot be taken: it is declined, so the level ends.
    platform::Log::Warn("[UIManager] no add-time screen in the layout; the offer is declined");
    if (onBtnClickCallback) onBtnClickCallback(AddTimeScreenBtnTypes::CloseBtn);
    return;
  }
  if (auto* lives = m->lifePanel.Get()) {
    lives->Show();
    lives->EnableBtns(false);
  }
  screen->Show(std::move(onBtnClickCallback));
}

void UIManager::AddTimeScreenHide(std::function<void()> hideComplete) {
  UIManager* m = instance();
  auto* screen = m ? dynamic_cast<AddTimeScreen*>(m->addTimeScreenUI.Get()) : nullptr;
  if (!screen) {
    if (hideComplete) hideComplete();
    return;
  }
  auto lives = m->lifePanel;
  screen->Hide([lives, hideComplete = std::move(hideComplete)] {
    if (hideComplete) hideComplete();
    if (lives) {
      lives->Hide(false);
      lives->EnableBtns(true);
    }
  });
}

}  // namespace korvix::ui
