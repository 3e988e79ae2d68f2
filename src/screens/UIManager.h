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

namespace korvix {
enum class LifeLoseScreenBtnTypes : int32_t;  // rules/LifeLoseOnFailManager.h
}

namespace korvix::ui {

enum class AddTimeScreenBtnTypes : int32_t;  // screens/AddTimeScreen.h
enum class BombScreenBtnTypes : int32_t;     // screens/BombScreen.h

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
  platform::Handle<platform::GameObject> bombIconPanel;  // shown in bomb levels only
  // The level screen's pause button, in the corner the lives panel takes when it shows.
  platform::Handle<platform::GameObject> levelPauseBtn;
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
  // The lives panel shows (true) or goes (false) over the level's top-left corner.
  static void SetLevelCornerCovered(bool covered);

  // Screens opened from the panels.
  static void FreeCoinsScreenShow();
  static void LifeRefillScreenShow(LifeRefillScreenPanelTypes type,
                                   std::function<void(LifeRefillScreenStates)> stateCallback,
                                   std::function<void()> hideCallback, bool openedByHint);

  // The in-level offers and the life-loss screens (each defined beside its screen). The add
  // time screen reports its buttons and its caller hides it; the bomb screen hides itself
  // before it reports its close.
  static void AddTimeScreenShow(std::function<void(AddTimeScreenBtnTypes)> onBtnClickCallback);
  static void AddTimeScreenHide(std::function<void()> hideComplete);
  static void BombScreenShow(std::function<void(BombScreenBtnTypes)> onBtnClick);
  static void BombScreenHide(std::function<void()> hideComplete);
  // Locks or unlocks the buttons of whichever of the two offers is open.
  static void OfferScreensEnableBtns(bool enable);
  static void LifeLoseScreenShow(std::function<void()> onShowDone,
                                 std::function<void(LifeLoseScreenBtnTypes)> onBtnClick);
  static void LifeLoseScreenHide(std::function<void()> complete);

  // The back key for this frame: true when a screen took it.
  static bool HandleBackKey();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;
};

}  // namespace korvix::ui
