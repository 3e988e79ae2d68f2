#pragma once
// The first level's guide layer: a canvas of its own over the level screen with the guide mask
// (platform/ui/GuideMask.h) and five guide panels, and the marker that follows the tutorial
// item.
//
//  - GuideUI shows one panel at a time on the mask: the panel's picture and text above the
//    dimmed screen, its area left uncovered. `state` true catches every touch (the picture and
//    the level below get none), false lets them through to the game.
//  - GuidePanel is one panel: its content (the picture, the text and a short looping
//    animation that shows the gesture), its area and the callback run when it closes. The look
//    panel closes on the player's first touch; the get panel keeps its area on the marker.
//  - TutorHand is the marker: an invisible rectangle that follows the tutorial item on screen
//    (its size is the item's on screen) until the item is found.
//
// The level controller reaches the layer through IFirstLevelGuide; the start screen's level
// panel is shown by the app. The layer draws just above the level screen, below the game's
// screens (a pause screen covers it), except for the level panel, which points at the start
// screen's button and so draws above the screens.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GuideMask.h"
#include "platform/ui/RectTransform.h"
#include "rules/LevelHooks.h"

namespace korvix::tutorial {

class GuideUI;

class TutorHand : public platform::ComponentT<TutorHand> {
 public:
  // Starts following the tutorial item (placed at once).
  void ShowAnim();
  // Hides the marker and the guide.
  void Hide();
  bool Following() const { return mFollowing; }
  // Where the tutorial item is on screen (pixels, y up), or nothing when there is none or the
  // scene camera is gone; the marker keeps its last place then.
  static std::optional<platform::Rect> ItemScreenRect();

  void LateUpdate() override;

 private:
  void place();
  bool mFollowing = false;
};

class GuidePanel : public platform::ComponentT<GuidePanel> {
 public:
  using Kind = IFirstLevelGuide::Panel;
  Kind kind = Kind::Look;
  platform::Handle<platform::GameObject> guide;        // the content drawn above the mask
  platform::Handle<platform::RectTransform> area;      // left uncovered by the mask
  platform::Handle<TutorHand> tutorHand;               // the get panel's marker (looked up on first use)
  platform::Handle<platform::RectTransform> target;    // what the panel leaves uncovered now
  platform::Handle<platform::RectTransform> bubble;    // pointing panels: the words beside the target
  std::function<void()> onHideGuide;
  // The panel's looping animations, started when it shows and killed when it hides (built
  // with the layer).
  std::function<std::vector<platform::Tween>(platform::TweenManager&)> animation;
  bool Animating() const;

  // Hides the guide, then runs onHideGuide (once).
  void HideGuide();
  void OnShown();
  void OnHidden();

  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  void followMarker();
  void placeContent();
  void placeBubble();
  void killAnims();
  std::vector<platform::Tween> mAnims;
  bool mShown = false;
};

class GuideUI : public platform::ComponentT<GuideUI>, public IFirstLevelGuide {
 public:
  static platform::Handle<GuideUI> inst;
  // Margin around the tutorial item of the get panel's uncovered area, in canvas units.
  static constexpr float kGetAreaMargin = 24.f;
  static constexpr float kGetAreaMinSize = 150.f;

  platform::Handle<GuidePanel> levelPanel, scalePanel, movePanel, lookPanel, getPanel;
  platform::Handle<platform::GuideMask> mask;
  platform::Handle<platform::GraphicRaycaster> geaphicRaycaster;
  platform::Handle<TutorHand> tutorHand;
  platform::Handle<platform::Canvas> canvas;
  int sortingInLevel = 6;       // just above the level screen, below the screens
  int sortingOverScreens = 40;  // the level panel, above the start screen

  // Shows one panel on the mask; guideArea (or the panel's own area when null) is left
  // uncovered; state true catches the touches.
  void ShowGuide(GuidePanel* guide, bool state, platform::RectTransform* guideArea, std::function<void()> onHideGuide);
  GuidePanel* PanelOf(Panel p) const;
  // The panel on screen, or nullptr.
  GuidePanel* Shown() const { return mShown.Get(); }
  bool AnyPanelShown() const { return mShown && mask && mask->Showing(); }
  // A panel shows that catches the player's touches (the level panel and the get panel let
  // them through).
  bool HoldsTouches() const { return AnyPanelShown() && geaphicRaycaster && geaphicRaycaster->IsEnabled(); }

  // IFirstLevelGuide.
  void SetMaskColor(platform::Color c) override { platform::GuideMask::MaskColor = c; }
  void ShowGuide(Panel panel, bool state, std::function<void()> onHide) override;
  void HideGuide() override;
  void ShowTutorHand() override;
  void HideTutorHand() override;

  void Awake() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

  static void ResetStatics();

 private:
  platform::Handle<GuidePanel> mShown;
};

struct GuideLayerOptions {
  platform::Vec2 referenceResolution{1024, 768};
  // The UI art by name (the pointing hand, the dark plate, the magnifier); without a picture
  // the pieces draw as flat colours.
  std::function<platform::SpritePtr(const std::string&)> art;
  int sortingInLevel = 6;
  int sortingOverScreens = 40;
};

// Builds the layer (hidden) in `world`.
GuideUI* BuildGuideLayer(platform::World& world, const GuideLayerOptions& options = {});

}  // namespace korvix::tutorial
