// The options and help popups of the start screen, in the game as a player meets them: they
// open from the start screen's buttons, opening changes nothing, each switch is saved and heard
// at once and is still so after a restart, the shell's sound key never disagrees with them, the
// links open our own pages, the channel decides the more-games button and the contact note.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../app/MainSceneTestSupport.h"
#include "TestApp.h"
#include "platform/PublisherBridge.h"
#include "platform/TempDir.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "core/AccessSettings.h"
#include "screens/HelpScreen.h"
#include "screens/OptionsScreen.h"
#include "screens/ToggleBtn.h"
#include "screens/UIManager.h"
#include "shop/NivraUIManager.h"
#include "util/AudioManager.h"

namespace {

using korvix::AudioManager;
using korvix::AudioType;
using korvix::GameSettings;
using korvix::GlobalGameData;
using korvix::ui::HelpScreen;
using korvix::ui::OptionsScreen;
using korvix::ui::ToggleBtn;
using korvix::ui::UIManager;
using mainscene_test::GameRun;

// --- the switch on its own --------------------------------------------------------------------

TEST(ToggleBtn, OnlyTheFaceShownReactsAndAPressFlipsTheValueOnce) {
  testing_support::TestApp t;
  platform::GameObject* o = t.world().CreateObject("Toggle");
  auto* onFace = t.world().CreateObject("On", o)->AddComponent<platform::Button>();
  auto* offFace = t.world().CreateObject("Off", o)->AddComponent<platform::Button>();
  auto* toggle = o->AddComponent<ToggleBtn>();
  toggle->OnBtn = platform::MakeHandle(onFace);
  toggle->OffBtn = platform::MakeHandle(offFace);
  std::vector<bool> raised;
  toggle->OnValueChangedEvent.Add(&raised, [&](bool v) { raised.push_back(v); });
  t.Frames(1);

  // Loading a value shows its face and raises nothing.
  toggle->SetValue(true);
  EXPECT_TRUE(raised.empty());
  EXPECT_TRUE(onFace->gameObject()->ActiveSelf() && onFace->interactable);
  EXPECT_FALSE(offFace->gameObject()->ActiveSelf() || offFace->interactable);

  // A press on the face shown turns it over.
  onFace->Press();
  EXPECT_FALSE(toggle->IsOn);
  EXPECT_EQ(raised, std::vector<bool>{false});
  EXPECT_TRUE(offFace->gameObject()->ActiveSelf() && offFace->interactable);
  EXPECT_FALSE(onFace->gameObject()->ActiveSelf() || onFace->interactable);
  // A late click on the face that just went away means nothing.
  onFace->onClick.Invoke();
  EXPECT_EQ(raised, std::vector<bool>{false});
  offFace->Press();
  EXPECT_TRUE(toggle->IsOn);
  EXPECT_EQ(raised, (std::vector<bool>{false, true}));
}

// --- the options in the game ------------------------------------------------------------------

struct Game {
  testing_support::TempDir save;
  std::unique_ptr<GameRun> run;
  explicit Game(const std::string& channel = "desktop") { Start(channel); }
  void Start(const std::string& channel = "desktop") {
    run.reset();
    run = std::make_unique<GameRun>(save.path());
    platform::PublisherBridge::Install(std::make_unique<platform::DesktopPublisherBridge>("", channel));
    ASSERT_TRUE(run->Until([&] { return run->StartScreenLive(); })) << "start screen";
  }
  OptionsScreen* options() { return static_cast<OptionsScreen*>(UIManager::GetOptionsScreen()); }
  HelpScreen* help() { return static_cast<HelpScreen*>(UIManager::GetHelpScreen()); }
  // Taps a start screen button and waits for its popup to stand open.
  void Open(platform::Button* b, korvix::ui::BaseScreen* s) {
    run->TapButton(b);
    ASSERT_TRUE(run->Until([&] { return s->IsShown() && !s->IsTransitioning(); })) << "popup";
  }
  void OpenOptions() { Open(run->info.startPause->optionsBtn.Get(), options()); }
  bool Closed(korvix::ui::BaseScreen* s) {
    return run->Until([&] { return !s->IsShown(); }) && run->Until([&] { return run->StartScreenLive(); });
  }
  // Taps the face the switch shows (the player's flip).
  void Flip(ToggleBtn* t) { run->TapButton(t->IsOn ? t->OnBtn.Get() : t->OffBtn.Get()); }
  int OnDisk(const char* key) {
    run->prefs().Save();
    platform::Prefs fresh(save.path());
    return fresh.GetInt(key, -1);
  }
  const korvix::AudioSource* Source(AudioType type) {
    auto* m = AudioManager::Instance();
    return m && !m->Sources(type).empty() ? m->Sources(type).front() : nullptr;
  }
};

TEST(OptionsScreen, OpensFromTheStartScreenShowingTheStoreAndOpeningChangesNothing) {
  Game g;
  // The back key closes it, from the first opening on (a popup is one before it first wakes).
  g.OpenOptions();
  g.run->app->input().PushKey(platform::Key::Back);
  EXPECT_TRUE(g.Closed(g.options()));
  ASSERT_TRUE(g.run->info.startPause->optionsBtn->gameObject()->ActiveInHierarchy());
  g.OpenOptions();
  OptionsScreen* o = g.options();
  // A fresh game: sounds and music off, vibration on.
  EXPECT_FALSE(o->soundsToggle->IsOn);
  EXPECT_FALSE(o->musicToggle->IsOn);
  EXPECT_TRUE(o->vibroToggle->IsOn);
  for (ToggleBtn* t : {o->soundsToggle.Get(), o->musicToggle.Get(), o->vibroToggle.Get()}) {
    EXPECT_EQ(t->OnBtn->gameObject()->ActiveInHierarchy(), t->IsOn);
    EXPECT_EQ(t->OffBtn->gameObject()->ActiveInHierarchy(), !t->IsOn);
  }
  for (const char* key : {GameSettings::SOUNDS_ON, GameSettings::MUSIC_ON, GameSettings::VIBRO_ON})
    EXPECT_EQ(g.OnDisk(key), -1) << key << " written by opening the options";
  // OK closes.
  g.run->TapButton(o->okBtn.Get());
  EXPECT_TRUE(g.Closed(o));
}

TEST(OptionsScreen, EachSwitchIsSavedAndHeardAtOnce) {
  Game g;
  g.OpenOptions();
  OptionsScreen* o = g.options();
  const korvix::AudioSource* click = g.Source(AudioType::CLICK_BTN);
  const korvix::AudioSource* music = g.Source(AudioType::BGM);
  ASSERT_TRUE(click && music);
  struct Case {
    const char* name;
    ToggleBtn* toggle;
    const char* key;
    bool (*stored)();
  };
  const Case cases[] = {
      {"sounds", o->soundsToggle.Get(), GameSettings::SOUNDS_ON, &GlobalGameData::SoundsEnabled},
      {"music", o->musicToggle.Get(), GameSettings::MUSIC_ON, &GlobalGameData::MusicEnabled},
      {"vibration", o->vibroToggle.Get(), GameSettings::VIBRO_ON, &GlobalGameData::VibroEnabled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int round = 0; round < 2; ++round) {
      const bool now = !c.toggle->IsOn;
      g.Flip(c.toggle);
      EXPECT_EQ(c.toggle->IsOn, now);
      EXPECT_EQ(c.stored(), now);
      EXPECT_EQ(g.OnDisk(c.key), now ? 1 : 0);
      // What the player hears follows the two sound switches, each its own sources.
      EXPECT_EQ(click->Muted(), !GlobalGameData::SoundsEnabled());
      EXPECT_EQ(music->Muted(), !GlobalGameData::MusicEnabled());
      EXPECT_EQ(g.run->app->audio().MusicMuted(), !GlobalGameData::MusicEnabled());
      // The shell's sound key tells whether anything is heard.
      EXPECT_EQ(g.OnDisk(Nivra::SettingsPanel::MUSICOPEN),
                GlobalGameData::SoundsEnabled() || GlobalGameData::MusicEnabled() ? 1 : 0);
    }
  }
}

// A new install starts silent; sound switched on in the options is on after a restart, and
// the sources are unmuted from the first frame.
TEST(OptionsScreen, SoundSwitchedOnIsStillOnAfterARestart) {
  Game g;
  ASSERT_TRUE(g.Source(AudioType::CLICK_BTN)->Muted());
  g.OpenOptions();
  g.Flip(g.options()->soundsToggle.Get());
  ASSERT_TRUE(GlobalGameData::SoundsEnabled());
  const int clicksBefore = g.Source(AudioType::CLICK_BTN)->PlayCount() - g.Source(AudioType::CLICK_BTN)->MutedPlayCount();
  g.run->TapButton(g.options()->okBtn.Get());
  EXPECT_TRUE(g.Closed(g.options()));
  // The OK button's click is heard now.
  EXPECT_GT(g.Source(AudioType::CLICK_BTN)->PlayCount() - g.Source(AudioType::CLICK_BTN)->MutedPlayCount(), clicksBefore);

  g.Start();
  EXPECT_TRUE(GlobalGameData::SoundsEnabled());
  EXPECT_FALSE(GlobalGameData::MusicEnabled());
  for (AudioType t : {AudioType::CLICK_BTN, AudioType::GAME_RIGHT, AudioType::GET_COIN}) {
    ASSERT_NE(g.Source(t), nullptr) << korvix::AudioTypeName(t);
    EXPECT_FALSE(g.Source(t)->Muted()) << korvix::AudioTypeName(t);
  }
  EXPECT_TRUE(g.Source(AudioType::BGM)->Muted());
  g.OpenOptions();
  EXPECT_TRUE(g.options()->soundsToggle->IsOn);
  EXPECT_TRUE(g.options()->soundsToggle->OnBtn->gameObject()->ActiveInHierarchy());
  EXPECT_FALSE(g.options()->musicToggle->IsOn);
}

// The shell's sound button and the options' switches are one setting: whichever the player
// used last, the other shows it.
TEST(OptionsScreen, TheShellSoundButtonAndTheSwitchesNeverDisagree) {
  Game g;
  auto* shell = Nivra::UIManager::Inst();
  ASSERT_NE(shell, nullptr);
  auto* panel = shell->Get<Nivra::SettingsPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(g.OnDisk(Nivra::SettingsPanel::MUSICOPEN), 0) << "a silent game with the shell's key saying sound on";

  // On in the options: the shell's mark is on.
  g.OpenOptions();
  g.Flip(g.options()->musicToggle.Get());
  g.run->TapButton(g.options()->okBtn.Get());
  ASSERT_TRUE(g.Closed(g.options()));
  shell->Show<Nivra::SettingsPanel>();
  EXPECT_TRUE(panel->Open->ActiveSelf());
  EXPECT_TRUE(GlobalGameData::MusicEnabled()) << "showing the shell's panel kept the music on";
  EXPECT_FALSE(GlobalGameData::SoundsEnabled()) << "showing the shell's panel switched the effects on";

  // Off in the shell: the options show both off and nothing is heard.
  panel->MusicBut->Press();
  panel->CloseBut->Press();
  EXPECT_TRUE(g.Source(AudioType::CLICK_BTN)->Muted() && g.Source(AudioType::BGM)->Muted());
  g.run->Frames(2);
  g.OpenOptions();
  EXPECT_FALSE(g.options()->soundsToggle->IsOn || g.options()->musicToggle->IsOn);
  // And on again in the shell: both on.
  g.run->TapButton(g.options()->okBtn.Get());
  ASSERT_TRUE(g.Closed(g.options()));
  shell->Show<Nivra::SettingsPanel>();
  panel->MusicBut->Press();
  panel->CloseBut->Press();
  EXPECT_FALSE(g.Source(AudioType::CLICK_BTN)->Muted() || g.Source(AudioType::BGM)->Muted());
  g.OpenOptions();
  EXPECT_TRUE(g.options()->soundsToggle->IsOn && g.options()->musicToggle->IsOn);
}

// Every line of a popup's window shown (rows, buttons, notes) lies inside the window and on no
// other: the channel's lines change the layout, and a window size class is not needed to see it.
void ExpectLaidOutApart(const korvix::ui::BaseScreen* s, const char* page = "Window/Body") {
  const platform::Rect win = s->windowRt->ScreenRect();
  const platform::GameObject* body = s->gameObject()->Find(page);
  ASSERT_NE(body, nullptr);
  std::vector<std::pair<std::string, platform::Rect>> shown;
  for (const auto& part : body->Children()) {
    if (!part->ActiveInHierarchy()) continue;
    const platform::Rect r = part->GetComponent<platform::RectTransform>()->ScreenRect();
    EXPECT_TRUE(r.x >= win.x && r.xMax() <= win.xMax() && r.y >= win.y && r.yMax() <= win.yMax()) << part->Name();
    for (const auto& [name, o] : shown)
      EXPECT_FALSE(r.x < o.xMax() && o.x < r.xMax() && r.y < o.yMax() && o.y < r.yMax()) << part->Name() << " over " << name;
    shown.emplace_back(part->Name(), r);
  }
}

TEST(OptionsScreen, TheChannelDecidesMoreGamesAndTheContactNoteAndTheLinksOpenOurPages) {
  struct Case {
    const char* channel;
    bool moreGames, contact;
  };
  for (const Case c : {Case{"oppo", true, false}, Case{"vivo", false, true}, Case{"desktop", false, false}}) {
    SCOPED_TRACE(c.channel);
    Game g(c.channel);
    g.OpenOptions();
    OptionsScreen* o = g.options();
    EXPECT_EQ(o->GengDuoJingCai->gameObject()->ActiveInHierarchy(), c.moreGames);
    EXPECT_EQ(o->Email->ActiveInHierarchy(), c.contact);
    ExpectLaidOutApart(o);
    std::vector<platform::Button*> links = {o->policyPrivacyBtn.Get(), o->userAgreement.Get()};
    std::vector<std::string> pages = {"privacy.html", "user_agreement.html"};
    if (c.moreGames) {
      links.push_back(o->GengDuoJingCai.Get());
      pages.push_back("more_games.html");
    }
    auto& opened = static_cast<platform::HeadlessBackend&>(g.run->app->backend()).OpenedURLs();
    for (size_t i = 0; i < links.size(); ++i) {
      g.run->TapButton(links[i]);
      ASSERT_EQ(opened.size(), i + 1) << pages[i];
      const std::string& url = opened.back();
      ASSERT_EQ(url.rfind("file://", 0), 0u) << url;
      EXPECT_TRUE(url.ends_with("/pages/" + pages[i])) << url;
      // The address names a page that is there (it has only plain letters in a test's folder).
      EXPECT_TRUE(std::filesystem::is_regular_file(url.substr(7))) << url;
    }
    EXPECT_TRUE(o->IsShown()) << "a link leaves the options open";
  }
}

TEST(OptionsScreen, AFolderNameWithSpacesOrChineseIsWrittenAsAValidAddress) {
  EXPECT_EQ(platform::FileUrl("/data/寻物 1/pages/privacy.html"),
            "file:///data/%E5%AF%BB%E7%89%A9%201/pages/privacy.html");
  EXPECT_EQ(platform::FileUrl("/a/b#c?d.html"), "file:///a/b%23c%3Fd.html");
}

// The pause screen opens the same options: a switch flipped there is heard at once, and the
// level goes on where it was.
TEST(OptionsScreen, OpensFromThePauseScreenToo) {
  Game g;
  GameRun& r = *g.run;
  r.TapButton(r.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(r.Until([&] { return r.info.level->State() == korvix::HOGamePlayController::LevelState::Playing; }));
  r.Frames(10);
  // The first level's guide holds the touches until its look panel is closed.
  ASSERT_TRUE(r.PassFirstLevelLookPanel());
  r.TapButton(r.info.pauseBtn);
  ASSERT_TRUE(r.Until([&] { return r.StartScreenLive(); }));
  const int timer = GlobalGameData::Timer();
  g.OpenOptions();
  g.Flip(g.options()->musicToggle.Get());
  EXPECT_FALSE(g.Source(AudioType::BGM)->Muted());
  r.Frames(60);
  EXPECT_EQ(GlobalGameData::Timer(), timer) << "the level's clock ran behind the options";
  r.TapButton(g.options()->okBtn.Get());
  ASSERT_TRUE(g.Closed(g.options()));
  r.TapButton(r.info.startPause->startContinueBtn.Get());
  EXPECT_TRUE(r.Until([&] { return !korvix::ui::StartPauseScreen::IsShowing() &&
                                   r.info.level->State() == korvix::HOGamePlayController::LevelState::Playing; }));
}

// --- the accessibility page -------------------------------------------------------------------

using korvix::Access;
using korvix::AccessSettings;

// Every option of the page, as the player sets it and as the store keeps it.
TEST(OptionsAccessPage, EachOptionIsSavedAndInEffectAtOnceAndStillSoAfterARestart) {
  Game g;
  g.OpenOptions();
  OptionsScreen* o = g.options();
  ASSERT_FALSE(o->AccessPageShown());
  g.run->TapButton(o->accessBtn.Get());
  ASSERT_TRUE(o->AccessPageShown());
  EXPECT_FALSE(o->mainPage->ActiveSelf()) << "the first page stays under the second";
  // A fresh game: every option off, the first tap-target step chosen.
  EXPECT_EQ(Access::Current(), Access::Values{});
  for (const char* key : {AccessSettings::TAP_TARGETS, AccessSettings::HIGH_CONTRAST, AccessSettings::SYMBOLS,
                          AccessSettings::REDUCED_MOTION, AccessSettings::LARGE_TEXT})
    EXPECT_EQ(g.OnDisk(key), -1) << key << " written by opening the page";
  ASSERT_EQ(o->tapTargetBtns.size(), static_cast<size_t>(Access::kTapTargetSteps));
  auto chosenSteps = [&] {
    std::vector<int> lit;
    for (size_t i = 0; i < o->tapTargetBtns.size(); ++i)
      if (static_cast<platform::Image*>(o->tapTargetBtns[i]->targetGraphic.Get())->sprite == o->stepOnSprite)
        lit.push_back(static_cast<int>(i));
    return lit;
  };
  ASSERT_NE(o->stepOnSprite, nullptr);
  EXPECT_EQ(chosenSteps(), std::vector<int>{0}) << "the chosen step is lit";

  struct Case {
    const char* name;
    ToggleBtn* toggle;
    const char* key;
    bool (*inEffect)();
  };
  const Case cases[] = {
      {"contrast", o->contrastToggle.Get(), AccessSettings::HIGH_CONTRAST, &Access::HighContrast},
      {"symbols", o->symbolsToggle.Get(), AccessSettings::SYMBOLS, &Access::SymbolFeedback},
      {"motion", o->motionToggle.Get(), AccessSettings::REDUCED_MOTION, &Access::ReducedMotion},
      {"large text", o->largeTextToggle.Get(), AccessSettings::LARGE_TEXT, &Access::LargeText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.toggle, nullptr);
    EXPECT_FALSE(c.toggle->IsOn);
    g.Flip(c.toggle);
    EXPECT_TRUE(c.inEffect());
    EXPECT_EQ(g.OnDisk(c.key), 1);
  }
  EXPECT_FLOAT_EQ(platform::Text::SizeScale(), Access::kLargeTextScale) << "large text is in effect at once";
  g.run->TapButton(o->tapTargetBtns[2].Get());
  EXPECT_EQ(Access::TapTargetStep(), 2);
  EXPECT_EQ(g.OnDisk(AccessSettings::TAP_TARGETS), 2);
  EXPECT_EQ(chosenSteps(), std::vector<int>{2});
  // Off again is saved as off.
  g.Flip(o->motionToggle.Get());
  EXPECT_FALSE(Access::ReducedMotion());
  EXPECT_EQ(g.OnDisk(AccessSettings::REDUCED_MOTION), 0);

  // Back to the first page, and the next opening starts there too.
  g.run->TapButton(o->accessBackBtn.Get());
  EXPECT_FALSE(o->AccessPageShown());
  EXPECT_TRUE(o->mainPage->ActiveSelf());

  g.Start();
  const Access::Values kept{2, true, true, false, true};
  EXPECT_EQ(Access::Current(), kept);
  EXPECT_FLOAT_EQ(platform::Text::SizeScale(), Access::kLargeTextScale);
  g.OpenOptions();
  o = g.options();
  EXPECT_FALSE(o->AccessPageShown());
  EXPECT_TRUE(o->contrastToggle->IsOn && o->symbolsToggle->IsOn && o->largeTextToggle->IsOn);
  EXPECT_FALSE(o->motionToggle->IsOn);
  EXPECT_EQ(chosenSteps(), std::vector<int>{2});
}

// Popups grow in with a bounce past their size; with reduced motion they grow straight to it,
// in the same time.
TEST(OptionsAccessPage, ReducedMotionTakesTheBounceOutOfAPopup) {
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "normal motion");
    Game g;
    AccessSettings::SetReducedMotion(reduced);
    OptionsScreen* o = g.options();
    g.run->TapButton(g.run->info.startPause->optionsBtn.Get());
    float most = 0;
    int frames = 0;
    while (!(o->IsShown() && !o->IsTransitioning()) && frames < 120) {
      g.run->Frames(1);
      ++frames;
      most = std::max(most, o->windowRt->gameObject()->LocalScale().x);
    }
    ASSERT_TRUE(o->IsShown());
    if (reduced)
      EXPECT_LE(most, 1.001f);
    else
      EXPECT_GT(most, 1.01f);
  }
}

