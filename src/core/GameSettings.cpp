/*
 * Keeps the three player switches in memory on top of the stored preferences. Getters all go
 * through Read and setters through Write, so both sides of a switch share one cache and one key.
 */
#include "core/GameSettings.h"

#include "core/StoreSupport.h"
#include "platform/Prefs.h"
#include "platform/StaticState.h"

namespace korvix {

using store::prefs;

platform::Event<> GameSettings::OnSettingsChangedEvent;
int32_t GameSettings::musicEnabled = -1;
int32_t GameSettings::soundsEnabled = -1;
int32_t GameSettings::vibroEnabled = -1;

namespace {

const platform::StaticState::Registration kReset{"GameSettings", &GameSettings::ResetSettings};

// A stored number other than 1 reads as off. The fallback counts only while the key is missing.
bool Read(int32_t& cache, const char* key, int32_t fallback) {
  if (cache == -1) cache = prefs().GetInt(key, fallback);
  return cache == 1;
}

void Write(int32_t& cache, const char* key, bool on) {
  // The cache changes before the event is raised, so a listener that asks a getter sees the new
  // value.
  cache = on ? 1 : 0;
  prefs().SetInt(key, cache);
  prefs().Save();
  GameSettings::OnSettingsChangedEvent.Invoke();
}

}  // namespace

bool GameSettings::MusicEnabled() { return Read(musicEnabled, MUSIC_ON, 0); }
void GameSettings::SetMusicEnabled(bool on) { Write(musicEnabled, MUSIC_ON, on); }
bool GameSettings::SoundsEnabled() { return Read(soundsEnabled, SOUNDS_ON, 0); }
void GameSettings::SetSoundsEnabled(bool on) { Write(soundsEnabled, SOUNDS_ON, on); }
bool GameSettings::VibroEnabled() { return Read(vibroEnabled, VIBRO_ON, 1); }
void GameSettings::SetVibroEnabled(bool on) { Write(vibroEnabled, VIBRO_ON, on); }

void GameSettings::ResetSettings() {
  OnSettingsChangedEvent.Clear();
  musicEnabled = soundsEnabled = vibroEnabled = -1;
}

}  // namespace korvix
