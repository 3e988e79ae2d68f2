#pragma once
// The two-piece curtain that closes over the game scene while menus and loading are shown and
// opens when play begins. Show = closed over the scene, Hide = open.
//
// Every Show or Hide that is asked for ends with its completion, even when a later call
// overtakes its animation: the overtaken caller is told at once (its animation will not
// finish), so no flow waiting on the curtain is left hanging. A Show while a Show is still
// running, or a Hide while a Hide is running, completes with that running animation.
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/RectTransform.h"
#include "util/BrixTools.h"

namespace korvix::ui {

class BackCurtainAnimation : public platform::ComponentT<BackCurtainAnimation> {
 public:
  using RatioTypes = brixtools::BrixTools::RatioTypes;
  static constexpr float kCloseMoveSeconds = 0.2f, kCloseSizeSeconds = 0.5f, kOpenSeconds = 0.3f;

  platform::Handle<platform::RectTransform> leftRT, rightRT;
  float minOpenedSize = 160;
  float sizeX_Def = 0, sizeX_RATIO_4_X_3 = 0, sizeX_RATIO_3_X_2 = 0, sizeX_RATIO_16_X_10 = 0,
        sizeX_RATIO_5_X_3 = 0, sizeX_RATIO_17_X_10 = 0, sizeX_RATIO_16_X_9 = 0, sizeX_RATIO_18_5_X_9 = 0,
        sizeX_RATIO_19_5_X_10 = 0, sizeX_RATIO_18_X_9 = 0, sizeX_RATIO_18_7_X_9 = 0, sizeX_RATIO_19_X_9 = 0,
        sizeX_RATIO_19_3_X_9 = 0, sizeX_RATIO_19_5_X_9 = 0;

  static BackCurtainAnimation* instance();
  static void ShowNow();
  static void Show(std::function<void()> completeCallback);
  static void Hide(std::function<void()> completeCallback);

  // The width field of an aspect class.
  float& SizeFor(RatioTypes t);
  // The width the halves take when closed on the current screen.
  float ChosenWidth() const { return mSizeX; }
  bool IsShowed() const { return mShowed; }
  bool IsAnimating() const { return mSeq.IsActive(); }

  void doShowNow();
  void doShow(std::function<void()> complete);
  void doHide(std::function<void()> complete);

  void Awake() override;
  // A closed curtain follows a window that changes its size.
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override {
    m.Remap(leftRT);
    m.Remap(rightRT);
  }

 private:
  void setSizeX();
  // Completes the callers of an animation that is being replaced or cut off.
  void releasePending();
  void finish();
  float mSizeX = 0;
  bool mShowed = false;
  bool mPendingIsShow = false;
  platform::Sequence mSeq;
  std::vector<std::function<void()>> mPending;
};

}  // namespace korvix::ui
