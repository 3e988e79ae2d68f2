#include "util/AudioManager.h"

#include <array>
#include <utility>

#include "platform/App.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {
namespace {

// The sound manifest: {"sounds": [{"type": "GET_COIN", "file": "coin.ogg", "loop": false}]}.
// The music loops unless its entry says otherwise; other sounds play once.
struct SoundEntry {
  std::string type;
  std::string file;
  std::optional<bool> loop;
};
SEEKWELL_JSON_FIELDS(SoundEntry, type, file, loop)
struct SoundManifest {
  std::optional<std::vector<nlohmann::json>> sounds;
};
SEEKWELL_JSON_FIELDS(SoundManifest, sounds)

AudioManager* s_instance = nullptr;
SoundsController* s_soundsController = nullptr;
MusicController* s_musicController = nullptr;

constexpr std::array<const char*, 11> kTypeNames = {
    "BGM", "BUY_BTN", "CLICK_BTN", "EXTRA_TIME", "GAME_BOOM", "GAME_RIGHT",
    "GAME_TIPS", "GAME_WRONG", "GET_COIN", "LEVEL_FAIL", "LEVEL_WIN"};

const char* BoolText(bool b) { return b ? "True" : "False"; }

SoundSettings& soundSettings() {
  static SoundSettings settings;
  return settings;
}
bool MusicOn() { return soundSettings().musicOn && soundSettings().musicOn(); }
bool EffectsOn() { return soundSettings().effectsOn && soundSettings().effectsOn(); }

// Follows the bound settings event (if any) with fn under `owner`; returns the event followed.
platform::Event<>* FollowSettings(const void* owner, std::function<void()> fn) {
  platform::Event<>* event = soundSettings().changed;
  if (event) event->Add(owner, std::move(fn));
  return event;
}
void UnfollowSettings(platform::Event<>*& event, const void* owner) {
  if (event) event->Remove(owner);
  event = nullptr;
}

}  // namespace

void BindSoundSettings(SoundSettings settings) { soundSettings() = std::move(settings); }

std::optional<AudioType> AudioTypeFromName(const std::string& name) {
  for (size_t i = 0; i < kTypeNames.size(); ++i)
    if (name == kTypeNames[i]) return static_cast<AudioType>(i);
  return std::nullopt;
}

const char* AudioTypeName(AudioType type) {
  auto i = static_cast<size_t>(type);
  return i < kTypeNames.size() ? kTypeNames[i] : "?";
}

// --- AudioSource ------------------------------------------------------------------------------

platform::SoundId AudioSource::Load(platform::Audio& audio) {
  if (!mLoaded) {
    mLoaded = true;
    if (!mPath.empty()) mId = mMusic ? audio.LoadMusic(mPath) : audio.LoadSound(mPath);
  }
  return mId;
}

void AudioSource::SetMuted(platform::Audio& audio, bool muted) {
  mMuted = muted;
  // The music stream is one per game: its mute is the stream's, so it keeps its place.
  if (mMusic) audio.SetMusicMuted(muted);
}

void AudioSource::Play(platform::Audio& audio) {
  ++mPlayCount;
  if (mMusic) {
    const platform::SoundId id = Load(audio);
    if (mMuted) ++mMutedPlays;
    audio.SetMusicMuted(mMuted);
    if (id >= 0) audio.PlayMusic(id, 1.0f, mLoop);
    return;
  }
  if (mMuted) {
    ++mMutedPlays;
    return;
  }
  const platform::SoundId id = Load(audio);
  // A source plays one clip at a time: a new play restarts it.
  if (mChannel >= 0) audio.StopChannel(mChannel);
  mChannel = id >= 0 ? audio.PlaySound(id, 1.0f, mLoop) : -1;
}

void AudioSource::Stop(platform::Audio& audio) {
  if (mMusic) {
    audio.StopMusic();
  } else if (mChannel >= 0) {
    audio.StopChannel(mChannel);
    mChannel = -1;
  }
}

