#pragma once
// What the main flow asks of the pieces of scene "main", as small interfaces. The scene
// assembly (MainScene) wires the real level controller, screens, life-loss flow and adverts
// to them; tests wire scripted stand-ins. Every operation that ends later takes a callback;
// a callback may run before the call returns or on a later frame.
#include <cstdint>
#include <functional>

namespace korvix {

// How a level ended (the level controller's finish results, same values).
enum class MainFlowResults : int32_t {
  FailTime = 0,
  FailBomb = 1,
  RestartByPause = 2,
  RestartByBomb = 3,
  RestartByTime = 4,
  Success = 5,
  Next = 6,
  NotLoaded = 7,  // the level's scene could not be loaded: nothing was played
};
const char* ToString(MainFlowResults r);

enum class LifeLoseRequestTypes : int32_t { AddTime = 0, Bomb = 1 };
enum class LifeLoseResultTypes : int32_t { RestartLevel = 0, BackToStartScreen = 1 };

// The finish screen's two ways out.
enum class FinishBtnTypes : int32_t { Double = 0, NoThanks = 1 };

class IMainFlowLevel {
 public:
  virtual ~IMainFlowLevel() = default;
  virtual void UnloadUnUsed(std::function<void()> complete) = 0;
  // The level to be played is known (the start screen shows it): its scene may start loading.
  virtual void Preload() {}
  virtual void Init(bool needRestore, std::function<void()> complete) = 0;
  virtual void StartGame(std::function<void(MainFlowResults)> finish) = 0;
};

class IMainFlowScreens {
 public:
  virtual ~IMainFlowScreens() = default;
  virtual void CurtainShowNow() = 0;
  virtual void CurtainShow(std::function<void()> complete) = 0;
  virtual void CurtainHide(std::function<void()> complete) = 0;
  virtual void PreloaderShow(float delay, float hideAfterSecs) = 0;
  virtual void PreloaderHide() = 0;
  virtual void PrestartSetProgress(float value) = 0;
  virtual void PrestartHide(std::function<void()> complete) = 0;
  // The start screen: onPress as the player presses Play (the screen starts to fade out),
  // onPlay once it has gone.
  virtual void StartScreenShow(std::function<void()> onPress, std::function<void()> onPlay) = 0;
  // The finish screen of the level just won (its reward is already credited); onBtn once the
  // player has chosen.
  virtual void FinishScreenShow(std::function<void(FinishBtnTypes)> onBtn) = 0;
  // True while the start screen or the finish screen is up.
  virtual bool StartOrFinishScreenShowing() const = 0;
  // The publisher's cross-promotion widget on the start screen.
  virtual void SetHuTui(bool on) = 0;
};

class IMainFlowLifeLose {
 public:
  virtual ~IMainFlowLifeLose() = default;
  virtual void StartLifeLose(LifeLoseRequestTypes reqType, std::function<void(LifeLoseResultTypes)> complete) = 0;
};

class IMainFlowAds {
 public:
  virtual ~IMainFlowAds() = default;
  virtual bool RestartAdIsReady() = 0;
  // The interstitial between restarts; done runs once whatever the result.
  virtual void ShowRestartAd(std::function<void()> done) = 0;
};

}  // namespace korvix
