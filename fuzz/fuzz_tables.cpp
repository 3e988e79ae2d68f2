// The readers of the shipped tables and configuration on any text. The first byte picks the
// reader (the seed corpus starts each shipped file with its reader's byte); the rest is the
// text. A reader either refuses the text or gives a record; it never crashes or hangs.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "content/Localization.h"
#include "core/GameConfig.h"
#include "core/LevelSettings.h"
#include "shop/PurchaseItems.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> problems;
  switch (data[0] % 7) {
    case 0:
      (void)korvix::GameConfig::CreateFromJSON(text);
      break;
    case 1:
      if (auto s = korvix::LevelSettings::CreateLevelSettingsFromJSON(text, "fuzz")) (void)s;
      break;
    case 2:
      if (auto s = korvix::LevelSettings::CreateLevelSettingsBaseFromJSON(text, "fuzz")) (void)s;
      break;
    case 3:
      (void)korvix::LevelSettings::CreateSceneContentsFromJSON(text);
      break;
    case 4:
      (void)korvix::PurchaseItemsConfig::FromText(text, 638'000'000'000'000'000LL);
      break;
    case 5:
      (void)korvix::localization::LocalizationManager::ParseKeys(text, &problems);
      break;
    case 6:
      (void)korvix::localization::LocalizationManager::ParseLangIds(text, &problems);
      break;
  }
  return 0;
}