// --- AudioManager -----------------------------------------------------------------------------

AudioManager* AudioManager::Instance() { return s_instance; }

platform::Audio* AudioManager::audio() const {
  if (gameObject() && gameObject()->world()) return &gameObject()->world()->app().audio();
  auto* a = platform::App::Get();
  return a ? &a->audio() : nullptr;
}

void AudioManager::Awake() {
  if (s_instance && s_instance != this)
    platform::Log::Warn("[AudioManager] a second manager replaces the first");
  s_instance = this;
}

void AudioManager::Start() {
  platform::Log::Info(std::string("音乐是否打开：") + BoolText(MusicOn()));
  platform::Log::Info(std::string("音效是否打开：") + BoolText(EffectsOn()));
  applySettings();
  // The settings screen switches them through SetMute / SetMuteBgm; following the store's
  // event as well keeps every other way of changing a setting heard at once.
  mSettingsEvent = FollowSettings(this, [this] { applySettings(); });
  // The music starts with the manager and loops for the whole run (silently while muted).
  if (auto* a = audio())
    for (auto& e : _audioList)
      if (e._audioType == AudioType::BGM) e._audioSource.Play(*a);
}

void AudioManager::applySettings() {
  SetMuteBgm(MusicOn());
  SetMute(EffectsOn());
}

void AudioManager::OnDestroy() {
  UnfollowSettings(mSettingsEvent, this);
  for (auto& t : mCoinRepeats) t.Kill();
  mCoinRepeats.clear();
  if (s_instance == this) s_instance = nullptr;
}

void AudioManager::playType(AudioType type) {
  auto* a = audio();
  if (!a) return;
  for (auto& e : _audioList)
    if (e._audioType == type) e._audioSource.Play(*a);
}

void AudioManager::OpenAudio(AudioType type) {
  AudioManager* m = s_instance;
  if (!m) return;
  m->playType(type);
  if (type == AudioType::GET_COIN) {
    m->TypeNum = COIN_REPEATS;
    m->startCoinRepeat();
  }
}

void AudioManager::startCoinRepeat() {
  auto* app = platform::App::Get();
  if (!app) return;
  // First step on the next frame, then every 0.1 s, until the shared counter runs out.
  auto& tw = app->tweens();
  platform::Sequence s = tw.CreateSequence();
  s.AppendCallback([] { OpenCoin(); }).AppendInterval(0.1f);
  s.SetLoops(-1).SetLink(this);
  std::erase_if(mCoinRepeats, [](const platform::Tween& t) { return !t.IsActive(); });
  mCoinRepeats.push_back(s);
}

void AudioManager::OpenCoin() {
  AudioManager* m = s_instance;
  if (!m) return;
  m->playType(AudioType::GET_COIN);
  m->TypeNum -= 1;
  if (m->TypeNum <= 0) {
    // Reaching 0 stops every running repetition.
    auto repeats = std::move(m->mCoinRepeats);
    m->mCoinRepeats.clear();
    for (auto& t : repeats) t.Kill();
  }
}

bool AudioManager::CoinRepeatRunning() const {
  for (auto& t : mCoinRepeats)
    if (t.IsActive()) return true;
  return false;
}

void AudioManager::SetMute(bool state) {
  AudioManager* m = s_instance;
  if (!m) return;
  auto* a = m->audio();
  if (!a) return;
  for (auto& e : m->_audioList)
    if (e._audioType != AudioType::BGM) e._audioSource.SetMuted(*a, !state);
}

void AudioManager::SetMuteBgm(bool state) {
  AudioManager* m = s_instance;
  if (!m) return;
  auto* a = m->audio();
  if (!a) return;
  for (auto& e : m->_audioList)
    if (e._audioType == AudioType::BGM) e._audioSource.SetMuted(*a, !state);
}

