// The publisher shell: the back key and the exit panel (and what leaving saves), the settings
// panel, the shell's adverts, the native advert and cross-promotion slots, the main panel.
#include <gtest/gtest.h>

#include "ShopTestEnv.h"
#include "app/CommandLine.h"

namespace {

using namespace korvix;
using Nivra::ExitPanel;
using Nivra::MainUIPanel;
using Nivra::SettingsPanel;
using Nivra::UIManager;

struct Shell {
  shop_test::Run run;
  shop_test::FakeBridge& bridge;
  UIManager* ui;
  explicit Shell(bool initStore = true) : run(initStore), bridge(run.InstallFakeBridge()), ui(Nivra::BuildShell(run.app->world())) {
    run.Frames(1);
  }
  void Back() {
    run.app->app->input().PushKey(platform::Key::Back);
    run.Frames(1);
  }
  ExitPanel* exit() { return ui->Get<ExitPanel>(); }
  SettingsPanel* settings() { return ui->Get<SettingsPanel>(); }
};

TEST(PublisherShell, BackKeyOpensTheExitConfirmationAndASecondPressClosesIt) {
  Shell s;
  ASSERT_NE(s.exit(), nullptr);
  EXPECT_FALSE(s.exit()->IsShown());
  GlobalGameData::SetCoinsCount(321);  // held in memory only so far
  s.Back();
  EXPECT_TRUE(s.exit()->IsShown());
  EXPECT_TRUE(s.ui->IsQuit());
  EXPECT_EQ(s.run.app->app->TimeScale(), 0);
  EXPECT_TRUE(s.bridge.Called("open exit_game"));
  EXPECT_EQ(s.run.OnDiskInt(GlobalGameData::SAVEDATA_COINS_COUNTER), 321);
  // A second release while the panel is open closes it (back to the game), and asks nothing.
  s.Back();
  EXPECT_FALSE(s.exit()->IsShown());
  EXPECT_FALSE(s.ui->IsQuit());
  EXPECT_EQ(s.run.app->app->TimeScale(), 1);
  EXPECT_FALSE(s.run.app->app->QuitRequested());
}

TEST(PublisherShell, BackKeyIsLeftAloneWhileAGuideOrAScreenIsUp) {
  struct Case {
    const char* name;
    bool guide, screen, bridgeDialog;
    bool panelOpens;
  };
  const Case cases[] = {
      {"guide panel on screen", true, false, false, false},
      {"a game screen is open", false, true, false, false},
      {"the publisher has its own exit dialog", false, false, true, false},
      {"nothing in the way", false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    UIManager::Hooks.anyGuidePanelShown = [&] { return c.guide; };
    UIManager::Hooks.anyGameScreenOpen = [&] { return c.screen; };
    s.bridge.exitDialog = c.bridgeDialog;
    s.Back();
    EXPECT_EQ(s.exit()->IsShown(), c.panelOpens);
    EXPECT_EQ(s.ui->IsQuit(), c.panelOpens);
    EXPECT_EQ(s.run.app->app->TimeScale(), c.panelOpens ? 0 : 1);
    EXPECT_EQ(s.bridge.Called("exit-dialog"), c.bridgeDialog);
  }
}

TEST(PublisherShell, ExitPanelButtons) {
  struct Case {
    const char* name;
    const char* button;
    const char* log;
    bool exits;
  };
  const Case cases[] = {
      {"continue", "ContinueBut", "继续游戏", false},
      {"close", "CloseBut", "关闭界面", false},
      {"quit", "CancelBut", "退出游戏", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s;
    s.Back();
    platform::Log::StartCapture();
    ExitPanel* p = s.exit();
    platform::Button* b = std::string(c.button) == "ContinueBut" ? p->ContinueBut.Get()
                          : std::string(c.button) == "CloseBut"  ? p->CloseBut.Get()
                                                                 : p->CancelBut.Get();
    b->Press();
    EXPECT_TRUE(platform::Log::CapturedContains(c.log));
    platform::Log::StopCapture();
    EXPECT_FALSE(p->IsShown());
    EXPECT_FALSE(s.ui->IsQuit());
    EXPECT_EQ(s.run.app->app->TimeScale(), 1);
    EXPECT_EQ(s.bridge.Called("exit"), c.exits);
    EXPECT_EQ(s.run.app->app->QuitRequested(), c.exits);
    // Once closed, the back key opens it again.
    if (!c.exits) {
      s.Back();
      EXPECT_TRUE(p->IsShown());
    }
  }
}

// Leaving through the exit panel keeps what the game holds: the game is asked to save (the
// level in play is written) and the counters held in memory reach the disk. No loss of focus
// is pretended: the window never lost it.
TEST(PublisherShell, LeavingThroughTheExitPanelSavesWithoutAFocusLoss) {
  Shell s;
  GlobalGameData::SetCoinsCount(50);
  GlobalGameData::SetLifeCount(3);
  GlobalGameData::SetBoosterHintCount(2);
  s.Back();
  // Earned after the panel opened (a reward credited meanwhile), still only in memory.
  GlobalGameData::SetCoinsCount(777);
  GlobalGameData::SetLifeCount(4);
  GlobalGameData::SetBoosterHintCount(9);
  std::vector<bool> focus;
  s.run.app->app->OnApplicationFocus.Add(&focus, [&](bool gained) { focus.push_back(gained); });
  int saveRequests = 0;
  s.run.app->app->OnSaveRequest.Add(&saveRequests, [&] {
    ++saveRequests;
    s.run.prefs().SetString("level_in_play", "saved by the save handler");
  });
  s.exit()->CancelBut->Press();
  EXPECT_TRUE(focus.empty());
  EXPECT_EQ(saveRequests, 1);
  EXPECT_EQ(s.run.OnDiskInt(GlobalGameData::SAVEDATA_COINS_COUNTER), 777);
  EXPECT_EQ(s.run.OnDiskInt(GlobalGameData::SAVEDATA_LIFE_COUNTER), 4);
  EXPECT_EQ(s.run.OnDiskInt(GlobalGameData::BOOSTER_HINT), 9);
  EXPECT_EQ(s.run.OnDiskString("level_in_play"), "saved by the save handler");
  EXPECT_TRUE(s.run.app->app->QuitRequested());
}

// The shell's one sound switch is the game's two switches (effects, music) seen as one: it
// sets them (saved, and heard through the sound manager), and MUSICOPEN always tells whether
// either is on, whichever way it was changed.
TEST(PublisherShell, SettingsSoundToggle) {
  Shell s;
  SettingsPanel* p = s.settings();
  ASSERT_NE(p, nullptr);
  // A fresh game is silent: the shell's key says so from the start instead of its default 1.
  EXPECT_EQ(s.run.OnDiskInt(SettingsPanel::MUSICOPEN), 0);
  s.ui->Show<SettingsPanel>();
  EXPECT_TRUE(p->IsShown());
  EXPECT_FALSE(p->Open->ActiveSelf());
  auto& audio = s.run.app->app->audio();
  p->MusicBut->Press();
  EXPECT_EQ(s.run.OnDiskInt(SettingsPanel::MUSICOPEN), 1);
  EXPECT_TRUE(p->Open->ActiveSelf());
  EXPECT_TRUE(GlobalGameData::SoundsEnabled() && GlobalGameData::MusicEnabled());
  EXPECT_EQ(s.run.OnDiskInt(GameSettings::SOUNDS_ON), 1);
  EXPECT_EQ(s.run.OnDiskInt(GameSettings::MUSIC_ON), 1);
  p->MusicBut->Press();
  EXPECT_EQ(s.run.OnDiskInt(SettingsPanel::MUSICOPEN), 0);
  EXPECT_FALSE(p->Open->ActiveSelf());
  EXPECT_FALSE(GlobalGameData::SoundsEnabled() || GlobalGameData::MusicEnabled());
  // The shell leaves the mixer's own mutes to the sound manager.
  EXPECT_FALSE(audio.SoundMuted() || audio.MusicMuted());

  // The game's switches changed elsewhere (the options screen): the key follows at once.
  struct Case {
    bool sounds, music;
    int musicOpen;
  };
  for (const Case c : {Case{true, false, 1}, Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 1}}) {
    GlobalGameData::SetSoundsEnabled(c.sounds);
    GlobalGameData::SetMusicEnabled(c.music);
    EXPECT_EQ(s.run.OnDiskInt(SettingsPanel::MUSICOPEN), c.musicOpen) << c.sounds << c.music;
  }

  // Showing the panel applies the stored state: off silences both; on (a junk value counts as
  // on) keeps a finer choice made in the options, and sounds both only from silence.
  p->CloseBut->Press();
  EXPECT_FALSE(p->IsShown());
  s.run.prefs().SetInt(SettingsPanel::MUSICOPEN, 0);
  s.ui->Show<SettingsPanel>();
  EXPECT_FALSE(GlobalGameData::SoundsEnabled() || GlobalGameData::MusicEnabled());
  GlobalGameData::SetSoundsEnabled(true);
  s.run.prefs().SetInt(SettingsPanel::MUSICOPEN, 7);
  s.ui->Show<SettingsPanel>();
  EXPECT_TRUE(GlobalGameData::SoundsEnabled());
  EXPECT_FALSE(GlobalGameData::MusicEnabled());
  EXPECT_TRUE(p->Open->ActiveSelf());
}

TEST(PublisherShell, SettingsPagesAndChannels) {
  struct Case {
    const char* channel;
    bool moreGames, mail;
  };
  const Case cases[] = {{"oppo", true, false}, {"vivo", false, true}, {"desktop", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    Shell s;
    s.bridge.channel = c.channel;
    s.ui->Show<SettingsPanel>();
    SettingsPanel* p = s.settings();
    EXPECT_EQ(p->GengDuoJingCai->gameObject()->ActiveSelf(), c.moreGames);
    EXPECT_EQ(p->Emial->ActiveSelf(), c.mail);
    p->YinSiZhengCe->Press();
    p->YongHuXieYi->Press();
    EXPECT_TRUE(s.bridge.Called("privacy") && s.bridge.Called("agreement"));
    // The native advert follows the panel.
    EXPECT_TRUE(s.bridge.Called("native load_msg"));
    p->CloseBut->Press();
    EXPECT_TRUE(s.bridge.Called("close load_msg"));
  }
}

TEST(PublisherShell, ShellAdverts) {
  Shell s(false);
  // Fire-and-forget adverts: the banner skips the level check, others need the publisher's leave.
  s.bridge.allowInLevel = false;
  Nivra::AdManager::Instance().OpenAd("banner");
  Nivra::AdManager::Instance().OpenAd("level_fail");
  EXPECT_TRUE(s.bridge.Called("open banner"));
  EXPECT_EQ(s.bridge.Count("allowed "), 1);
  EXPECT_FALSE(s.bridge.Called("open level_fail"));
  s.bridge.allowInLevel = true;
  Nivra::AdManager::Instance().OpenAd("level_fail");
  EXPECT_TRUE(s.bridge.Called("open level_fail"));

  // With a callback: not ready says so and reports false; the shell's own notice shows it.
  s.bridge.ready = false;
  std::vector<bool> got;
  Nivra::AdManager::Instance().OpenAd("fast_mfzs", [&](bool ok) { got.push_back(ok); });
  EXPECT_EQ(got, std::vector<bool>{false});
  EXPECT_FALSE(s.bridge.Called("open fast_mfzs with callback"));
  ASSERT_TRUE(s.ui->messageText);
  EXPECT_EQ(s.ui->messageText->GetText(), "广告准备中");
  EXPECT_TRUE(s.ui->messageText->gameObject()->ActiveInHierarchy());
  s.run.Seconds(2.5);
  EXPECT_FALSE(s.ui->messageText->gameObject()->ActiveInHierarchy());

  // A development host only logs and reports success.
  Nivra::AdManager::IsDebug = true;
  Nivra::AdManager::Instance().OpenAd("fast_mfzs", [&](bool ok) { got.push_back(ok); });
  EXPECT_EQ(got, (std::vector<bool>{false, true}));
}

TEST(PublisherShell, CrossPromotionOnlyOnTheStartScreen) {
  struct Case {
    const char* name;
    std::optional<std::string> startPause;
    bool screen;
    bool state;
    bool opens;
  };
  const Case cases[] = {
      {"start screen, nothing open", "开始", false, true, true},
      {"pause screen", "继续", false, true, false},
      {"a game screen is open", "开始", true, true, false},
      {"no start screen", std::nullopt, false, true, false},
      {"asked to close", "开始", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shell s(false);
    UIManager::Hooks.startPauseButton = [&] { return c.startPause; };
    UIManager::Hooks.anyGameScreenOpen = [&] { return c.screen; };
    s.bridge.calls.clear();
    s.ui->SetHuTui(c.state);
    EXPECT_EQ(s.bridge.Called("native-when-ready mini_video"), c.opens);
    EXPECT_EQ(s.bridge.Called("close mini_video"), !c.opens);
  }
}

TEST(PublisherShell, MainPanelStartsThePulseAfterTwentySeconds) {
  shop_test::Run run(false);
  run.InstallFakeBridge();
  UIManager* ui = Nivra::BuildShell(run.app->world(), {.showMainPanel = true});
  run.Frames(1);
  MainUIPanel* main = run.app->world().FindAll<MainUIPanel>(true).at(0);
  ASSERT_TRUE(main->UpdateBut);
  EXPECT_FALSE(main->UpdateBut->gameObject()->ActiveSelf());
  main->SetBut->Press();
  EXPECT_TRUE(ui->Get<SettingsPanel>()->IsShown());
  ui->Get<SettingsPanel>()->CloseBut->Press();
  main->StartGame->Press();
  EXPECT_FALSE(main->gameObject()->ActiveSelf());
  platform::GameObject* update = main->UpdateBut->gameObject();
  EXPECT_TRUE(update->ActiveSelf());
  run.Seconds(19.5);
  EXPECT_FLOAT_EQ(update->LocalScale().x, 1.0f);
  run.Seconds(1.0);
  EXPECT_GT(update->LocalScale().x, 1.0f);
  run.Seconds(2.0);  // yo-yo: back towards 1 and up again, never past 1.2
  EXPECT_LE(update->LocalScale().x, 1.2001f);
  EXPECT_GE(update->LocalScale().x, 1.0f);
}

TEST(CommandLineAds, ModesAndErrors) {
  EXPECT_EQ(seekwell::ParseCommandLine({}, "").options.ads, "normal");
  for (const char* mode : {"normal", "never-ready", "fail"}) {
    auto r = seekwell::ParseCommandLine({"--ads", mode}, "");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.ads, mode);
    EXPECT_TRUE(korvix::shell::ParseDesktopAdsMode(mode).has_value());
  }
  for (auto args : {std::vector<std::string>{"--ads"}, {"--ads", "always"}, {"--ads="}}) {
    auto r = seekwell::ParseCommandLine(args, "");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("--ads"), std::string::npos);
  }
}

}  // namespace
