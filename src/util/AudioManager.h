#pragma once
// All sound of the game: a list of sound sources, one or more per AudioType, played by type;
// the background music muted apart from the effects. The manager lives on an object of its own
// for the whole run and is reached through its static operations (which do nothing while no
// manager exists). It plays through platform::Audio: SDL_mixer in a window, a recorder in
// headless runs.
//
// The list is read from the sound manifest ("sounds/manifest.json" in the data folder, one
// entry per AudioType with its file). A missing or broken manifest, or a missing file, is
// logged once and leaves those types silent: the game goes on without sound.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/Tween.h"
#include "platform/scene2d/PointerEvents.h"

namespace korvix {

enum class AudioType : int32_t {
  BGM = 0,
  BUY_BTN = 1,
  CLICK_BTN = 2,
  EXTRA_TIME = 3,
  GAME_BOOM = 4,
  GAME_RIGHT = 5,
  GAME_TIPS = 6,
  GAME_WRONG = 7,
  GET_COIN = 8,
  LEVEL_FAIL = 9,
  LEVEL_WIN = 10,
};

// "GET_COIN" -> AudioType::GET_COIN.
std::optional<AudioType> AudioTypeFromName(const std::string& name);
const char* AudioTypeName(AudioType type);

// The player's music and effects switches. The game's store keeps them, in a layer above this
// one, and binds them here before the sound manager is built (BindStoredSoundSettings). Unbound,
// music and effects are both off, as on a fresh store.
struct SoundSettings {
  std::function<bool()> musicOn;
  std::function<bool()> effectsOn;
  // Raised after a setting changes. It must outlive every manager: the store's lives for the run.
  platform::Event<>* changed = nullptr;
};
void BindSoundSettings(SoundSettings settings);

// One sound source: a clip, its own mute flag and, for music, a looping stream. Playing a
// muted source plays it silently: the play is counted but nothing is heard. The music keeps
// running while muted, so unmuting it makes it audible where it is.
class AudioSource {
 public:
  AudioSource() = default;
  AudioSource(std::string path, bool music, bool loop) : mPath(std::move(path)), mMusic(music), mLoop(loop) {}

  const std::string& Path() const { return mPath; }
  bool IsMusic() const { return mMusic; }
  bool Muted() const { return mMuted; }
  void SetMuted(platform::Audio& audio, bool muted);
  // Plays from the start.
  void Play(platform::Audio& audio);
  void Stop(platform::Audio& audio);
  // Plays so far, and those made while muted.
  int PlayCount() const { return mPlayCount; }
  int MutedPlayCount() const { return mMutedPlays; }

 private:
  platform::SoundId Load(platform::Audio& audio);
  std::string mPath;
  bool mMusic = false;
  bool mLoop = false;
  bool mMuted = false;
  bool mLoaded = false;
  platform::SoundId mId = -1;
  int mChannel = -1;
  int mPlayCount = 0;
  int mMutedPlays = 0;
};

// One entry of the manager's list.
struct AudioList {
  AudioType _audioType = AudioType::CLICK_BTN;
  AudioSource _audioSource;
};

class AudioManager : public platform::ComponentT<AudioManager> {
 public:
  static constexpr const char* MANIFEST_PATH = "sounds/manifest.json";
  static constexpr int COIN_REPEATS = 5;

  std::vector<AudioList> _audioList;
  int32_t TypeNum = 7;  // repeat counter of the coin sound

  // The manager of the run, or nullptr.
  static AudioManager* Instance();

  // Every entry of that type plays from the start; GET_COIN also starts the coin repetition.
  static void OpenAudio(AudioType type);
  // One step of the coin repetition.
  static void OpenCoin();
  // state true = audible. SetMute acts on every entry but the music, SetMuteBgm on the music.
  static void SetMute(bool state);
  static void SetMuteBgm(bool state);

  // Builds the list from a manifest text; the files are relative to `soundsDir`. Returns the
  // number of entries (0 for a text that is not a manifest, logged).
  int LoadManifest(const std::string& manifestText, const std::string& soundsDir);
  // Reads the manifest from the current Services' data folder.
  int LoadFromData();

  // The entries of one type (for checks).
  std::vector<const AudioSource*> Sources(AudioType type) const;
  bool CoinRepeatRunning() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap&) override {}

 private:
  platform::Audio* audio() const;
  void playType(AudioType type);
  void startCoinRepeat();
  void applySettings();
  std::vector<platform::Tween> mCoinRepeats;
  platform::Event<>* mSettingsEvent = nullptr;  // the settings event this manager follows
};

// Plays the button click when a finger goes down on its object.
class SoundClickOnBtn : public platform::ComponentT<SoundClickOnBtn>, public platform::IPointerDownHandler {
 public:
  void OnPointerDown(platform::PointerEventData&) override { AudioManager::OpenAudio(AudioType::CLICK_BTN); }
};

// An older sound player kept for the layouts that still carry it: it plays the click on its own
// source, which it keeps muted whatever the settings say.
class SoundsController : public platform::ComponentT<SoundsController> {
 public:
  enum class SoundTypes : int32_t { Click = 0 };
  AudioSource aSource;
  std::string clickSound;  // file of the click clip

  static SoundsController* instance();
  void PlaySound(SoundTypes needType);

  void Awake() override;
  void OnDestroy() override;

 private:
  void onSettingsChanged();
  platform::Event<>* mSettingsEvent = nullptr;
};

// The older music player: keeps its own music source muted.
class MusicController : public platform::ComponentT<MusicController> {
 public:
  AudioSource musicSource;
  static MusicController* instance();
  void Awake() override;
  void OnDestroy() override;

 private:
  void onSettingsChanged();
  platform::Event<>* mSettingsEvent = nullptr;
};

}  // namespace korvix
