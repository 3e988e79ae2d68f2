#pragma once
// Automatic layout: rows and columns of elements (HorizontalLayoutGroup,
// VerticalLayoutGroup), elements sized to their content (ContentSizeFitter) and explicit
// size wishes (LayoutElement).
//
// Every element has a minimum, a preferred and a flexible size per axis: a LayoutElement's
// values where it sets them (>= 0), otherwise the largest of what a layout group on the
// element needs for its children and what its graphic needs (a text's measured size, an
// image's picture size), otherwise 0.
//
// A canvas runs the layout before every draw and every pointer dispatch: first all widths,
// top-down (a fitter before the group on the same element, a parent before its children),
// then all heights the same way, so a wrapped text knows its width before its height is
// chosen. Groups place their children from the top-left corner: children get anchors and
// pivot-independent positions at the top-left of the group.
#include <vector>

#include "platform/Object.h"
#include "platform/ui/RectTransform.h"

namespace platform {

// Implemented by components that size their own element (fitters) or place its children
// (layout groups).
struct ILayoutController {
  virtual ~ILayoutController() = default;
  virtual void ApplyLayout(RectAxis axis) = 0;
  virtual bool IsSelfController() const { return false; }  // true for fitters: they run first
};

// Runs the layout controllers of the active subtree under root, widths first, then heights.
void RunLayout(GameObject* root);

class LayoutElement : public ComponentT<LayoutElement> {
 public:
  bool ignoreLayout = false;  // groups skip this element entirely
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
};

// Sizes of an element as layout sees them.
namespace layout {
float MinSize(const RectTransform* rt, RectAxis axis);
float PreferredSize(const RectTransform* rt, RectAxis axis);
float FlexibleSize(const RectTransform* rt, RectAxis axis);
}  // namespace layout

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
};

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Shared by the horizontal and the vertical group.
class LayoutGroup : public Component, public ILayoutController {
 public:
  RectOffset padding;
  float spacing = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool reverseArrangement = false;

  // The children the group places, in order.
  std::vector<RectTransform*> LayoutChildren() const;
  // What the group needs along an axis: padding plus its children.
  float GroupSize(RectAxis axis, bool preferred) const;
  float GroupFlexible(RectAxis axis) const;

  void ApplyLayout(RectAxis axis) override;

 protected:
  virtual bool Vertical() const = 0;

 private:
  bool Controls(RectAxis axis) const { return axis == RectAxis::Horizontal ? childControlWidth : childControlHeight; }
  bool Expands(RectAxis axis) const { return axis == RectAxis::Horizontal ? childForceExpandWidth : childForceExpandHeight; }
  float AlignmentOn(RectAxis axis) const;
  void ChildSizes(RectTransform* c, RectAxis axis, float& min, float& pref, float& flex) const;
  void Place(RectTransform* c, RectAxis axis, float pos, float size, bool setSize) const;
};

class HorizontalLayoutGroup : public ComponentT<HorizontalLayoutGroup, LayoutGroup> {
 protected:
  bool Vertical() const override { return false; }
};

class VerticalLayoutGroup : public ComponentT<VerticalLayoutGroup, LayoutGroup> {
 protected:
  bool Vertical() const override { return true; }
};

enum class FitMode : uint8_t { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public ComponentT<ContentSizeFitter>, public ILayoutController {
 public:
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  void ApplyLayout(RectAxis axis) override;
  bool IsSelfController() const override { return true; }
};

}  // namespace platform
