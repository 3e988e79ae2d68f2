#include "screens/BombScreen.h"

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "screens/AddTimeScreen.h"
#include "screens/UIManager.h"
#include "shop/NivraAdManager.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;

void BombScreen::OnCreate() {
  if (adBtn) adBtn->onClick.Add(this, [this] { onAdBtn(); });
  if (closeBtn) closeBtn->onClick.Add(this, [this] { onCloseBtn(); });
  if (!backButton) backButton = closeBtn;
}

void BombScreen::OnDestroyHook() {
  if (adBtn) adBtn->onClick.Remove(this);
  if (closeBtn) closeBtn->onClick.Remove(this);
}

void BombScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(adBtn);
  m.Remap(closeBtn);
  m.Remap(helpDescrText);
}

void BombScreen::Show(std::function<void(BtnTypes)> onBtnClick) {
  AudioManager::OpenAudio(AudioType::GAME_BOOM);
  mOnBtnClickCallback = std::move(onBtnClick);
  const bool ready = Nivra::AdManager::Instance().IsAdReady(kAdName);
  if (adBtn) adBtn->gameObject()->SetActive(ready);
  if (closeBtn && (closePosWithAd.x != closePosAlone.x || closePosWithAd.y != closePosAlone.y))
    if (auto* rt = closeBtn->gameObject()->GetComponent<platform::RectTransform>())
      rt->SetAnchoredPosition(ready ? closePosWithAd : closePosAlone);
  if (helpDescrText) {
    if (auto* parent = helpDescrText->gameObject()->Parent()) parent->SetActive(ready);
    helpDescrText->SetText(
        FormatLoca(LocalizationManager::GetLoca("key_bombscreen_helpdescr"), {std::to_string(GGD::RewardHintBombMode)}));
  }
  EnableBtns(true);
  showScreen(nullptr, kDefaultFade);
}

void BombScreen::Hide(std::function<void()> complete) {
  EnableBtns(false);
  hideScreen(std::move(complete));
}

void BombScreen::EnableBtns(bool enable) {
  if (adBtn) adBtn->interactable = enable;
  if (closeBtn) closeBtn->interactable = enable;
}

void BombScreen::onAdBtn() {
  if (mOnBtnClickCallback) mOnBtnClickCallback(BtnTypes::AdBtn);
}

void BombScreen::onCloseBtn() {
  auto cb = std::move(mOnBtnClickCallback);
  mOnBtnClickCallback = nullptr;
  if (!cb) return;  // given up already
  // The screen goes first; the give-up is reported once it has gone.
  Hide([cb = std::move(cb)] { cb(BtnTypes::CloseBtn); });
}

// --- Screen manager operations ------------------------------------------------------------------

void UIManager::BombScreenShow(std::function<void(BombScreenBtnTypes)> onBtnClick) {
  UIManager* m = instance();
  auto* screen = m ? dynamic_cast<BombScreen*>(m->bombScreenUI.Get()) : nullptr;
  if (!screen) {
    platform::Log::Warn("[UIManager] no bomb screen in the layout; the offer is declined");
    if (onBtnClick) onBtnClick(BombScreenBtnTypes::CloseBtn);
    return;
  }
  if (auto* lives = m->lifePanel.Get()) {
    lives->Show();
    lives->EnableBtns(false);
  }
  // The lives panel goes when the screen has hidden itself on a give-up, as on a rescue.
  auto lives = m->lifePanel;
  screen->Show([lives, onBtnClick = std::move(onBtnClick)](BombScreenBtnTypes b) {
    if (b == BombScreenBtnTypes::CloseBtn && lives) {
      lives->Hide(false);
      lives->EnableBtns(true);
    }
    if (onBtnClick) onBtnClick(b);
  });
}

void UIManager::BombScreenHide(std::function<void()> hideComplete) {
  UIManager* m = instance();
  auto* screen = m ? dynamic_cast<BombScreen*>(m->bombScreenUI.Get()) : nullptr;
  if (!screen) {
    if (hideComplete) hideComplete();
    return;
  }
  if (auto* lives = m->lifePanel.Get()) {
    lives->Hide(false);
    lives->EnableBtns(true);
  }
  screen->Hide(std::move(hideComplete));
}

void UIManager::OfferScreensEnableBtns(bool enable) {
  UIManager* m = instance();
  if (!m) return;
  if (auto* a = dynamic_cast<AddTimeScreen*>(m->addTimeScreenUI.Get()); a && a->IsShown()) a->EnableBtns(enable);
  if (auto* b = dynamic_cast<BombScreen*>(m->bombScreenUI.Get()); b && b->IsShown()) b->EnableBtns(enable);
}

}  // namespace korvix::ui
