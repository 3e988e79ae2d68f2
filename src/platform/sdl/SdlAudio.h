#pragma once
// Sound through SDL_mixer: effects on mixing channels, one music stream, mute per source.
// Without a sound device (or with sound switched off) it keeps every id and call valid and
// plays nothing, after one log line.
#include <memory>
#include <string>

#include "platform/Audio.h"

namespace platform::sdl {

class SdlAudio : public Audio {
 public:
  // enable = false never opens a device (silent run).
  explicit SdlAudio(bool enable = true);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool Available() const override;
  SoundId LoadSound(const std::string& path) override;
  SoundId LoadMusic(const std::string& path) override;
  int PlaySound(SoundId id, float volume = 1.0f, bool loop = false) override;
  void StopChannel(int channel) override;
  void PlayMusic(SoundId id, float volume = 1.0f, bool loop = true) override;
  void StopMusic() override;
  void SetSoundMuted(bool muted) override;
  void SetMusicMuted(bool muted) override;
  bool SoundMuted() const override;
  bool MusicMuted() const override;

  // Inspection: the mixer volume (0..128) of a channel and of the music, -1 when unknown.
  int ChannelVolume(int channel) const;
  int MusicVolume() const;
  bool ChannelPlaying(int channel) const;
  bool MusicPlaying() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace platform::sdl
