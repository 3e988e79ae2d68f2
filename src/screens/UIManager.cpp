/*
 * Connects the stage panels, the coins and lives panels and the screens of the layout, and routes
 * the back key among them. The static functions work through the one instance that Awake registers
 * and cope with its absence. HideStageUI puts the stage panels at their hidden positions, from
 * which ShowStageUIAnim slides them in, so the first prepares the second. Opening the refill or
 * free-coins screen also changes which panel buttons work, and a callback passed to the screen
 * sets them again when it starts to hide.
 */
#include "screens/UIManager.h"

#include "screens/StartPauseScreen.h"
#include "shop/DesktopAdverts.h"

#include <algorithm>

#include "core/GlobalGameData.h"
#include "core/LevelSettings.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "scene/FeedbackIcons.h"
#include "shop/NivraUIManager.h"
#include "util/Access.h"

namespace korvix::ui {

using platform::Ease;

namespace {
UIManager* s_instance = nullptr;
}

UIManager* UIManager::instance() { return s_instance; }

// The latest manager to wake wins. The shell hooks are filled only when empty, so one installed
// earlier is kept; the lambdas capture nothing and do not depend on this object's lifetime.
void UIManager::Awake() {
  if (s_instance && s_instance != this) platform::Log::Warn("[UIManager] a second screen manager replaces the first");
  s_instance = this;
  // The publisher shell asks whether a game screen is open before it shows its own panels.
  if (!Nivra::UIManager::Hooks.anyGameScreenOpen) Nivra::UIManager::Hooks.anyGameScreenOpen = [] { return BaseScreen::AnyActive(); };
  // The shell's short notices ("视频播放失败", "广告准备中") reach the player through the game's
  // message panel, not only the log.
  if (!Nivra::UIManager::Hooks.showMessage)
    Nivra::UIManager::Hooks.showMessage = [](const std::string& text) { HintPanel::ShowToast(text); };
}

void UIManager::OnDestroy() {
  seq.Kill();
  // A replaced manager that is destroyed later must not clear the pointer of its successor.
  if (s_instance == this) s_instance = nullptr;
}

void UIManager::Update() {
  auto& input = app().input();
  // The press is consumed only when something here handled it; otherwise it stays available to
  // others.
  if (input.BackPressed() && HandleBackKey()) input.ConsumeBack();
}

void UIManager::RemapReferences(const platform::CloneMap& m) {
  m.Remap(gameCamera);
  m.Remap(canvasGameUI);
  for (auto* h : {&bombScreenUI, &addTimeScreenUI, &optionsScreenUI, &helpScreenUI, &rateGameScreenUI,
                  &restorePurchasesSceenUI, &preloaderScreenUI, &lifeLoseScreenUI, &lifeRefillScreenUI,
                  &freeCoinsScreen, &finishScreenUI})
    m.Remap(*h);
  m.Remap(startpauseScreenUI);
  m.Remap(mainUITopContainer);
  m.Remap(mainUIMiddleContainer);
  m.Remap(mainUIBottomContainer);
  m.Remap(additionalUITopContainer);
  m.Remap(hintBtnRT);
  m.Remap(timerTextPanel);
  m.Remap(bombIconPanel);
  m.Remap(levelPauseBtn);
  m.Remap(lifePanel);
  m.Remap(coinsPanel);
  m.Remap(itemsPreviewContainer);
}

// These getters give null both without a manager and when the layout lacks the part. Callers rely
// on that: the start screen hides its options and help buttons on null.
CoinsPanel* UIManager::GetCoinsPanel() { return s_instance ? s_instance->coinsPanel.Get() : nullptr; }
LifePanel* UIManager::GetLifePanel() { return s_instance ? s_instance->lifePanel.Get() : nullptr; }
platform::Component* UIManager::ItemsPreviewContainer() {
  return s_instance ? s_instance->itemsPreviewContainer.Get() : nullptr;
}
BaseScreen* UIManager::GetOptionsScreen() { return s_instance ? s_instance->optionsScreenUI.Get() : nullptr; }
BaseScreen* UIManager::GetHelpScreen() { return s_instance ? s_instance->helpScreenUI.Get() : nullptr; }
BaseScreen* UIManager::GetRateGameScreen() { return s_instance ? s_instance->rateGameScreenUI.Get() : nullptr; }
BaseScreen* UIManager::GetRestorePurchasesScreen() {
  return s_instance ? s_instance->restorePurchasesSceenUI.Get() : nullptr;
}
BaseScreen* UIManager::GetPreloaderScreen() { return s_instance ? s_instance->preloaderScreenUI.Get() : nullptr; }

// --- Stage panels -------------------------------------------------------------------------------

void UIManager::HideStageUI() {
  UIManager* m = s_instance;
  if (!m) return;
  if (m->mainUITopContainer) m->mainUITopContainer->SetAnchoredPosition(m->mainUITopContainerHidePos);
  if (m->mainUIBottomContainer) m->mainUIBottomContainer->SetAnchoredPosition(m->mainUIBottomContainerHidePos);
  if (m->additionalUITopContainer)
    m->additionalUITopContainer->SetAnchoredPosition(m->additionalUITopContainerHidePos);
  // The middle container has no hidden position here; it is only switched off, and comes back when
  // the slide has ended.
  for (auto* h : {&m->mainUITopContainer, &m->mainUIBottomContainer, &m->mainUIMiddleContainer,
                  &m->additionalUITopContainer})
    if (*h) (*h)->gameObject()->SetActive(false);
}

void UIManager::CheckTimerVisibility() {
  UIManager* m = s_instance;
  if (m && m->timerTextPanel) m->timerTextPanel->SetActive(!GlobalGameData::IsInfiniteTimeMode());
  if (m && m->bombIconPanel) {
    // With no difficulty set, the bomb icon is hidden.
    const auto& diff = GlobalGameData::LevelDifficulty();
    m->bombIconPanel->SetActive(diff && diff->GetMode() == ModeTypes::bomb);
  }
}

// Also affects the back key: with the button inactive, HandleBackKey no longer reaches its pause
// step.
void UIManager::SetLevelCornerCovered(bool covered) {
  UIManager* m = s_instance;
  if (m && m->levelPauseBtn) m->levelPauseBtn->SetActive(!covered);
}

void UIManager::ShowStageUIAnim(std::function<void()> completeCallback) {
  UIManager* m = s_instance;
  if (!m) {
    // The callback runs even without a manager, so a caller waiting for it can go on.
    if (completeCallback) completeCallback();
    return;
  }
  // Two slides at once would both write the positions of the same panels.
  m->seq.Kill();
  for (auto* h : {&m->mainUITopContainer, &m->mainUIBottomContainer, &m->additionalUITopContainer})
    if (*h) (*h)->gameObject()->SetActive(true);
  CheckTimerVisibility();
  auto& tw = m->app().tweens();
  m->seq = tw.CreateSequence();
  bool first = true;
  for (auto h : {m->mainUITopContainer, m->mainUIBottomContainer, m->additionalUITopContainer}) {
    if (!h) continue;
    // Slides from wherever the panel stands now to y = 0, leaving x alone. A panel hidden at y =
    // 200 travels 200; one already at 0 takes the same time without moving.
    auto t = tw.To<float>([h] { return h ? h->anchoredPosition().y : 0.f; },
                          [h](float y) { if (h) h->SetAnchoredY(y); }, 0.f, kStageSeconds)
                 .SetEase(korvix::Access::PopEase())
                 .SetLink(h.Get());
    // The first panel present opens the sequence and the others join it, so they move together and
    // the whole takes one kStageSeconds, not three.
    if (first) m->seq.Append(t);
    else m->seq.Join(t);
    first = false;
  }
  auto middle = m->mainUIMiddleContainer;
  // Runs at the end of the slide: the middle container appears first, then the caller is told.
  auto done = [middle, completeCallback = std::move(completeCallback)] {
    if (middle) middle->gameObject()->SetActive(true);
    if (completeCallback) completeCallback();
  };
  // Still true when none of the three containers exists, so there is no slide to wait for.
  if (first) {
    done();
    return;
  }
  m->seq.SetLink(m).OnComplete(std::move(done));
}

// --- Screens opened from the panels -------------------------------------------------------------

void UIManager::FreeCoinsScreenShow() {
  UIManager* m = s_instance;
  // The handle holds a general screen, so the cast gives null both for an empty handle and for a
  // screen that does not implement the interface.
  auto* screen = m ? dynamic_cast<IFreeCoinsScreen*>(m->freeCoinsScreen.Get()) : nullptr;
  if (!screen) {
    platform::Log::Warn("[UIManager] no free-coins screen in the layout");
    return;
  }
  LifePanel* lives = m->lifePanel.Get();
  CoinsPanel* coins = m->coinsPanel.Get();
  // Read before the buttons are switched off, to be given back later. Over an open refill screen
  // the lives buttons are already off, and they must return to off, not on.
  const bool livesInteractable = lives && lives->InteractionEnabled();
  if (lives) {
    lives->Show();
    lives->EnableBtns(false);
  }
  if (coins) {
    coins->Show();
    coins->EnableBtns(false);
  }
  // The callback runs later, when the panels may be gone, so it holds handles and tests them.
  auto livesH = m->lifePanel;
  auto coinsH = m->coinsPanel;
  screen->Show([livesH, coinsH, livesInteractable] {
    if (livesH) {
      livesH->Hide(false);
      livesH->EnableBtns(livesInteractable);
    }
    if (coinsH) {
      coinsH->Hide(false);
      coinsH->EnableBtns(true);
    }
  });
}

void UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes type,
                                     std::function<void(LifeRefillScreenStates)> stateCallback,
                                     std::function<void()> hideCallback, bool openedByHint) {
  UIManager* m = s_instance;
  auto* screen = m ? dynamic_cast<ILifeRefillScreen*>(m->lifeRefillScreenUI.Get()) : nullptr;
  if (!screen) {
    platform::Log::Warn("[UIManager] no life refill screen in the layout");
    if (hideCallback) hideCallback();  // nothing opened, so nothing to wait for
    return;
  }
  if (LifePanel* lives = m->lifePanel.Get()) {
    lives->Show();
    lives->EnableBtns(false);
  }
  // Unlike in FreeCoinsScreenShow, the coins buttons stay on while this screen is open.
  if (CoinsPanel* coins = m->coinsPanel.Get()) {
    coins->Show();
    coins->EnableBtns(true);
  }
  auto livesH = m->lifePanel;
  auto coinsH = m->coinsPanel;
  auto onStartHide = [livesH, coinsH] {
    if (coinsH) {
      coinsH->Hide(false);
      coinsH->EnableBtns(true);
    }
    if (livesH) {
      livesH->EnableBtns(true);
      livesH->Hide(false);
    }
  };
  // Wrapped so that the screen gets a callable function even when the caller passed none, as the
  // start screen does. The state callback is handed on as it came, possibly empty.
  auto onHide = [hideCallback = std::move(hideCallback)] {
    if (hideCallback) hideCallback();
  };
  screen->Show(type, std::move(stateCallback), onStartHide, onHide, openedByHint);
}

