// An interrupted level resumes exactly, in the whole game (scene "main" on the shipped data):
// a process killed in the middle of a timed level comes back with its finds, slots, stars and
// time; a bomb level with its bomb's remaining seconds; a level whose time had run out (or whose
// bomb went off) at its rescue offer, and once given up it costs its life once and is not
// resumed again; a level
// killed between its last find and the win's credit is won once on the next start. A saved
// state that does not fit the scene or the level starts the level afresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "MainSceneTestSupport.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"
#include "screens/RescueScreens.h"
#include "screens/UIManager.h"
#include "rules/ComboScoreManager.h"

namespace {

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::HOGameSceneManager;
using LevelState = HOGamePlayController::LevelState;
using mainscene_test::GameRun;

// A save folder whose player is on `level` (with `lives` lives when given), nothing in progress.
struct SaveAt {
  testing_support::TempDir dir;
  std::string path{dir.path()};
  explicit SaveAt(int level, int lives = 0) {
    platform::Prefs p(path);
    p.SetInt(GlobalGameData::GAME_STATE, static_cast<int32_t>(GlobalGameData::GameStates::Other));
    p.SetInt(GlobalGameData::LEVEL, level);
    if (lives > 0) p.SetInt(GlobalGameData::SAVEDATA_LIFE_COUNTER, lives);
    p.Save();
  }
};

// What a player sees of a level in play: the panel's slots still wanted, in order, how many
// were found, stars, time left, the bomb and its seconds.
struct Seen {
  std::string slots;
  int stars = 0, timer = 0, found = 0, levelTime = 0;
  std::string bomb;
  double bombSeconds = 0;
  bool operator==(const Seen&) const = default;
};

Seen Look(GameRun& g) {
  Seen s;
  auto* mgr = g.info.level->HogManager();
  if (!mgr) return s;
  std::map<int, std::string> bySlot;
  for (auto& h : mgr->ActiveItemsAtStart())
    if (auto* it = h.Get(); it && !it->IsFounded) bySlot[it->SearchIndx] = it->itemName;
  for (auto& [slot, name] : bySlot) s.slots += std::to_string(slot) + ":" + name + " ";
  s.stars = GlobalGameData::StarsScore();
  s.timer = GlobalGameData::Timer();
  s.levelTime = GlobalGameData::LevelTime();
  s.found = mgr->FoundCount();
  if (auto* b = mgr->BombItem()) s.bomb = b->itemName;
  s.bombSeconds = mgr->closeWordSec;
  return s;
}

std::string Text(const Seen& s) {
  return "[" + s.slots + "] stars " + std::to_string(s.stars) + " timer " + std::to_string(s.timer) + " of " + std::to_string(s.levelTime) + " found " +
         std::to_string(s.found) + " bomb " + s.bomb + " " + std::to_string(s.bombSeconds);
}

void Write(const std::string& file, const Seen& s) {
  std::ofstream out(file);
  out << s.slots << "\n" << s.stars << " " << s.timer << " " << s.levelTime << " " << s.found << " " << (s.bomb.empty() ? "-" : s.bomb) << " "
      << s.bombSeconds << "\n";
}

Seen Read(const std::string& file) {
  Seen s;
  std::ifstream in(file);
  std::getline(in, s.slots);
  in >> s.stars >> s.timer >> s.levelTime >> s.found >> s.bomb >> s.bombSeconds;
  if (s.bomb == "-") s.bomb.clear();
  return s;
}

// The save as it lies on disk: the database and its journal (a killed game leaves its last
// commits in the journal).
void CopySave(const std::string& from, const std::string& to) {
  for (const auto& f : std::filesystem::directory_iterator(from))
    if (f.path().filename().string().rfind("prefs.db", 0) == 0)
      std::filesystem::copy(f.path(), std::filesystem::path(to) / f.path().filename());
}

bool Play(GameRun& g) {
  if (!g.Until([&] { return g.StartScreenLive(); })) return false;
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  return g.Until([&] { return g.info.level->State() == LevelState::Playing; });
}

// Taps wanted items until `n` of the level's are found, panning to look for them as a player
// does, then lets the flights land.
bool Find(GameRun& g, int n) {
  auto* mgr = g.info.level->HogManager();
  for (int tries = 0; mgr->FoundCount() < n && tries < 200; ++tries) {
    if (auto p = g.ItemPoint()) {
      g.Tap(*p);
      g.Frames(2);
      continue;
    }
    const platform::Vec2 c = g.info.camera->PixelRect().Center();
    g.Drag({c.x, c.y - 100}, {c.x, c.y + 100});
  }
  g.Frames(30);
  return mgr->FoundCount() >= n;
}

korvix::ui::AddTimeScreen* AddTime() {
  return dynamic_cast<korvix::ui::AddTimeScreen*>(korvix::ui::UIManager::instance()->addTimeScreenUI.Get());
}
korvix::ui::BombScreen* Bomb() {
  return dynamic_cast<korvix::ui::BombScreen*>(korvix::ui::UIManager::instance()->bombScreenUI.Get());
}
bool Settled(korvix::ui::BaseScreen* s) { return s && s->IsShown() && !s->IsTransitioning(); }

// Runs `child` in a forked copy of the test, which writes what it saw into `file` and is then
// killed with SIGKILL (no quit, no destructor, nothing saved on the way out).
void KilledAfter(const std::string& save, const std::string& file, const std::function<bool(GameRun&)>& child) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    {
      GameRun g(save);
      if (!child(g)) _exit(3);
      Write(file, Look(g));
      raise(SIGKILL);
    }
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped early with exit code " << WEXITSTATUS(status);
}

}  // namespace

