/*
 * Shows the lost-level screen and connects it to the life-loss flow. The flow calls
 * UiLifeLoseScreens, which passes through the UIManager operations to LifeLoseScreen; a press
 * travels back through the stored callback. The life panel is shown but locked while the screen is
 * up. As long as it is enabled, the screen listens to the life count, so its text follows a life
 * regained in the meantime.
 */
#include "screens/LifeLoseScreen.h"

#include "content/Localization.h"
#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "screens/UIManager.h"
#include "shop/NivraAdManager.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using GGD = korvix::GlobalGameData;
using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;

void LifeLoseScreen::OnCreate() {
  if (closeBtn) closeBtn->onClick.Add(this, [this] { onBtn(BtnTypes::Close); });
  if (replayBtn) replayBtn->onClick.Add(this, [this] { onBtn(BtnTypes::Replay); });
  if (!backButton) backButton = closeBtn;
}

void LifeLoseScreen::OnDestroyHook() {
  GGD::OnLifeCountChangedEvent.Remove(this);
  if (closeBtn) closeBtn->onClick.Remove(this);
  if (replayBtn) replayBtn->onClick.Remove(this);
}

void LifeLoseScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(levelText);
  m.Remap(descrText);
  m.Remap(closeBtn);
  m.Remap(replayBtn);
}

void LifeLoseScreen::OnEnable() {
  EnableBtns(true);
  if (levelText)
    levelText->SetText(FormatLoca(LocalizationManager::GetLoca("key_lifelose_title"), {std::to_string(GGD::Level())}));
  AudioManager::OpenAudio(AudioType::LEVEL_FAIL);
  // The event belongs to the global data and can outlive the screen, so both OnDisable and
  // OnDestroyHook remove this handler. The call below sets the text without waiting for a change.
  GGD::OnLifeCountChangedEvent.Add(this, [this](int32_t lives) { refreshDescr(lives); });
  refreshDescr(GGD::LifeCount());
}

void LifeLoseScreen::OnDisable() {
  GGD::OnLifeCountChangedEvent.Remove(this);
  BaseScreen::OnDisable();
}

void LifeLoseScreen::refreshDescr(int32_t lives) {
  if (descrText)
    descrText->SetText(LocalizationManager::GetLoca(lives > 0 ? "key_lifelose_descr" : "key_liferefill_no_lives"));
}

void LifeLoseScreen::Show(std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClickCallback) {
  mOnBtnClickCallback = std::move(onBtnClickCallback);
  // A new showing stands for a new loss, so its first press reports again.
  mFailReported = false;
  showScreen(std::move(onShowDone), kDefaultFade);
}

void LifeLoseScreen::Hide(std::function<void()> complete) {
  EnableBtns(false);
  hideScreen(std::move(complete));
}

void LifeLoseScreen::EnableBtns(bool enable) {
  if (closeBtn) closeBtn->interactable = enable;
  if (replayBtn) replayBtn->interactable = enable;
}

void LifeLoseScreen::onBtn(BtnTypes b) {
  // Locked before the callback runs: the flow may unlock the buttons from inside it, and a later
  // lock would undo that.
  EnableBtns(false);
  // Replay without a life comes back here through the refill screen: the level was lost once.
  if (!mFailReported) TJ::inst().failLevel();
  mFailReported = true;
  // This sits outside the guard above, so a second choice after the refill screen asks for the
  // advert again.
  Nivra::AdManager::Instance().OpenAd(kFailAdName);
  if (mOnBtnClickCallback) mOnBtnClickCallback(b);
}

// --- Screen manager operations ------------------------------------------------------------------

namespace {
// Null when there is no manager, when the handle is empty or when it holds a screen of another
// class; the callers treat these alike.
LifeLoseScreen* TheLoseScreen() {
  UIManager* m = UIManager::instance();
  return m ? dynamic_cast<LifeLoseScreen*>(m->lifeLoseScreenUI.Get()) : nullptr;
}
}  // namespace

void UIManager::LifeLoseScreenShow(std::function<void()> onShowDone,
                                   std::function<void(LifeLoseScreenBtnTypes)> onBtnClick) {
  LifeLoseScreen* screen = TheLoseScreen();
  if (!screen) {
    // The flow still takes its life and, with no one to choose, goes back to the start.
    platform::Log::Warn("[UIManager] no life-lose screen in the layout; going back to the start screen");
    // Both callbacks run before this function returns, in the normal order: shown first, choice
    // second.
    if (onShowDone) onShowDone();
    if (onBtnClick) onBtnClick(LifeLoseScreenBtnTypes::Close);
    return;
  }
  // A screen was found, so instance() is not null here.
  if (auto* lives = instance()->lifePanel.Get()) {
    lives->Show();
    lives->EnableBtns(false);
  }
  screen->Show(std::move(onShowDone), std::move(onBtnClick));
}

void UIManager::LifeLoseScreenHide(std::function<void()> complete) {
  LifeLoseScreen* screen = TheLoseScreen();
  if (!screen) {
    // With nothing to hide, complete still runs, so a caller that waits for it can go on.
    if (complete) complete();
    return;
  }
  // Undoes the lock that LifeLoseScreenShow put on the life panel.
  if (auto* lives = instance()->lifePanel.Get()) {
    lives->Hide(false);
    lives->EnableBtns(true);
  }
  screen->Hide(std::move(complete));
}

// --- The flow's screens -------------------------------------------------------------------------

void UiLifeLoseScreens::LifeLoseScreenShow(std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClick) {
  UIManager::LifeLoseScreenShow(std::move(onShowDone), std::move(onBtnClick));
}

void UiLifeLoseScreens::LifeLoseScreenHide(std::function<void()> complete) {
  UIManager::LifeLoseScreenHide(std::move(complete));
}

void UiLifeLoseScreens::LifeRefillScreenShowLifes(std::function<void()> hidden) {
  UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes::Lifes, nullptr,
                                  [hidden = std::move(hidden)] {
                                    // Back on the life-lose screen: its buttons answer again.
                                    if (auto* s = TheLoseScreen()) s->EnableBtns(true);
                                    // The caller's callback goes last, so that it can lock or hide
                                    // the screen without the unlock above overriding it.
                                    if (hidden) hidden();
                                  },
                                  false);
}

UiLifeLoseScreens& UiLifeLoseScreens::Instance() {
  static UiLifeLoseScreens s;
  return s;
}

}  // namespace korvix::ui
