// Sound: sources played by type, muted by the settings in the store, the coin repetition, and
// the manifest read strictly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../core/CoreTestEnv.h"
#include "core/GlobalGameData.h"
#include "core/StoredSoundSettings.h"
#include "platform/Log.h"
#include "util/AudioManager.h"

using korvix::AudioManager;
using korvix::AudioType;
using korvix::GlobalGameData;

namespace {

constexpr const char* kManifest = R"({"format": 1, "sounds": [
  {"type": "BGM", "id": 0, "file": "bgm.ogg", "loop": true},
  {"type": "GAME_RIGHT", "id": 5, "file": "right.ogg"},
  {"type": "GET_COIN", "id": 8, "file": "coin.ogg"},
  {"type": "CLICK_BTN", "id": 2, "file": "click_a.ogg"},
  {"type": "CLICK_BTN", "id": 2, "file": "click_b.ogg"}]})";

// Builds a running AudioManager the way the tests need it. The order in the constructor matters:
// the store comes first because the settings are written to it, then the settings are bound, then
// the manager gets its manifest while its object is still inactive, and one frame lets it start.
struct SoundWorld {
  core_test::Run run{SEEKWELL_DATA_DIR};
  AudioManager* manager = nullptr;
  explicit SoundWorld(const char* manifest = kManifest) {
    // EXPECT and not ASSERT: a failing ASSERT returns from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(run.InitStore());
    // A fresh install starts with both switched off; these tests start with both on.
    GlobalGameData::SetSoundsEnabled(true);
    GlobalGameData::SetMusicEnabled(true);
    korvix::BindStoredSoundSettings();
    auto* o = run.app->world().CreateObject("AudioManager");
    // Kept inactive until the manifest is loaded, so that the start of the manager finds its
    // sources and can mute them and begin the music.
    o->SetActive(false);
    manager = o->AddComponent<AudioManager>();
    manager->LoadManifest(manifest, "/snd");
    o->SetActive(true);
    run.app->Frames(1);  // Start: settings applied, music started
  }
  platform::HeadlessAudio& audio() { return run.app->backend->audio(); }
  // Counts exact paths in the list the headless backend keeps, so the folder given to LoadManifest
  // is part of the name. A muted play is not in this list; PlayCount on the source tells about
  // those.
  int Count(const std::string& path) {
    return static_cast<int>(std::count(audio().played.begin(), audio().played.end(), path));
  }
  // Uses at(), so a source that was not loaded ends the test with an exception and not with a read
  // out of bounds.
  const korvix::AudioSource& Source(AudioType t, size_t i = 0) { return *manager->Sources(t).at(i); }
};

}  // namespace

TEST(Audio, EveryEntryOfTheTypePlaysAndATypeWithoutEntriesPlaysNothing) {
  SoundWorld w;
  EXPECT_EQ(w.audio().PlayingMusic(), "/snd/bgm.ogg") << "the music starts with the manager";
  AudioManager::OpenAudio(AudioType::CLICK_BTN);
  EXPECT_EQ(w.Count("/snd/click_a.ogg"), 1);
  EXPECT_EQ(w.Count("/snd/click_b.ogg"), 1);
  // The whole list is compared by length, since LEVEL_WIN has no entry in kManifest and so no path
  // to count.
  const size_t before = w.audio().played.size();
  AudioManager::OpenAudio(AudioType::LEVEL_WIN);
  EXPECT_EQ(w.audio().played.size(), before);
}

TEST(Audio, TheSettingsMuteEffectsAndMusicApart) {
  SoundWorld w;
  // No frame runs between the setting and the sound, so the mute has to take hold at once, not on
  // the next update.
  GlobalGameData::SetSoundsEnabled(false);
  AudioManager::OpenAudio(AudioType::GAME_RIGHT);
  EXPECT_EQ(w.Count("/snd/right.ogg"), 0) << "nothing is heard";
  EXPECT_EQ(w.Source(AudioType::GAME_RIGHT).PlayCount(), 1) << "but the muted source did play";
  EXPECT_EQ(w.Source(AudioType::GAME_RIGHT).MutedPlayCount(), 1);
  EXPECT_FALSE(w.Source(AudioType::BGM).Muted());

  GlobalGameData::SetMusicEnabled(false);
  // Both ends are checked: the flag on the source and the state of the music in the backend.
  EXPECT_TRUE(w.Source(AudioType::BGM).Muted());
  EXPECT_TRUE(w.audio().MusicMuted());
  // Sounds back on: every effect unmuted, the music stays muted.
  AudioManager::SetMute(true);
  // The argument of SetMute means "sounds on": true unmutes. SetMuteBgm below reads the same way.
  EXPECT_FALSE(w.Source(AudioType::GAME_RIGHT).Muted());
  EXPECT_FALSE(w.Source(AudioType::CLICK_BTN, 1).Muted());
  EXPECT_TRUE(w.Source(AudioType::BGM).Muted());
  AudioManager::OpenAudio(AudioType::GAME_RIGHT);
  // One and not two: the muted play above was never heard and is not made up for afterwards.
  EXPECT_EQ(w.Count("/snd/right.ogg"), 1);
  AudioManager::SetMuteBgm(true);
  EXPECT_FALSE(w.audio().MusicMuted());
}