// Level 6 (170 s, no lesson): three finds, the timer down to 40 s, then SIGKILL. The next start
// resumes with those three found (gone from the picture, hidden in the panel), the same slots,
// the stars and 40 s left; the level then plays on to its win.
TEST(ResumeGame, KilledAfterThreeFindsWithFortySecondsLeftResumesThere) {
  SaveAt save(6);
  const std::string file = save.path + "/seen.txt";
  KilledAfter(save.path, file, [](GameRun& g) {
    if (!Play(g) || !Find(g, 3)) return false;
    return g.Until([] { return GlobalGameData::Timer() == 40; }, 30 * 200) && g.info.level->State() == LevelState::Playing;
  });
  const Seen before = Read(file);
  ASSERT_EQ(before.found, 3) << Text(before);
  ASSERT_EQ(before.timer, 40);
  ASSERT_GT(before.stars, 0);

  GameRun g(save.path);
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  // The start screen's button says that the level goes on.
  ASSERT_NE(g.info.startPause->startContinueBtnTexts(), nullptr);
  EXPECT_EQ(g.info.startPause->startContinueBtnTexts()->GetText(),
            korvix::localization::FormatLoca(
                korvix::localization::LocalizationManager::GetLoca("key_startscreen_resume_btn"), {"6"}));
  ASSERT_TRUE(Play(g));
  EXPECT_TRUE(g.info.level->Resumed());
  const Seen after = Look(g);
  EXPECT_EQ(after, before) << Text(after) << " vs " << Text(before);
  for (auto& h : g.info.level->HogManager()->ActiveItemsAtStart())
    if (auto* it = h.Get(); it && it->IsFounded) EXPECT_FALSE(it->gameObject()->ActiveInHierarchy()) << it->itemName;
  // The clock goes on from 40.
  g.Frames(45);
  EXPECT_EQ(GlobalGameData::Timer(), 39);
  ASSERT_TRUE(g.WinLevel());
}