// A value on disk that the game cannot use reads as off (and the game starts).
TEST(OptionsAccessPage, UnusableStoredValuesReadAsOff) {
  Game g;
  g.run->prefs().SetInt(AccessSettings::TAP_TARGETS, 7);
  g.run->prefs().SetString(AccessSettings::LARGE_TEXT, "big");
  g.run->prefs().SetInt(AccessSettings::HIGH_CONTRAST, -1);
  g.run->prefs().SetInt(AccessSettings::SYMBOLS, 1);
  g.run->prefs().Save();
  g.Start();
  EXPECT_EQ(Access::TapTargetStep(), 0);
  EXPECT_FALSE(Access::LargeText() || Access::HighContrast());
  EXPECT_TRUE(Access::SymbolFeedback());
  EXPECT_FLOAT_EQ(platform::Text::SizeScale(), 1.f);
}

// Both pages lay out inside the window whichever lines the channel adds.
TEST(OptionsAccessPage, BothPagesFitTheWindowOnEveryChannel) {
  for (const char* channel : {"oppo", "vivo", "desktop"}) {
    SCOPED_TRACE(channel);
    Game g(channel);
    g.OpenOptions();
    ExpectLaidOutApart(g.options(), "Window/Body");
    g.run->TapButton(g.options()->accessBtn.Get());
    g.run->Frames(1);
    ExpectLaidOutApart(g.options(), "Window/Access");
  }
}