// --- Back key -----------------------------------------------------------------------------------

bool UIManager::HandleBackKey() {
  // An advert card covers everything: it takes the key itself (skips the advert), and what
  // lies under it (the refill screen that opened it) must not see the same press.
  if (shell::DesktopAdCard::Current()) return false;
  // A guide panel of the first level holds the key: it does nothing (the guide says when).
  if (Nivra::UIManager::Hooks.anyGuidePanelShown && Nivra::UIManager::Hooks.anyGuidePanelShown()) return true;
  // Popups lie above every other screen: the top-most one shown takes the key.
  auto& popups = BaseScreen::s_ActivePopups;
  // Walks from the last entry back. The first popup shown decides alone: if its OnBackKey returns
  // false, the search ends there and nothing beneath is asked.
  for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
    BaseScreen* s = it->Get();
    if (!s || !s->IsShown()) continue;
    if (s->BackKeyBlocked()) return true;
    return s->OnBackKey();
  }
  auto& screens = BaseScreen::OpenScreens();
  for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
    platform::Component* c = it->Get();
    if (!c || !c->gameObject() || !c->gameObject()->ActiveInHierarchy()) continue;
    // Open screens that do not handle the back key are passed over, so the key can reach one
    // further down.
    auto* h = dynamic_cast<IBackKeyHandler*>(c);
    if (!h) continue;
    if (h->BackKeyBlocked()) return true;
    return h->OnBackKey();
  }
  // The pause screen: back continues the level. The start screen leaves the key to the
  // publisher shell, which asks whether to leave the game.
  if (StartPauseScreen::IsShowing()) {
    // The finish form is treated like the start form here.
    if (StartPauseScreen::CurrentType() != StartPauseScreen::ScreenType::Pause) return false;
    // While the screen is animating or its buttons are dead the press does nothing, but it still
    // counts as handled.
    if (auto* s = StartPauseScreen::instance(); s && s->ButtonsLive() && !s->Animating()) s->onStartContinueClick();
    return true;
  }
  // In play (the level's pause button is on screen): back pauses, when the button would.
  UIManager* m = instance();
  if (m && m->levelPauseBtn && m->levelPauseBtn->ActiveInHierarchy()) {
    // A pause button that is visible but not interactable swallows the key without pausing.
    if (auto* b = m->levelPauseBtn->GetComponent<platform::Button>(); b && b->IsInteractable()) b->Press();
    return true;
  }
  // No taker: Update leaves the press unconsumed.
  return false;
}

}  // namespace korvix::ui
