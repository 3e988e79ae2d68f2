#pragma once
// The finish screen of a won level: the stars scored and the time left, each turned into coins
// with a short show (the row coins pop in, the "+N" counters count up), and two ways out - the
// multiplied reward after a watched advert, or the close button. Coins fly to the coins panel.
//
// The screen shows the reward; it does not pay the single reward: that was credited and saved
// with the next level when the level was won (FinishReward). The doubled path pays only the
// extra part, at once when the advert reports success, before any coin flies. The caller's
// callback is called exactly once per showing, after the screen has hidden.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "screens/BaseScreen.h"

namespace korvix::ui {

class UiArt;

// A coin icon of a reward row: pops in, and sends five copies flying to a target.
class RewardCoinImg : public platform::ComponentT<RewardCoinImg> {
 public:
  static constexpr int kCopies = 5;
  float endScale = 1;

  void ResetCoin();
  void ShowAnim(std::function<void()> complete);
  // Five copies, 0.1 s apart, under `parent`, to `endWorldPos`; complete when the last arrived.
  void StartFlyAnim(bool resetOnComplete, platform::GameObject* parent, platform::Vec3 endWorldPos,
                    std::function<void()> complete);
  bool Flying() const { return mFlying; }

  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }

 private:
  void rememberDefaults();
  platform::Sequence mSeq;
  bool mDefaults = false, mFlying = false;
  platform::Vec2 mDefaultPos{};
  platform::Color mDefaultColor = platform::Color::White();
};

// A "+N" counter of a reward row.
class FinishScreenRewardCoinsCountText : public platform::ComponentT<FinishScreenRewardCoinsCountText> {
 public:
  static constexpr float kCountSeconds = 0.5f, kFadeSeconds = 0.5f;
  platform::Handle<platform::Text> text;
  void StartCountAnim(int32_t cnt, std::function<void()> complete);
  void StartFadeAnim(std::function<void()> complete);
  void Clear();

  void Awake() override;
  void OnDisable() override { mSeq.Kill(); }
  void OnDestroy() override { mSeq.Kill(); }
  void RemapReferences(const platform::CloneMap& m) override { m.Remap(text); }

 private:
  platform::Sequence mSeq;
  platform::Color mBase = platform::Color::White();
};

class FinishScreen : public platform::ComponentT<FinishScreen, BaseScreen> {
 public:
  enum class BtnTypes : int32_t { Double = 0, NoThanks = 1 };
  static constexpr const char* kDoubleAdName = "double_mfzs";
  static constexpr const char* kLevelWinAdName = "level_win";
  static constexpr float kCloseDelaySeconds = 2.f;

  // Layout references.
  platform::Handle<platform::Text> descrText, starsCountText, timerCountText, doubleRewardCountText;
  platform::Handle<platform::Button> doubleRewardBtn, closeBtn;
  platform::Handle<FinishScreenRewardCoinsCountText> starsRewardCoinsText, timerRewardCoinsText;
  platform::Handle<RewardCoinImg> starCoinsImgTr, timerCoinsImgTr, doubleCoinsImg;
  // The row of the time left; a level without a time limit has none to show or pay.
  platform::Handle<platform::GameObject> timerRow;

  static FinishScreen* s_instance();
  static bool IsActive();

  void Show(std::function<void()> onShowCallback, std::function<void(BtnTypes)> onBtnClicked,
            std::function<void()> onStartHideCallback);
  // The handlers, as the buttons call them.
  void onCloseClick();
  void onDoubleClick();

  bool ButtonsLive() const { return (closeBtn && closeBtn->interactable) || (doubleRewardBtn && doubleRewardBtn->interactable); }
  bool ShowSequenceRunning() const { return IsTaskRunning(kShowTask); }

  // "m:ss" of the time left, "h:mm:ss" from an hour on.
  static std::string FormatTimeLeft(int32_t seconds);

  void setScreenType() override { BaseScreen::SetCurrentScreenType(ScreenTypes::Other); }
  bool OpensWithNativeAd() const override { return true; }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;

 private:
  static constexpr const char* kShowTask = "FinishScreenShow";
  static constexpr const char* kFlyTask = "FinishScreenFly";
  static platform::Task showSequence(platform::Handle<FinishScreen> self);
  static platform::Task closeSteps(platform::Handle<FinishScreen> self);
  static platform::Task doubleSteps(platform::Handle<FinishScreen> self);
  void setButtons(bool on);
  // The coins panel counts up to the purse while the coins fly (they take about this long).
  static constexpr float kPanelCountSeconds = 0.9f;
  static void countUpPanel(float seconds);
  void popIn(platform::Button* b, float seconds, std::function<void()> complete);
  void finishAndHide(BtnTypes b);
  void report(BtnTypes b);
  platform::Vec3 coinsTarget(platform::GameObject** parent) const;

  std::function<void(BtnTypes)> mBtnClickedCallback;
  std::function<void()> mOnStartHideCallback, mOnShowCallback;
  bool mAdShowed = false;
  bool mLeaving = false;  // a way out was taken: no second one
  platform::Sequence mBtnSeq, mCloseSeq, mIdleSeq;
};

FinishScreen* BuildFinishScreen(const UiArt& art, platform::GameObject* layer);

}  // namespace korvix::ui
