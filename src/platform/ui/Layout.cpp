#include "platform/ui/Layout.h"

#include <vector>

namespace platform {

void RunLayout(GameObject* root) {
  if (!root || !root->ActiveSelf()) return;
  std::vector<ILayoutController*> self, groups;
  for (auto* c : root->GetComponents<Component>()) {
    if (!c->IsEnabled()) continue;
    if (auto* l = dynamic_cast<ILayoutController*>(c)) (l->IsSelfController() ? self : groups).push_back(l);
  }
  for (auto* l : self) l->ApplyLayout();
  for (auto* l : groups) l->ApplyLayout();
  for (size_t i = 0; i < root->ChildCount(); ++i) RunLayout(root->Child(i));
}

}  // namespace platform
