/*
 * Fills a SoundSettings with callbacks that query GlobalGameData when called, so a later switch
 * change is seen without binding again.
 */
#include "core/StoredSoundSettings.h"

#include <utility>

#include "core/GlobalGameData.h"
#include "util/AudioManager.h"

namespace korvix {

void BindStoredSoundSettings() {
  SoundSettings s;
  s.musicOn = [] { return GlobalGameData::MusicEnabled(); };
  s.effectsOn = [] { return GlobalGameData::SoundsEnabled(); };
  s.changed = &GlobalGameData::OnSettingsChangedEvent;
  BindSoundSettings(std::move(s));
}

}  // namespace korvix