// Level 9 (a bomb level): a focus loss (a phone call) and then SIGKILL: the bomb comes back on
// the same item with the seconds it had left, and goes on counting from there.
TEST(ResumeGame, ABombLevelResumesWithItsBombsRemainingSeconds) {
  SaveAt save(9);
  const std::string file = save.path + "/seen.txt";
  KilledAfter(save.path, file, [](GameRun& g) {
    if (!Play(g) || !Find(g, 1)) return false;
    auto* mgr = g.info.level->HogManager();
    if (!mgr->BombItem()) return false;
    // Some of the countdown gone, not all of it.
    if (!g.Until([&] { return mgr->closeWordSec < mgr->mClosingWordsTimerSec - 7.3; }, 30 * 20)) return false;
    g.app->OnApplicationFocus.Invoke(false);
    return true;
  });
  const Seen before = Read(file);
  ASSERT_FALSE(before.bomb.empty()) << Text(before);
  ASSERT_GT(before.bombSeconds, 1.0);

  GameRun g(save.path);
  ASSERT_TRUE(Play(g));
  EXPECT_TRUE(g.info.level->Resumed());
  const Seen after = Look(g);
  EXPECT_EQ(after.bomb, before.bomb);
  EXPECT_NEAR(after.bombSeconds, before.bombSeconds, 0.06) << "at most one tick of the countdown since play resumed";
  EXPECT_EQ(after.slots, before.slots);
  EXPECT_EQ(after.timer, before.timer);
  g.Frames(31);
  EXPECT_NEAR(g.info.level->HogManager()->closeWordSec, before.bombSeconds - 1.0, 0.1);
}

// A generated level (past the authored ones) draws its time anew whenever it is generated: the
// one in progress comes back with the time it was played with, whatever the next run draws.
TEST(ResumeGame, AGeneratedLevelKeepsTheTimeItWasPlayedWith) {
  // Runs with other seeds draw other times for the same level.
  std::map<int, int> timeBySeed;
  for (uint64_t seed : {11, 12, 13, 14}) {
    SaveAt save(311);
    GameRun g(save.path, 0, 0, "", -1, seed);
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
    timeBySeed[GlobalGameData::LevelTime()] = static_cast<int>(seed);
  }
  ASSERT_GE(timeBySeed.size(), 2u) << "the level's time is drawn";

  SaveAt save(311);
  const std::string file = save.path + "/seen.txt";
  KilledAfter(save.path, file, [&](GameRun& g) {
    if (!Play(g)) return false;
    const int levelTime = GlobalGameData::LevelTime();
    return g.Until([&] { return GlobalGameData::Timer() == levelTime - 3; }, 30 * 10);
  });
  const Seen before = Read(file);
  for (const auto& [time, seed] : timeBySeed) {
    SCOPED_TRACE(seed);
    testing_support::TempDir dir;
    CopySave(save.path, dir.path());
    GameRun g(dir.path(), 0, 0, "", -1, static_cast<uint64_t>(seed));
    ASSERT_TRUE(Play(g));
    EXPECT_TRUE(g.info.level->Resumed());
    EXPECT_EQ(Look(g), before) << Text(Look(g)) << " vs " << Text(before);
  }
}

