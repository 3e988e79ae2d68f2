#pragma once
// The large-text check of a screen: with the player's large text on, no text under `root` runs
// out of its rectangle that fitted it at the normal size, and (where there is room) at least one
// text does grow.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "util/Access.h"

namespace large_text_test {

// The texts shown under the roots whose words run out of their rectangle at the current size.
inline std::set<std::string> Overflowing(const std::vector<const platform::GameObject*>& roots) {
  std::set<std::string> out;
  for (const auto* root : roots)
  for (auto* t : root->GetComponentsInChildren<platform::Text>()) {
    if (!t->IsActiveAndEnabled() || t->text.empty()) continue;
    auto* rt = t->gameObject()->GetComponent<platform::RectTransform>();
    if (!rt || rt->Size().x <= 0 || rt->Size().y <= 0) continue;
    const platform::Vec2 block = t->TextBlockSize(), room = rt->Size();
    if (block.x > room.x + 1 || block.y > room.y + 1) out.insert(t->gameObject()->Name() + ": " + t->text);
  }
  return out;
}

// Leaves the size scale as it found it. `mustGrow`: some text there has room to grow.
inline void ExpectLargeTextFits(const std::vector<const platform::GameObject*>& roots, const std::string& where,
                                bool mustGrow = true) {
  SCOPED_TRACE(where);
  const float was = platform::Text::SizeScale();
  platform::Text::SetSizeScale(1.f);
  const std::set<std::string> normal = Overflowing(roots);
  platform::Text::SetSizeScale(korvix::Access::kLargeTextScale);
  const std::set<std::string> large = Overflowing(roots);
  for (const auto& t : large) EXPECT_TRUE(normal.count(t)) << "runs out of its room with large text: " << t;
  int larger = 0;
  for (const auto* root : roots)
    for (auto* t : root->GetComponentsInChildren<platform::Text>())
      if (t->IsActiveAndEnabled() && !t->text.empty() &&
          t->ResolvedFontSize() > (t->bestFit ? t->maxSize : t->fontSize) + 0.5f)
        ++larger;
  if (mustGrow) EXPECT_GT(larger, 0) << "no text grew";
  platform::Text::SetSizeScale(was);
}

inline void ExpectLargeTextFits(const platform::GameObject* root, const std::string& where, bool mustGrow = true) {
  ExpectLargeTextFits(std::vector<const platform::GameObject*>{root}, where, mustGrow);
}

}  // namespace large_text_test
