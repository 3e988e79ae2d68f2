#pragma once
// The player's three settings: music, sounds and vibration. Each is read from the preferences
// once and then served from its cache; a setter writes the key, saves at once and raises
// OnSettingsChangedEvent (even when the value did not change).
#include <cstdint>

#include "platform/Event.h"

namespace korvix {

class GameSettings {
 public:
  static constexpr const char* MUSIC_ON = "korvix_music_on";    // int, default 0
  static constexpr const char* SOUNDS_ON = "korvix_sounds_on";  // int, default 0
  static constexpr const char* VIBRO_ON = "korvix_vibro_on";    // int, default 1

  static platform::Event<> OnSettingsChangedEvent;

  static bool MusicEnabled();
  static void SetMusicEnabled(bool on);
  static bool SoundsEnabled();
  static void SetSoundsEnabled(bool on);
  static bool VibroEnabled();
  static void SetVibroEnabled(bool on);

  static void ResetSettings();

 private:
  // -1 = not yet read, 1 = on, anything else = off.
  static int32_t musicEnabled, soundsEnabled, vibroEnabled;
};

}  // namespace korvix