// The combo and the view come back too: two quick finds after a pinch and a pan, then SIGKILL
// at once; the next start shows the same view and the combo running at x3 with its window.
TEST(ResumeGame, TheComboAndTheViewComeBackAsTheyWere) {
  SaveAt save(7);
  const std::string file = save.path + "/view.txt";
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    {
      GameRun g(save.path);
      if (!Play(g)) _exit(3);
      // Two fingers apart: the view zooms in; one finger: it pans.
      const platform::Vec2 c = g.info.camera->PixelRect().Center();
      g.app->input().PushDown(5, {c.x - 40, c.y});
      g.app->input().PushDown(6, {c.x + 40, c.y});
      g.Frames(1);
      for (int i = 1; i <= 10; ++i) {
        g.app->input().PushMove(5, {c.x - 40 - 12.f * i, c.y});
        g.app->input().PushMove(6, {c.x + 40 + 12.f * i, c.y});
        g.Frames(1);
      }
      g.app->input().PushUp(5, {c.x - 160, c.y});
      g.app->input().PushUp(6, {c.x + 160, c.y});
      g.Frames(10);
      g.Drag({c.x + 150, c.y}, {c.x - 150, c.y});
      g.Frames(10);
      auto* mgr = g.info.level->HogManager();
      for (int i = 0; i < 60 && mgr->FoundCount() < 2; ++i) {
        if (auto p = g.ItemPoint()) g.Tap(*p);
        else g.Drag({c.x, c.y - 100}, {c.x, c.y + 100});
      }
      if (mgr->FoundCount() < 2) _exit(5);
      auto* cam = korvix::HOGameCam::Instance.Get();
      std::ofstream(file) << g.info.rig.comboManager->Multiplier() << " " << g.info.rig.comboManager->WindowLeft() << " "
                          << cam->gameObject()->LocalPosition().x << " " << cam->gameObject()->LocalPosition().y << " "
                          << cam->CurZoom() << "\n";
      raise(SIGKILL);
    }
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped early with exit code " << WEXITSTATUS(status);
  int multiplier = 0;
  float window = 0, x = 0, y = 0, zoom = 0;
  std::ifstream(file) >> multiplier >> window >> x >> y >> zoom;
  ASSERT_GE(multiplier, 2);
  ASSERT_GT(zoom, 1.05f) << "the pinch zoomed in";

  GameRun g(save.path);
  ASSERT_TRUE(Play(g));
  ASSERT_TRUE(g.info.level->Resumed());
  EXPECT_EQ(g.info.rig.comboManager->Multiplier(), multiplier);
  EXPECT_NEAR(g.info.rig.comboManager->WindowLeft(), window, 0.2f);
  auto* cam = korvix::HOGameCam::Instance.Get();
  ASSERT_NE(cam, nullptr);
  EXPECT_NEAR(cam->CurZoom(), zoom, 0.01f);
  EXPECT_NEAR(cam->gameObject()->LocalPosition().x, x, 1.f);
  EXPECT_NEAR(cam->gameObject()->LocalPosition().y, y, 1.f);
}

// A level interrupted during its lesson resumes the level, and the lesson, not yet tapped
// through, starts again over it (level 8: the bomb lesson, which holds the level meanwhile).
TEST(ResumeGame, ALevelLeftDuringItsLessonResumesWithTheLessonAgain) {
  SaveAt save(8);
  const std::string file = save.path + "/seen.txt";
  KilledAfter(save.path, file, [](GameRun& g) {
    if (!Play(g)) return false;
    auto* ui = g.info.tutorial.ui;
    return ui && g.Until([&] { return ui->Running() != korvix::TutorialGameUI::Lesson::None; }, 30 * 5);
  });
  const Seen before = Read(file);
  ASSERT_FALSE(before.bomb.empty());

  GameRun g(save.path);
  ASSERT_TRUE(Play(g));
  EXPECT_TRUE(g.info.level->Resumed());
  EXPECT_EQ(Look(g).slots, before.slots);
  auto* ui = g.info.tutorial.ui;
  ASSERT_TRUE(g.Until([&] { return ui->Running() == korvix::TutorialGameUI::Lesson::Bomb; }, 30 * 5)) << "the lesson again";
  ASSERT_TRUE(g.PassLesson());
  ASSERT_TRUE(g.WinLevel()) << "and the level plays on";
}

