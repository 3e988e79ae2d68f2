#pragma once
// The guide layer's mask: a dimmed colour over its whole canvas with rectangles left uncovered
// (the targets), and content elements that show and hide with it. The tutorial uses it to point
// at one place on the screen and to hold the player's touches meanwhile.
//
// Drawing: the canvas minus the targets' screen rectangles, in the mask colour. The content is
// drawn above it by being placed after the mask in the canvas's hierarchy; the mask only
// switches it on and off. With refreshing on the targets are read again every frame (a target
// that follows a moving thing), otherwise they are taken once when the mask shows.
//
// Hit testing: while the mask shows, a press anywhere outside the targets hits the mask (it
// reaches neither the UI below nor the scene); a press inside a target passes through. Content
// elements above the mask that are raycast targets take their presses first as usual. With the
// canvas's GraphicRaycaster switched off, every press passes.
//
// One mask is shared: Current() is the last one that woke up, and IsShowing() tells whether it
// shows (the scene camera ignores touches meanwhile).
#include <vector>

#include "platform/Handle.h"
#include "platform/ui/Graphic.h"

namespace platform {

class RectTransform;

class GuideMask : public ComponentT<GuideMask, Graphic> {
 public:
  // The colour of the dimmed area, shared by every mask (callers set it before showing).
  static Color MaskColor;

  static GuideMask* Current();
  static bool IsShowing();

  void SetTargets(std::vector<RectTransform*> targets);
  void SetContent(std::vector<GameObject*> content);
  // Shows the mask (and its content); refresh: read the targets' rectangles every frame.
  void Show(bool refresh = true);
  // Hides the mask and its content.
  void Hide();
  bool Showing() const { return mShowing; }

  // The uncovered rectangles in screen pixels (y up), as last read.
  const std::vector<Rect>& Holes() const { return mHoles; }
  // The dimmed area as rectangles in screen pixels (y up) that together cover the canvas minus
  // the holes, without overlaps.
  std::vector<Rect> DimmedRects() const;

  void Draw(Renderer& r, Canvas& canvas, float groupAlpha) override;
  bool RaycastHit(Vec2 screen) const override;
  bool RaycastHitWorld(Vec2 world) const override;

  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void RemapReferences(const CloneMap& m) override;

  static void ResetStatics();

 private:
  void readHoles();
  Rect canvasRect() const;
  std::vector<Handle<RectTransform>> mTargets;
  std::vector<Handle<GameObject>> mContent;
  std::vector<Rect> mHoles;
  bool mShowing = false;
  bool mRefresh = true;
};

}  // namespace platform
