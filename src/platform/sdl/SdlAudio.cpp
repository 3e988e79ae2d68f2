/*
 * Plays effects and music through SDL_mixer and turns play calls into no-ops when no device was
 * opened. A sound id is an index into a list that only grows, so it stays valid for the life of
 * the object. The volumes asked for are stored apart from those set in the mixer, which lets
 * unmuting restore them.
 */
#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <vector>

#include "platform/Log.h"

namespace platform::sdl {
namespace {

// At most this many effects sound at once; with all of them busy, PlaySound returns -1.
constexpr int kChannels = 16;

// Maps 0..1 onto the mixer's scale and clamps what lies outside: 0.5 becomes 64 of 128.
int MixVolume(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return MIX_MAX_VOLUME;
  return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

// The two flags are separate because the audio subsystem can start and the device still fail to
// open; the destructor undoes only the steps that succeeded.
struct SdlAudio::Impl {
  struct Entry {
    std::string path;
    bool music = false;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* mus = nullptr;
    bool failed = false;
  };
  bool open = false;
  bool subsystem = false;
  bool soundMuted = false, musicMuted = false;
  std::vector<Entry> entries;
  std::vector<int> channelVolume = std::vector<int>(kChannels, MIX_MAX_VOLUME);
  int musicVolume = MIX_MAX_VOLUME;

  SoundId Load(const std::string& path, bool music) {
    // A path is matched together with its kind, so one file loaded as both effect and music gets
    // two ids.
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].path == path && entries[i].music == music) return static_cast<SoundId>(i);
    Entry e;
    e.path = path;
    e.music = music;
    // Without a device the entry is recorded with no data, and the caller still gets a usable id.
    if (open) {
      if (music)
        e.mus = Mix_LoadMUS(path.c_str());
      else
        e.chunk = Mix_LoadWAV(path.c_str());
      // A failed load keeps its entry, so asking again returns the same id without another attempt
      // or log line.
      if (!e.mus && !e.chunk) {
        e.failed = true;
        Log::Error("[Audio] cannot load '" + path + "': " + Mix_GetError());
      }
    }
    entries.push_back(e);
    return static_cast<SoundId>(entries.size() - 1);
  }
  const Entry* Get(SoundId id, bool music) const {
    if (id < 0 || static_cast<size_t>(id) >= entries.size()) return nullptr;
    const Entry& e = entries[static_cast<size_t>(id)];
    // An id of the other kind counts as unknown, so a music id handed to PlaySound plays nothing.
    return e.music == music ? &e : nullptr;
  }
};

SdlAudio::SdlAudio(bool enable) : mImpl(std::make_unique<Impl>()) {
  if (!enable) {
    Log::Info("[Audio] sound is off: running silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn(std::string("[Audio] no sound device (") + SDL_GetError() + "): running silent");
    return;
  }
  mImpl->subsystem = true;
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Warn(std::string("[Audio] no sound device (") + Mix_GetError() + "): running silent");
    return;
  }
  mImpl->open = true;
  Mix_AllocateChannels(kChannels);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  Mix_VolumeMusic(MIX_MAX_VOLUME);
}

SdlAudio::~SdlAudio() {
  if (mImpl->open) {
    // Playback stops before the data it reads is freed, and the data is freed before the mixer
    // closes.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& e : mImpl->entries) {
      if (e.chunk) Mix_FreeChunk(e.chunk);
      if (e.mus) Mix_FreeMusic(e.mus);
    }
    Mix_CloseAudio();
  }
  if (mImpl->subsystem) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool SdlAudio::Available() const { return mImpl->open; }

SoundId SdlAudio::LoadSound(const std::string& path) { return mImpl->Load(path, false); }
SoundId SdlAudio::LoadMusic(const std::string& path) { return mImpl->Load(path, true); }

int SdlAudio::PlaySound(SoundId id, float volume, bool loop) {
  const Impl::Entry* e = mImpl->Get(id, false);
  if (!mImpl->open || !e || !e->chunk) return -1;
  // For effects the last argument counts extra repeats: 0 plays once, -1 loops without end.
  int ch = Mix_PlayChannel(-1, e->chunk, loop ? -1 : 0);
  if (ch < 0) return -1;  // every channel busy
  if (static_cast<size_t>(ch) >= mImpl->channelVolume.size()) mImpl->channelVolume.resize(static_cast<size_t>(ch) + 1);
  // A muted effect still plays (silently) so that a loop is heard again on unmute.
  mImpl->channelVolume[static_cast<size_t>(ch)] = MixVolume(volume);
  // The channel is known only after playback starts, so its volume is set afterwards, replacing
  // whatever the previous effect left there.
  Mix_Volume(ch, mImpl->soundMuted ? 0 : MixVolume(volume));
  return ch;
}

void SdlAudio::StopChannel(int channel) {
  // The mixer takes -1 to mean every channel, so a failed PlaySound result must not get through.
  // Mix_AllocateChannels(-1) only reports the count.
  if (!mImpl->open || channel < 0 || channel >= Mix_AllocateChannels(-1)) return;
  Mix_HaltChannel(channel);
}

void SdlAudio::PlayMusic(SoundId id, float volume, bool loop) {
  const Impl::Entry* e = mImpl->Get(id, true);
  if (!mImpl->open || !e || !e->mus) return;
  // Stored even while muted, so that unmuting brings the music back at this volume.
  mImpl->musicVolume = MixVolume(volume);
  Mix_VolumeMusic(mImpl->musicMuted ? 0 : mImpl->musicVolume);
  // Unlike effects, music counts total plays, so once is 1 here and not 0.
  if (Mix_PlayMusic(e->mus, loop ? -1 : 1) != 0) Log::Warn(std::string("[Audio] music does not play: ") + Mix_GetError());
}

void SdlAudio::StopMusic() {
  if (mImpl->open) Mix_HaltMusic();
}

void SdlAudio::SetSoundMuted(bool muted) {
  // The flag is kept without a device too, so SoundMuted still reports what was set.
  mImpl->soundMuted = muted;
  if (!mImpl->open) return;
  int n = Mix_AllocateChannels(-1);
  for (int ch = 0; ch < n; ++ch) {
    int v = static_cast<size_t>(ch) < mImpl->channelVolume.size() ? mImpl->channelVolume[static_cast<size_t>(ch)]
                                                                  : MIX_MAX_VOLUME;
    // Covers idle channels as well; PlaySound sets the volume again when it reuses one.
    Mix_Volume(ch, muted ? 0 : v);
  }
}

void SdlAudio::SetMusicMuted(bool muted) {
  mImpl->musicMuted = muted;
  if (mImpl->open) Mix_VolumeMusic(muted ? 0 : mImpl->musicVolume);
}

bool SdlAudio::SoundMuted() const { return mImpl->soundMuted; }
bool SdlAudio::MusicMuted() const { return mImpl->musicMuted; }

int SdlAudio::ChannelVolume(int channel) const {
  if (!mImpl->open || channel < 0 || channel >= Mix_AllocateChannels(-1)) return -1;
  // Passing -1 reads the volume without changing it. A muted channel reports 0, not the volume
  // asked for.
  return Mix_Volume(channel, -1);
}

int SdlAudio::MusicVolume() const { return mImpl->open ? Mix_VolumeMusic(-1) : -1; }

bool SdlAudio::ChannelPlaying(int channel) const {
  if (!mImpl->open || channel < 0 || channel >= Mix_AllocateChannels(-1)) return false;
  // A muted effect still counts as playing, since muting only lowers its volume.
  return Mix_Playing(channel) != 0;
}

bool SdlAudio::MusicPlaying() const { return mImpl->open && Mix_PlayingMusic() != 0; }

}  // namespace platform::sdl
