#pragma once
// The rectangle of a UI element, laid out against its parent's rectangle as in common UI
// toolkits: anchorMin/anchorMax are fractions of the parent's rectangle, pivot is the
// fraction of the element's own rectangle that sits at its position, anchoredPosition is the
// pivot's offset from the anchor reference point, sizeDelta is the size beyond the anchors'
// span. Units are canvas units; rotation and scale come from the object's transform.
//
// The object's local position is derived from these values (anchors, pivot and the parent's
// size) and kept in step by the setters and by every query. When other code moves the object
// itself (SetPosition / SetLocalPosition, a position tween), the move is taken over into
// anchoredPosition at the next query, so both ways of placing an element work.
//
// World coordinates of an element are those of its canvas: screen pixels (y up) for an
// overlay canvas, the camera's world units for a camera canvas.
#include <optional>

#include "platform/Object.h"

namespace platform {

class Canvas;

enum class RectAxis : uint8_t { Horizontal, Vertical };

class RectTransform : public ComponentT<RectTransform> {
 public:
  Vec2 anchorMin() const { return mAnchorMin; }
  Vec2 anchorMax() const { return mAnchorMax; }
  Vec2 pivot() const { return mPivot; }
  Vec2 anchoredPosition() const;
  Vec2 sizeDelta() const { return mSizeDelta; }
  void SetAnchorMin(Vec2 v);
  void SetAnchorMax(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  void SetAnchoredPosition(Vec2 v);
  void SetAnchoredX(float x) { SetAnchoredPosition({x, anchoredPosition().y}); }
  void SetAnchoredY(float y) { SetAnchoredPosition({anchoredPosition().x, y}); }
  void SetSizeDelta(Vec2 v);
  // Anchors, position and size in one step (one re-placement of the subtree).
  void SetLayout(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta);
  // Offsets of the lower-left / upper-right corner from the lower-left / upper-right anchor.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);
  // Makes the element `size` units along the axis while keeping its anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors spread over the whole parent, zero offsets.
  void StretchToParent();

  // Size in canvas units, and the rectangle in the element's own local space (pivot at the origin).
  Vec2 Size() const;
  Rect rect() const;
  float Width() const { return Size().x; }
  float Height() const { return Size().y; }

  // Corners in world coordinates: bottom-left, top-left, top-right, bottom-right.
  void GetWorldCorners(Vec2 out[4]) const;
  // Corners in screen pixels (y up), same order; and their bounding box.
  void GetScreenCorners(Vec2 out[4]) const;
  Rect ScreenRect() const;
  // Bounding box in canvas units, origin at the root canvas's bottom-left corner.
  Rect CanvasRect() const;
  // True when the screen point lies inside the (possibly rotated) rectangle.
  bool ContainsScreenPoint(Vec2 screen) const;
  // Same for a point in the canvas's world coordinates, without first bringing the layout up
  // to date (for the canvas's own passes, which have just done so).
  bool ContainsWorldPoint(Vec2 world) const;
  // The screen point in this element's local space (pivot at the origin). False when the
  // element is squashed flat or has no canvas.
  bool ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const;
  // Screen point to the root canvas's world coordinates.
  bool ScreenPointToWorldPoint(Vec2 screen, Vec2& world) const;

  // The canvas this element belongs to (nearest Canvas up the tree, itself included) and the
  // root canvas of its tree.
  Canvas* GetCanvas() const;
  Canvas* RootCanvas() const;
  RectTransform* ParentRect() const;

  // Recomputes the local positions of this element and everything below it.
  void Refresh();

  void Awake() override;

 private:
  friend class Canvas;
  friend class LayoutGroup;
  void SyncChain() const;  // ancestors first, then this
  // Places this element given its parent's rectangle (nullptr: none); returns its own size.
  Vec2 SyncWith(const RectTransform* parent, Vec2 parentSize) const;
  void SyncSubtreeWith(const RectTransform* parent, Vec2 parentSize);
  void SyncSubtree();  // this and below
  Vec2 OwnSize(const RectTransform* parent, Vec2 parentSize) const;

  Vec2 mAnchorMin{0.5f, 0.5f}, mAnchorMax{0.5f, 0.5f}, mPivot{0.5f, 0.5f};
  mutable Vec2 mAnchoredPosition{};
  Vec2 mSizeDelta{100, 100};
  std::optional<Vec2> mDrivenSize;  // set by a root canvas on its own rectangle
  mutable Vec2 mLastWritten{};
  mutable bool mWritten = false;
};

// Makes a child object with a RectTransform (parent nullptr = a new root object).
GameObject* CreateUIObject(World& world, GameObject* parent, std::string name);

}  // namespace platform