// Quitting cannot cheat time: a level whose time ran out, or whose bomb went off, comes back at
// its rescue offer with its finds; given up there, the life-lose screen takes one life, and
// the next start (after a kill on the life-lose screen) does not bring the level back to cost
// another.
TEST(ResumeGame, ALevelThatRanOutResumesAtItsRescueOfferAndCostsOneLifeOnce) {
  struct Case {
    const char* name;
    int level, finds;  // finds made before it runs out (the bomb's own item is not looked for)
    std::function<void(GameRun&)> runOut;
    std::function<korvix::ui::OfferScreen*()> offer;
  };
  const std::vector<Case> cases = {
      {"time", 6, 2, [](GameRun&) { GlobalGameData::SetTimer(2); }, [] { return static_cast<korvix::ui::OfferScreen*>(AddTime()); }},
      {"bomb", 9, 0, [](GameRun& g) { g.info.level->HogManager()->closeWordSec = 0.3; },
       [] { return static_cast<korvix::ui::OfferScreen*>(Bomb()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SaveAt save(c.level, 3);
    const std::string file = save.path + "/seen.txt";
    KilledAfter(save.path, file, [&](GameRun& g) {
      if (!Play(g) || !Find(g, c.finds)) return false;
      c.runOut(g);
      return g.Until([&] { return Settled(c.offer()); }, 30 * 10);
    });
    const Seen before = Read(file);
    ASSERT_EQ(before.found, c.finds);

    // Resumed at the offer, given up, killed on the life-lose screen once the life is gone.
    KilledAfter(save.path, file, [&](GameRun& g) {
      if (!g.Until([&] { return g.StartScreenLive(); })) return false;
      g.TapButton(g.info.startPause->startContinueBtn.Get());
      if (!g.Until([&] { return Settled(c.offer()); }) || !g.info.level->Resumed()) return false;
      const Seen now = Look(g);
      if (now.found != before.found || now.slots != before.slots || now.timer != before.timer) return false;
      g.TapButton(c.offer()->closeBtn.Get());
      auto* lose = dynamic_cast<korvix::ui::LifeLoseScreen*>(korvix::ui::UIManager::instance()->lifeLoseScreenUI.Get());
      return g.Until([&] { return GlobalGameData::LifeCount() == 2 && Settled(lose); }, 300);
    });

    GameRun g(save.path);
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
    EXPECT_EQ(GlobalGameData::LifeCount(), 2) << "one life for the level given up";
    g.TapButton(g.info.startPause->startContinueBtn.Get());
    ASSERT_TRUE(g.Until([&] { return g.info.level->State() == LevelState::Playing; }));
    EXPECT_FALSE(g.info.level->Resumed());
    EXPECT_EQ(GlobalGameData::Timer(), GlobalGameData::LevelTime());
    EXPECT_EQ(Look(g).found, 0);
  }
}

// Killed between the last find and the win's credit (the panel's finish animation): the next
// start wins the level at once and credits it once; the next level follows.
TEST(ResumeGame, KilledBeforeTheWinWasCreditedIsWonOnceOnTheNextStart) {
  SaveAt save(6);
  const std::string file = save.path + "/seen.txt";
  int coins = 0;
  KilledAfter(save.path, file, [&](GameRun& g) {
    if (!Play(g)) return false;
    auto* mgr = g.info.level->HogManager();
    while (mgr->ActiveItemsCnt() > 1)
      if (!Find(g, mgr->FoundCount() + 1)) return false;
    if (!g.Until([&] { return g.ItemPoint().has_value(); }, 30)) return false;
    g.Tap(*g.ItemPoint());
    return g.info.level->State() == LevelState::LastItemFound;
  });
  const Seen before = Read(file);
  {
    platform::Prefs p(save.path);
    coins = p.GetInt(GlobalGameData::SAVEDATA_COINS_COUNTER, 0);
    EXPECT_EQ(p.GetInt(GlobalGameData::LEVEL, 0), 6);
  }
  GameRun g(save.path);
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([] { return korvix::ui::FinishScreen::IsActive(); })) << "won at once";
  const int reward = GlobalGameData::curRewardData.CoinsForStars + GlobalGameData::curRewardData.CoinsForTimer;
  EXPECT_GT(reward, 0);
  EXPECT_EQ(GlobalGameData::StarsScore(), before.stars);
  EXPECT_EQ(GlobalGameData::CoinsCount(), coins + reward);
  platform::Prefs p(save.path);
  EXPECT_EQ(p.GetInt(GlobalGameData::LEVEL, 0), 7);
  EXPECT_EQ(p.GetInt(GlobalGameData::GAME_STATE, 0), static_cast<int32_t>(GlobalGameData::GameStates::Other));
}

// A saved level state that does not fit the scene or the level starts the level afresh with one
// log line: full time, no stars, nothing found. The good save is made once by a real level
// (two finds, then the window closed); each case changes one piece of it.
TEST(ResumeGame, ATamperedSaveStartsTheLevelAfresh) {
  SaveAt good(6);
  {
    GameRun g(good.path);
    ASSERT_TRUE(Play(g));
    ASSERT_TRUE(Find(g, 2));
    g.Frames(60);
    g.app->OnApplicationQuit.Invoke();
  }
  using Names = HOGameSceneManager;
  struct Case {
    const char* name;
    std::function<void(platform::Prefs&)> tamper;
    const char* logged;  // a part of the one line that says why
  };
  const std::vector<Case> cases = {
      {"wanted items of another scene", [](platform::Prefs& p) { p.SetString(Names::KEY_ACTIVE_ITEM_NAMES, "kettle,teapot"); },
       "does not match"},
      {"a start list of other items",
       [](platform::Prefs& p) { p.SetString(Names::KEY_ITEM_NAMES_ON_START, "kettle,teapot,fork"); }, "does not match"},
      {"more time than the level gives", [](platform::Prefs& p) { p.SetInt(GlobalGameData::TIMER, 5000); },
       "does not fit level"},
      {"more stars than two finds make", [](platform::Prefs& p) { p.SetInt(GlobalGameData::STARS, 999); },
       "cannot follow"},
      {"a scene that is not there", [](platform::Prefs& p) { p.SetString(GlobalGameData::CURGAME_SCENENAME, "nosuchscene"); },
       "cannot be loaded"},
      {"another mode", [](platform::Prefs& p) { p.SetString(GlobalGameData::CURGAME_MODE, "silhouette"); },
       "does not match"},
      {"another layout", [](platform::Prefs& p) { p.SetInt(GlobalGameData::CURGAME_LAYOUT, 1); }, "does not match"},
      {"a combo two finds cannot build",
       [](platform::Prefs& p) { p.SetInt(korvix::ComboScoreManager::KEY_MULTIPLIER, 50); }, "saved combo"},
      {"a combo window longer than any", [](platform::Prefs& p) { p.SetFloat(korvix::ComboScoreManager::KEY_WINDOW, 60.f); },
       "saved combo"},
      {"a view closer than the camera goes", [](platform::Prefs& p) { p.SetFloat(Names::KEY_CAM_ZOOM, 7.f); }, "saved view"},
      {"a view that is no number", [](platform::Prefs& p) { p.SetString(Names::KEY_CAM_X, "left"); }, "saved view"},
      {"an older version of the game", [](platform::Prefs& p) { p.SetString(GlobalGameData::APP_VER, "0.1"); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    CopySave(good.path, dir.path());
    {
      platform::Prefs p(dir.path());
      ASSERT_EQ(p.GetInt(GlobalGameData::GAME_STATE, 1), static_cast<int32_t>(GlobalGameData::GameStates::InGame));
      c.tamper(p);
      p.Save();
    }
    platform::Log::StartCapture();
    GameRun g(dir.path());
    const bool played = Play(g);
    const auto lines = platform::Log::StopCapture();
    ASSERT_TRUE(played);
    EXPECT_FALSE(g.info.level->Resumed());
    const Seen s = Look(g);
    EXPECT_EQ(s.found, 0) << Text(s);
    EXPECT_EQ(s.stars, 0);
    EXPECT_EQ(s.timer, GlobalGameData::LevelTime());
    EXPECT_EQ(GlobalGameData::Level(), 6);
    if (c.logged) {
      int told = 0;
      for (const auto& l : lines)
        if (l.find("afresh") != std::string::npos) {
          ++told;
          EXPECT_NE(l.find(c.logged), std::string::npos) << l;
        }
      EXPECT_EQ(told, 1);
    }
  }
}
