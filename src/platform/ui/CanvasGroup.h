#pragma once
// Group settings for a UI subtree: alpha multiplies down the tree, interactable = false makes
// every button and slider below ignore presses (they still block presses from reaching what
// lies behind), blocksRaycasts = false lets presses fall through the subtree.
// ignoreParentGroups starts a fresh group here.
#include "platform/Object.h"

namespace platform {

class CanvasGroup : public ComponentT<CanvasGroup> {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined values of the enabled groups on the object and above it.
  static float AlphaAt(const GameObject* o);
  static bool InteractableAt(const GameObject* o);
  static bool BlocksRaycastsAt(const GameObject* o);
};

// Clips the drawing of its subtree to its own rectangle (axis-aligned on screen); presses
// outside the rectangle do not reach the clipped elements.
class RectMask2D : public ComponentT<RectMask2D> {};

}  // namespace platform