int AudioManager::LoadManifest(const std::string& manifestText, const std::string& soundsDir) {
  _audioList.clear();
  const std::string where = std::string("[AudioManager] ") + MANIFEST_PATH + ": ";
  auto manifest = platform::FromJson<SoundManifest>(manifestText);
  if (!manifest.ok || !manifest.value.sounds) {
    platform::Log::Error(where + (manifest.ok ? std::string("sounds: missing") : manifest.error) +
                         "; playing without sound");
    return 0;
  }
  auto skip = [&](const std::string& why) { platform::Log::Warn(where + why + "; the sound is skipped"); };
  for (auto& s : platform::FromJsonEach<SoundEntry>(*manifest.value.sounds, "sounds", skip)) {
    if (s.value.type.empty() || s.value.file.empty()) {
      skip(s.place + (s.value.type.empty() ? ".type" : ".file") + ": missing");
      continue;
    }
    auto type = AudioTypeFromName(s.value.type);
    if (!type) {
      skip(s.place + ".type: unknown sound type " + s.value.type);
      continue;
    }
    // The file stays inside the sounds folder.
    if (!platform::Resources::IsSafeRelativePath(s.value.file)) {
      skip(s.place + ".file: refused path " + s.value.file + " (it must stay inside the sounds folder)");
      continue;
    }
    const bool music = *type == AudioType::BGM;
    _audioList.push_back({*type, AudioSource(soundsDir + "/" + s.value.file, music, s.value.loop.value_or(music))});
  }
  return static_cast<int>(_audioList.size());
}

int AudioManager::LoadFromData() {
  auto* services = platform::Services::Get();
  if (!services) return 0;
  auto text = services->resources().LoadText(MANIFEST_PATH);
  if (!text) {
    platform::Log::Error("[AudioManager] no sound manifest: playing without sound");
    return 0;
  }
  return LoadManifest(*text, services->resources().DataDir() + "/sounds");
}

std::vector<const AudioSource*> AudioManager::Sources(AudioType type) const {
  std::vector<const AudioSource*> out;
  for (auto& e : _audioList)
    if (e._audioType == type) out.push_back(&e._audioSource);
  return out;
}

// --- Older controllers --------------------------------------------------------------------------

SoundsController* SoundsController::instance() { return s_soundsController; }

void SoundsController::Awake() {
  s_soundsController = this;
  if (aSource.Path().empty() && !clickSound.empty()) aSource = AudioSource(clickSound, false, false);
  mSettingsEvent = FollowSettings(this, [this] { onSettingsChanged(); });
  onSettingsChanged();
}

void SoundsController::onSettingsChanged() {
  // This player is retired: its source stays silent whatever the settings say.
  if (auto* a = platform::App::Get()) aSource.SetMuted(a->audio(), true);
}

void SoundsController::PlaySound(SoundTypes needType) {
  auto* a = platform::App::Get();
  if (!a) return;
  aSource.Stop(a->audio());
  if (needType == SoundTypes::Click) aSource.Play(a->audio());
}

void SoundsController::OnDestroy() {
  UnfollowSettings(mSettingsEvent, this);
  if (s_soundsController == this) s_soundsController = nullptr;
}

MusicController* MusicController::instance() { return s_musicController; }

void MusicController::Awake() {
  s_musicController = this;
  mSettingsEvent = FollowSettings(this, [this] { onSettingsChanged(); });
  onSettingsChanged();
}

void MusicController::onSettingsChanged() {
  // Its own source never plays aloud; muting an idle music source must not touch the game's
  // music stream, so only the flag is kept.
  if (musicSource.IsMusic()) return;
  if (auto* a = platform::App::Get()) musicSource.SetMuted(a->audio(), true);
}

void MusicController::OnDestroy() {
  UnfollowSettings(mSettingsEvent, this);
  if (s_musicController == this) s_musicController = nullptr;
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h): no settings bound.
const platform::StaticState::Registration kReset{"SoundSettings", [] { korvix::BindSoundSettings({}); }};
}  // namespace
