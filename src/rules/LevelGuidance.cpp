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
  // The nudges go through the camera controller, scaled to its zoom 1 and clamped to the
  // picture, so that they never show what lies outside it at any window shape.
  auto zoom = tw.Int(768, 700, 1.f,
                     [](int v) {
                       if (auto* c = HOGameCam::Instance.Get())
                         c->ShowView(c->cameraDefSize * static_cast<float>(v) / 768.f,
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
      // A pan to the right and back; the view closes in a little on the way, as at zoom 1 a
      // picture that fills the width leaves no room to pan sideways.
      auto move = tw3.Int(1024, 1124, 1.f,
                          [](int v) {
                            auto* c = HOGameCam::Instance.Get();
                            if (!c) return;
                            const float t = static_cast<float>(v - 1024) / 100.f;
                            c->ShowView(c->cameraDefSize * (1.f - t * 68.f / 768.f),
                                        {c->cameraCenterX + static_cast<float>(v - 1024), c->cameraCenterY, 0});
                          })
                      .SetEase(platform::Ease::Linear)
                      .SetLoops(2, platform::LoopType::Yoyo)
                      .SetLink(cam.Get());
      move.OnComplete([self, guide] {
        if (!self) return;
        auto look = self->app().tweens().DelayedCall(1.f, [self, guide] {
          if (!self || !guide) return;
          guide->HideGuide();
          guide->SetMaskColor({0, 0, 0, 0.5f});
          guide->ShowGuide(IFirstLevelGuide::Panel::Look, true, [self, guide] {
            if (!self || !HOGameSceneManager::TutorialItem) return;
            guide->ShowGuide(IFirstLevelGuide::Panel::Get, false, nullptr);
            guide->ShowTutorHand();
          });
        }, true);
        self->mGuideTweens.push_back(look);
      });
      self->mGuideTweens.push_back(move);
    }, true);
    self->mGuideTweens.push_back(pause);
  });
  mGuideTweens.push_back(zoom);
}

}  // namespace korvix