// Set up by hand because SoundWorld switches both settings on before its manager starts; here the
// effects must already be off at that moment.
TEST(Audio, TheSettingsAreReadWhenTheManagerStarts) {
  core_test::Run run{SEEKWELL_DATA_DIR};
  ASSERT_TRUE(run.InitStore());
  GlobalGameData::SetSoundsEnabled(false);
  GlobalGameData::SetMusicEnabled(true);
  korvix::BindStoredSoundSettings();
  auto* o = run.app->world().CreateObject("AudioManager");
  o->SetActive(false);
  auto* m = o->AddComponent<AudioManager>();
  m->LoadManifest(kManifest, "/snd");
  // The capture opens just before the object is activated, so the two log lines can only come from
  // the start of the manager. They say in Chinese whether sound effects and music are on, and are
  // matched to the letter.
  platform::Log::StartCapture();
  o->SetActive(true);
  run.app->Frames(1);
  EXPECT_TRUE(platform::Log::CapturedContains("音效是否打开：False"));
  EXPECT_TRUE(platform::Log::CapturedContains("音乐是否打开：True"));
  platform::Log::StopCapture();
  EXPECT_TRUE(m->Sources(AudioType::GAME_RIGHT).at(0)->Muted());
}

TEST(Audio, ACoinPlaysOnceAndFiveMoreTimesATenthOfASecondApart) {
  SoundWorld w;
  AudioManager::OpenAudio(AudioType::GET_COIN);
  EXPECT_EQ(w.Count("/snd/coin.ogg"), 1);
  w.run.app->Frames(1);
  EXPECT_EQ(w.Count("/snd/coin.ogg"), 2) << "the first repetition comes on the next frame";
  // One play at once and one on the next frame make 2; the four left come 0.1 s apart, 0.4 s in
  // all, so 0.42 s is just enough to reach 6.
  w.run.app->Seconds(0.42);
  EXPECT_EQ(w.Count("/snd/coin.ogg"), 6);
  EXPECT_FALSE(w.manager->CoinRepeatRunning());
  // Half a second more would bring a seventh play if the repetition had not ended.
  w.run.app->Seconds(0.5);
  EXPECT_EQ(w.Count("/snd/coin.ogg"), 6);

  // A second coin sound while one repeats resets the shared counter; reaching 0 stops both.
  AudioManager::OpenAudio(AudioType::GET_COIN);
  // After 0.25 s the first series still has repetitions to go, so the second coin falls into the
  // middle of it.
  w.run.app->Seconds(0.25);
  AudioManager::OpenAudio(AudioType::GET_COIN);
  w.run.app->Seconds(1.0);
  EXPECT_FALSE(w.manager->CoinRepeatRunning());
  // Not an exact 0: two series count down the same number, and the check leaves room for it to end
  // below zero.
  EXPECT_LE(w.manager->TypeNum, 0);
}

TEST(Audio, ABrokenManifestLeavesTheGameSilentAndUnsafeEntriesAreSkipped) {
  AudioManager m;
  // Four ways to be unusable as a whole: no JSON, "sounds" as an object, "sounds" absent, and an
  // array at the top. Each loads 0 sources and logs a line.
  for (const char* broken : {"{not json", R"({"sounds": {"type": "BGM"}})", R"({"format": 1})", "[]"}) {
    platform::Log::StartCapture();
    EXPECT_EQ(m.LoadManifest(broken, "/snd"), 0) << broken;
    EXPECT_TRUE(platform::Log::CapturedContains("sounds/manifest.json: ")) << broken;
  }
  platform::Log::StartCapture();
  // Ten entries, of which the first eight are refused and the last two load, hence 2. One bad
  // entry does not stop those after it, and the absent "format" does not matter.
  EXPECT_EQ(m.LoadManifest(R"({"sounds": [{"type": "GET_COIN", "file": "../../etc/passwd"},
                                          {"type": "NO_SUCH", "file": "x.ogg"}, {"file": "y.ogg"},
                                          {"type": "GAME_WIN", "file": 3}, {"type": "BGM", "file": "m.ogg", "loop": "yes"},
                                          "coin.ogg", null, {"type": "CLICK_BTN"},
                                          {"type": "GAME_TIPS", "file": "tips.ogg"},
                                          {"type": "LEVEL_WIN", "file": "win.ogg", "loop": true}]})",
                           "/snd"),
            2);
  // One line for each skipped entry, naming the manifest and the field.
  for (const char* skipped : {"sounds[0].file: refused path", "sounds[1].type: unknown sound type NO_SUCH",
                              "sounds[2].type: missing", "sounds[3].file: expected string, got integer",
                              "sounds[4].loop: expected true or false", "sounds[5]: expected object",
                              "sounds[6].type: missing", "sounds[7].file: missing"})
    EXPECT_TRUE(platform::Log::CapturedContains(std::string("sounds/manifest.json: ") + skipped)) << skipped;
  platform::Log::StopCapture();
  // ASSERT, because the next line indexes the first element.
  ASSERT_EQ(m.Sources(AudioType::GAME_TIPS).size(), 1u);
  EXPECT_EQ(m.Sources(AudioType::GAME_TIPS)[0]->Path(), "/snd/tips.ogg");
  EXPECT_EQ(m.Sources(AudioType::LEVEL_WIN).size(), 1u);
  // Without a manager every operation does nothing.
  AudioManager::OpenAudio(AudioType::GET_COIN);
  // Nothing is compared after these calls: the test passes if they return.
  AudioManager::SetMute(false);
}

TEST(Audio, TheShippedManifestNamesAFileForEveryType) {
  core_test::Run run{SEEKWELL_DATA_DIR};
  AudioManager m;
  // The count is fixed, so adding or removing an entry in the shipped manifest means changing this
  // number too.
  EXPECT_EQ(m.LoadFromData(), 11);
  // Walks the enum by number from 0 to LEVEL_WIN; a type added after LEVEL_WIN would not be looked
  // at here.
  for (int t = 0; t <= static_cast<int>(AudioType::LEVEL_WIN); ++t)
    EXPECT_EQ(m.Sources(static_cast<AudioType>(t)).size(), 1u) << korvix::AudioTypeName(static_cast<AudioType>(t));
}