// --- the help page ----------------------------------------------------------------------------

TEST(HelpScreen, OpensFromTheStartScreenWithEveryPictureAndTextAndCloses) {
  Game g;
  HelpScreen* h = g.help();
  ASSERT_NE(h, nullptr);
  g.Open(g.run->info.startPause->helpBtn.Get(), h);
  ASSERT_FALSE(korvix::ui::BaseScreen::s_ActivePopups.empty());
  EXPECT_EQ(korvix::ui::BaseScreen::s_ActivePopups.back().Get(), h) << "the help page is the top-most popup";
  for (const auto& line : korvix::ui::HelpLines()) {
    SCOPED_TRACE(line.picture);
    const platform::GameObject* row = h->gameObject()->Find(std::string("Window/Body/Line_") + line.picture);
    ASSERT_NE(row, nullptr);
    const auto* pic = row->Find("Picture")->GetComponent<platform::Image>();
    EXPECT_NE(pic->sprite, nullptr) << "the picture is drawn";
    const auto* text = row->Find("Text")->GetComponent<platform::Text>();
    EXPECT_EQ(text->text, korvix::localization::LocalizationManager::GetLoca(line.textKey));
    EXPECT_EQ(text->text.find("key_not_found"), std::string::npos);
  }
  g.run->TapButton(h->okBtn.Get());
  EXPECT_TRUE(g.Closed(h));
  g.Open(g.run->info.startPause->helpBtn.Get(), h);
  g.run->app->input().PushKey(platform::Key::Back);
  EXPECT_TRUE(g.Closed(h));
}

}  // namespace
