/*
 * Looks the text up once, on Awake, and does nothing when the key or the text element is absent.
 */
#include "content/LocaHelper.h"

#include "content/Localization.h"
#include "platform/ui/Text.h"

namespace korvix::localization {

void LocaHelper::Awake() {
  if (needKey.empty()) return;
  if (auto* text = gameObject()->GetComponent<platform::Text>()) text->SetText(LocalizationManager::GetLoca(needKey));
}

}  // namespace korvix::localization
