#pragma once
// Sound output. The SDL backend plays through SDL_mixer; the headless one records what was
// asked so that tests can check it. Both keep working (silently) without a sound device.
#include <string>
#include <vector>

namespace platform {

using SoundId = int;  // -1 = none

class Audio {
 public:
  virtual ~Audio() = default;
  virtual bool Available() const = 0;
  // Loads an effect or a music file by path (OGG/WAV); the same path returns the same id.
  virtual SoundId LoadSound(const std::string& path) = 0;
  virtual SoundId LoadMusic(const std::string& path) = 0;
  // Plays an effect on a free channel; returns the channel or -1.
  virtual int PlaySound(SoundId id, float volume = 1.0f, bool loop = false) = 0;
  virtual void StopChannel(int channel) = 0;
  virtual void PlayMusic(SoundId id, float volume = 1.0f, bool loop = true) = 0;
  virtual void StopMusic() = 0;
  virtual void SetSoundMuted(bool muted) = 0;
  virtual void SetMusicMuted(bool muted) = 0;
  virtual bool SoundMuted() const = 0;
  virtual bool MusicMuted() const = 0;
};

}  // namespace platform
