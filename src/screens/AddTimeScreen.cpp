/*
 * Fills in and runs the offer of extra time and hints, with amounts that depend on the level's
 * mode. The UIManager operations find the screen and bring the life panel up beside it;
 * OfferScreen reports the choice as a flag, which Show turns into a button type. AddTimeScreenShow
 * and AddTimeScreenHide belong together, since the second undoes what the first did to the life
 * panel.
 */
#include "screens/AddTimeScreen.h"

#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "core/ModeTypes.h"
#include "platform/Log.h"
#include "screens/UIManager.h"
#include "util/AudioManager.h"
#include "util/BrixTools.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;

namespace {
bool BombLevel() {
  // With no level difficulty set, the standard amounts apply.
  const auto& d = GGD::LevelDifficulty();
  return d && d->GetMode() == ModeTypes::bomb;
}
}  // namespace

int32_t AddTimeScreen::OfferedTime() { return BombLevel() ? GGD::RewardTimeBombMode : GGD::RewardTimeStandartMode; }
int32_t AddTimeScreen::OfferedHints() { return BombLevel() ? GGD::RewardHintBombMode : GGD::RewardHintStandartMode; }

void AddTimeScreen::RemapReferences(const platform::CloneMap& m) {
  OfferScreen::RemapReferences(m);
  m.Remap(adsBtnText);
}

void AddTimeScreen::Show(std::function<void(BtnTypes)> onBtnClickCallback) {
  showOffer([cb = std::move(onBtnClickCallback)](bool advert) {
    if (cb) cb(advert ? BtnTypes::AdsBtn : BtnTypes::CloseBtn);
  });
}

void AddTimeScreen::onOpen(bool) {
  AudioManager::OpenAudio(AudioType::EXTRA_TIME);
  const int32_t time = OfferedTime();
  const int32_t hints = OfferedHints();
  if (adsBtnText) {
    // The caption's key ends in the word form that fits the number, so the text agrees with the
    // amount of time.
    const std::string key =
        "key_addtimescreen_get_btn_" + std::to_string(brixtools::BrixTools::GetDeclensionForAllDigit(time));
    adsBtnText->SetText(FormatLoca(LocalizationManager::GetLoca(key), {std::to_string(time)}));
  }
  if (helpDescrText)
    helpDescrText->SetText(
        FormatLoca(LocalizationManager::GetLoca("key_addtimescreen_helpdescr"), {std::to_string(hints)}));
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
    // The panel is for display while the offer is up; AddTimeScreenHide turns its buttons on
    // again.
    lives->EnableBtns(false);
  }
  screen->Show(std::move(onBtnClickCallback));
}

void UIManager::AddTimeScreenHide(std::function<void()> hideComplete) {
  UIManager* m = instance();
  auto* screen = m ? dynamic_cast<AddTimeScreen*>(m->addTimeScreenUI.Get()) : nullptr;
  if (!screen) {
    // The caller still hears that hiding is over, so it is not left waiting.
    if (hideComplete) hideComplete();
    return;
  }
  auto lives = m->lifePanel;
  // The handle is captured by value and tested again, as the panel may be gone when hiding ends.
  // The caller's callback runs before the panel is hidden.
  screen->Hide([lives, hideComplete = std::move(hideComplete)] {
    if (hideComplete) hideComplete();
    if (lives) {
      lives->Hide(false);
      lives->EnableBtns(true);
    }
  });
}

}  // namespace korvix::ui
