/*
 * Combines the group settings that apply to an object by walking from it up through its parents.
 * Disabled groups are skipped, and an enabled one with ignoreParentGroups ends the walk.
 */
#include "platform/ui/CanvasGroup.h"

namespace platform {

float CanvasGroup::AlphaAt(const GameObject* o) {
  float a = 1;
  for (; o; o = o->Parent())
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->IsEnabled()) continue;
      a *= g->alpha;
      if (g->ignoreParentGroups) return a;
    }
  return a;
}

bool CanvasGroup::InteractableAt(const GameObject* o) {
  for (; o; o = o->Parent())
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->IsEnabled()) continue;
      // Tested before ignoreParentGroups, so a group that ignores its parents can still refuse.
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) return true;
    }
  return true;
}

bool CanvasGroup::BlocksRaycastsAt(const GameObject* o) {
  for (; o; o = o->Parent())
    for (auto* g : o->GetComponents<CanvasGroup>()) {
      if (!g->IsEnabled()) continue;
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) return true;
    }
  return true;
}

}  // namespace platform
