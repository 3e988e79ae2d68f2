#pragma once
// The single screen manager of the game scene. It holds the layout's references to the
// screens, the coins and lives panels and the in-level panel groups, and offers the static
// operations through which the game shows and hides them; each show decides whether the lives
// and coins panels appear above the screen and whether their buttons react.
//
// It also routes the back key: the top-most open screen takes it - a popup before any other
// screen - and while that screen is animating the key is swallowed, so a fast double press
// cannot act twice.
//
// The screens' own show and hide operations (start/pause, finish, add time, bomb, life lose,
// ...) sit beside these and follow the same pattern: set the panels, then show the screen.
#include <functional>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/scene2d/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "screens/BaseScreen.h"
#include "screens/CurrencyPanels.h"
#include "screens/ScreenInterfaces.h"

namespace korvix::ui {

class UIManager : public platform::ComponentT<UIManager> {
 public:
  static constexpr float kStageSeconds = 0.5f;

  // Layout references.
  platform::Handle<platform::Camera> gameCamera;
  platform::Handle<platform::Canvas> canvasGameUI;
  platform::Handle<BaseScreen> bombScreenUI, addTimeScreenUI, optionsScreenUI, helpScreenUI, rateGameScreenUI,
      restorePurchasesSceenUI, preloaderScreenUI, lifeLoseScreenUI, lifeRefillScreenUI, freeCoinsScreen, finishScreenUI;
  platform::Handle<platform::Component> startpauseScreenUI;
  platform::Handle<platform::RectTransform> mainUITopContainer, mainUIMiddleContainer, mainUIBottomContainer,
      additionalUITopContainer;
  platform::Handle<platform::RectTransform> hintBtnRT;
  platform::Handle<platform::GameObject> timerTextPanel;
  platform::Handle<LifePanel> lifePanel;
  platform::Handle<CoinsPanel> coinsPanel;
  platform::Handle<platform::Component> itemsPreviewContainer;
  platform::Vec2 mainUITopContainerHidePos{0, 300}, mainUIBottomContainerHidePos{0, -300},
      additionalUITopContainerHidePos{0, 300};
  platform::Sequence seq;

  static UIManager* instance();

  static CoinsPanel* GetCoinsPanel();
  static LifePanel* GetLifePanel();
  static platform::Component* ItemsPreviewContainer();
  platform::RectTransform* hintBtnRTs() const { return hintBtnRT.Get(); }
  static BaseScreen* GetOptionsScreen();
  static BaseScreen* GetHelpScreen();
  static BaseScreen* GetRateGameScreen();
  static BaseScreen* GetRestorePurchasesScreen();
  static BaseScreen* GetPreloaderScreen();

  // In-level panel groups.
  static void HideStageUI();
  static void ShowStageUIAnim(std::function<void()> completeCallback);
  static void CheckTimerVisibility();

  // Screens opened from the panels.
  static void FreeCoinsScreenShow();
  static void LifeRefillScreenShow(LifeRefillScreenPanelTypes type,
                                   std::function<void(LifeRefillScreenStates)> stateCallback,
                                   std::function<void()> hideCallback, bool openedByHint);

  // The screens of the game flow. Each decides the panels, then shows its screen; a screen the
  // layout lacks is logged and its callers are not left waiting where a completion is due.
  static void StartPauseScreenShow(IStartPauseScreen::ScreenType screenType,
                                   std::function<void(IStartPauseScreen::BtnTypes)> onBtnClick);
  static void HideStartPauseScreenWithRestartBtn();
  static void FinishScreenShow(std::function<void(IFinishScreen::BtnTypes)> btnClickCallback,
                               std::function<void()> onStartHideCallback);
  static void BombScreenShow(std::function<void(IBombScreen::BtnTypes)> onBtnClick);
  static void BombScreenHide(std::function<void()> hideComplete);
  static void AddTimeScreenShow(std::function<void(IAddTimeScreen::BtnTypes)> onBtnClickCallback);
  static void AddTimeScreenHide(std::function<void()> hideComplete);
  static void LifeLoseScreenShow(std::function<void()> onShowDone,
                                 std::function<void(LifeLoseScreenBtnTypes)> onBtnClick);
  static void LifeLoseScreenHide(std::function<void()> complete);
  // The prestart overlay registers itself while it exists (null to leave).
  static void SetGamePrestartScreen(platform::Component* overlay);
  static void HideGamePrestartScreen(std::function<void()> complete);
  static void GamePrestartScreenSetProgress(float val);

  // The back key for this frame: true when a screen took it.
  static bool HandleBackKey();

  static constexpr platform::Vec2 kFinishHintBtnPos{0, 300};

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;
};

}  // namespace korvix::ui
