/*
 * Connects the bomb offer to the screen manager, which shows the lives panel beside it with its
 * buttons off. BombScreenShow takes one show request on that panel; the give-up callback or
 * BombScreenHide gives it back and turns the buttons on again. Without a bomb screen in the
 * layout, both calls still answer their caller.
 */
#include "screens/BombScreen.h"

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "screens/AddTimeScreen.h"
#include "screens/UIManager.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;

void BombScreen::Show(std::function<void(BtnTypes)> onBtnClick) {
  // The shared offer reports a plain bool: true is the advert button, false the close button.
  showOffer([cb = std::move(onBtnClick)](bool advert) {
    if (cb) cb(advert ? BtnTypes::AdBtn : BtnTypes::CloseBtn);
  });
}

void BombScreen::onOpen(bool) {
  AudioManager::OpenAudio(AudioType::GAME_BOOM);
  if (helpDescrText)
    helpDescrText->SetText(
        FormatLoca(LocalizationManager::GetLoca("key_bombscreen_helpdescr"), {std::to_string(GGD::RewardHintBombMode)}));
}

// --- Screen manager operations ------------------------------------------------------------------

void UIManager::BombScreenShow(std::function<void(BombScreenBtnTypes)> onBtnClick) {
  UIManager* m = instance();
  auto* screen = m ? dynamic_cast<BombScreen*>(m->bombScreenUI.Get()) : nullptr;
  if (!screen) {
    platform::Log::Warn("[UIManager] no bomb screen in the layout; the offer is declined");
    // Reported as a give-up so that a flow waiting for the player's choice can go on.
    if (onBtnClick) onBtnClick(BombScreenBtnTypes::CloseBtn);
    return;
  }
  if (auto* lives = m->lifePanel.Get()) {
    lives->Show();
    lives->EnableBtns(false);
  }
  // The lives panel goes when the screen has hidden itself on a give-up, as on a rescue.
  auto lives = m->lifePanel;
  // The panel is held by handle because the answer comes much later. After the advert button it
  // stays up until BombScreenHide.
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
  // The lives panel is left alone here, since BombScreenShow does not raise it without a screen
  // either.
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
  // Either handle may be empty; the cast then gives null and the entry is skipped, as is an offer
  // that is not on screen.
  for (BaseScreen* s : {m->addTimeScreenUI.Get(), m->bombScreenUI.Get()})
    if (auto* offer = dynamic_cast<OfferScreen*>(s); offer && offer->IsShown()) offer->EnableBtns(enable);
}

}  // namespace korvix::ui
