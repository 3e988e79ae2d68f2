#pragma once
// Automatic layout: components that size or place UI elements before every draw.
// A canvas runs them top-down (a parent before its children), so a content size fitter sizes
// its element before a layout group on the same element places the children.
#include "platform/Object.h"

namespace platform {

// Implemented by components that size their own element (fitters) or place its children
// (layout groups). Fitters run before groups on the same object.
struct ILayoutController {
  virtual ~ILayoutController() = default;
  virtual void ApplyLayout() = 0;
  virtual bool IsSelfController() const { return false; }  // true for fitters
};

// Runs the layout controllers of the active subtree under root.
void RunLayout(GameObject* root);

}  // namespace platform
