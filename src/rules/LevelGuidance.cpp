// The first level's camera guidance: the camera zooms a little in and out, pans a little and
// back, then the guide asks the player to look for the tutorial item. Tweens, not tasks: they
// go on while play starts, and die with the camera or the level.
#include "rules/HOGamePlayController.h"

#include <fmt/format.h>

#include <algorithm>

#include "content/TJ.h"
#include "core/GlobalGameData.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "platform/scene2d/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/ComboScoreManager.h"
#include "scene/FeedbackIcons.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/ItemsContainer.h"
#include "scene/SceneFeedback.h"

namespace korvix {

using platform::Log;
using platform::Vec2;
using platform::Vec3;
using GGD = GlobalGameData;

// --- First-level camera guidance ------------------------------------------------------------------

// The guidance's camera values are those of a 4:3 view of the 2048 x 1536 picture (half-height
// 768 at zoom 1, centre x 1024). They are applied relative to the view that fills the screen at
// the current aspect: a half-height of v means cameraDefSize * v / 768, and a shift of d picture
// units means d * cameraDefSize / 768, so the nudges look alike at every window shape and never
// show what lies outside the picture (ShowView clamps to the picture as well).
namespace {
constexpr float kGuideRefHalfHeight = 768.f;
constexpr int kGuideZoomFrom = 768, kGuideZoomTo = 700;
constexpr int kGuidePanFrom = 1024, kGuidePanTo = 1124;
// How much the view closes in at the far end of the pan: at zoom 1 a picture that fills the
// width leaves no room to pan sideways.
constexpr float kGuidePanZoom = 68.f;
}  // namespace

void HOGamePlayController::stopGuidance() {
  const bool running = !mGuideTweens.empty();
  for (auto& t : mGuideTweens) t.Kill();
  mGuideTweens.clear();
  // The marker and whatever panel shows go with it.
  if (mGuide && (running || HOGameSceneManager::TutorialItem)) mGuide->HideTutorHand();
}

void HOGamePlayController::firstLevelGuidance() {
  for (auto& t : mGuideTweens) t.Kill();
  mGuideTweens.clear();
  auto cam = hogCamera;
  if (!cam) return;
  auto& tw = app().tweens();
  auto guide = mGuide;  // a handle: checked in every delayed step
  auto self = platform::MakeHandle(this);
  if (guide) {
    guide->SetMaskColor({0, 0, 0, 0});
    guide->ShowGuide(IFirstLevelGuide::Panel::Scale, true, nullptr);
  }
  // Zoom a little in and back out, then pan a little right and back, then ask the player to
  // look for the item. The tweens run on their own (no easing, as the camera moves by hand).
  // The nudges go through the camera controller, so that they never leave the picture.
  auto zoom = tw.Int(kGuideZoomFrom, kGuideZoomTo, 1.f,
                     [](int v) {
                       if (auto* c = HOGameCam::Instance.Get())
                         c->ShowView(c->cameraDefSize * static_cast<float>(v) / kGuideRefHalfHeight,
                                     {c->cameraCenterX, c->cameraCenterY, 0});
                     })
                  .SetEase(platform::Ease::Linear)
                  .SetLoops(2, platform::LoopType::Yoyo)
                  .SetLink(cam.Get());
  zoom.OnComplete([self, cam, guide] {
    if (!self) return;
    auto& tw2 = self->app().tweens();
    auto pause = tw2.DelayedCall(1.f, [self, cam, guide] {
      if (!self || !cam) return;
      if (guide) {
        guide->HideGuide();
        guide->ShowGuide(IFirstLevelGuide::Panel::Move, true, nullptr);
      }
      auto& tw3 = self->app().tweens();
      auto move = tw3.Int(kGuidePanFrom, kGuidePanTo, 1.f,
                          [](int v) {
                            auto* c = HOGameCam::Instance.Get();
                            if (!c) return;
                            const float d = static_cast<float>(v - kGuidePanFrom);
                            const float t = d / static_cast<float>(kGuidePanTo - kGuidePanFrom);
                            const float unit = c->cameraDefSize / kGuideRefHalfHeight;
                            c->ShowView(c->cameraDefSize * (1.f - t * kGuidePanZoom / kGuideRefHalfHeight),
                                        {c->cameraCenterX + d * unit, c->cameraCenterY, 0});
                          })
                      .SetEase(platform::Ease::Linear)
                      .SetLoops(2, platform::LoopType::Yoyo)
                      .SetLink(cam.Get());
      move.OnComplete([self] {
        if (!self) return;
        auto look = self->app().tweens().DelayedCall(1.f, [self] {
          if (self) self->guidanceLookPanel();
        }, true);
        self->mGuideTweens.push_back(look);
      });
      self->mGuideTweens.push_back(move);
    }, true);
    self->mGuideTweens.push_back(pause);
  });
  mGuideTweens.push_back(zoom);
}

void HOGamePlayController::guidanceLookPanel() {
  mGuideTweens.clear();
  auto guide = mGuide;
  if (!guide) return;
  guide->HideGuide();
  // The item may have been found in a pause between the panels: nothing is left to look for.
  if (!HOGameSceneManager::TutorialItem) {
    Log::Info("[HOGamePlayController] the tutorial item is already found: the guidance ends");
    return;
  }
  guide->SetMaskColor({0, 0, 0, 0.5f});
  auto self = platform::MakeHandle(this);
  guide->ShowGuide(IFirstLevelGuide::Panel::Look, true, [self] {
    if (self) self->guidanceGetPanel();
  });
}

void HOGamePlayController::guidanceGetPanel() {
  auto* item = HOGameSceneManager::TutorialItem.Get();
  if (!mGuide || !item || !hogManager) return;
  // While the guide shows, the camera takes no gestures: the item must be in view before the
  // marker points at it (a wide window shows only a band of the picture).
  if (auto* cam = hogCamera.Get()) {
    const platform::Vec3 s = cam->WorldToViewportPoint(item->CenteredWorldPos());
    const bool inView = s.x > 0.08f && s.x < 0.92f && s.y > 0.15f && s.y < 0.9f;
    if (!inView) hogManager->ZoomOutAndMoveCam(item->LocalPos(), 0.5f, nullptr);
  }
  mGuide->ShowGuide(IFirstLevelGuide::Panel::Get, false, nullptr);
  mGuide->ShowTutorHand();
}

}  // namespace korvix
