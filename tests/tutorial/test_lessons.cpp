// The lessons in the real game (scene "main", headless, driven as a player would): each is
// given once per install and counts as given only once the player has finished it; the hint
// lesson's free booster is spent by its own tap and never given twice; a lesson holds the
// level timer, the bomb and the scene while it shows, survives the pause screen and a loss of
// focus, ends with its level, and is not given when it would point at nothing or when the
// configuration switches the lessons off.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "AccessTestSupport.h"
#include "app/Autoplay.h"
#include "app/MainSceneTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "rules/BoosterHintBtn.h"
#include "rules/TimerText.h"
#include "scene/ItemsContainer.h"
#include "tutorial/TutorWidgets.h"
#include "tutorial/TutorialGameUI.h"
#include "util/Access.h"

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::TutorialGameUI;
using korvix::ui::StartPauseScreen;
using mainscene_test::GameRun;
using Lesson = TutorialGameUI::Lesson;
using Step = TutorialGameUI::Step;

namespace {

struct LessonCase {
  const char* name;
  int level;
  Lesson lesson;
  const char* key;
  Step waitsFor;
};

const LessonCase kLessons[] = {
    {"hint", 2, Lesson::Hint, TutorialGameUI::SAVEDATA_TUTOR_HINT_SHOWED, Step::WaitsForHintTap},
    {"silhouette", 5, Lesson::Silhouette, TutorialGameUI::SAVEDATA_TUTOR_SILHOUETTE_SHOWED, Step::WaitsForContinue},
    {"bomb", 8, Lesson::Bomb, TutorialGameUI::SAVEDATA_TUTOR_BOMB_SHOWED, Step::WaitsForContinue},
};

bool InPlay(GameRun& g) {
  return g.FlowState() == GameRun::State::Playing && g.info.level->State() == HOGamePlayController::LevelState::Playing;
}

// Presses Play on the start screen at `level` and waits until the level is in play.
void PlayLevel(GameRun& g, int level) {
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); })) << "start screen";
  GlobalGameData::DebugSetNewLevel(level);
  g.TapButton(g.info.startPause->startContinueBtn.Get());
  ASSERT_TRUE(g.Until([&] { return InPlay(g); })) << "level in play";
}

TutorialGameUI& Lessons(GameRun& g) { return *g.info.tutorial.ui; }

bool WaitForTap(GameRun& g, Step step) {
  return g.Until([&] { return Lessons(g).CurrentStep() == step; }, 600);
}

void Back(GameRun& g) {
  g.app->input().PushKey(platform::Key::Back);
  g.app->Step();
}

// From the pause screen: Restart (the level is played again from its start).
void RestartFromPause(GameRun& g) {
  Back(g);
  ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }, 300));
  ASSERT_EQ(StartPauseScreen::CurrentType(), StartPauseScreen::ScreenType::Pause);
  g.TapButton(g.info.startPause->restartBtn.Get());
  ASSERT_TRUE(g.Until([&] { return g.info.level->State() != HOGamePlayController::LevelState::Playing &&
                                   g.info.level->State() != HOGamePlayController::LevelState::PauseScreen; },
                      300));
}

int Key(GameRun& g, const char* key) { return g.prefs().GetInt(key, -1); }

}  // namespace

// Each lesson: given on a fresh install, marked once the player has finished it, and not
// given again on the next start of a level that asks for it.
TEST(Lessons, EachIsGivenOnceAndMarkedWhenThePlayerHasFinishedIt) {
  for (const LessonCase& c : kLessons) {
    SCOPED_TRACE(c.name);
    GameRun g;
    PlayLevel(g, c.level);
    ASSERT_TRUE(WaitForTap(g, c.waitsFor));
    EXPECT_EQ(Lessons(g).Running(), c.lesson);
    EXPECT_EQ(Key(g, c.key), -1) << "not marked while it shows";
    g.TapButton(Lessons(g).AwaitedButton());
    ASSERT_TRUE(g.Until([&] { return Lessons(g).Running() == Lesson::None; }, 120));
    EXPECT_EQ(Key(g, c.key), 1);
    EXPECT_EQ(Key(g, TutorialGameUI::SAVEDATA_TUTOR_HINT_ACTIVATED), c.lesson == Lesson::Hint ? 1 : -1);
    EXPECT_TRUE(GlobalGameData::Pause.Holders().empty()) << GlobalGameData::Pause.Describe();
    EXPECT_TRUE(korvix::HOGameSceneManager::CanInput()) << korvix::HOGameSceneManager::canInput.Describe();

    RestartFromPause(g);
    ASSERT_TRUE(g.Until([&] { return InPlay(g); }, 900));
    g.Frames(60);
    EXPECT_EQ(Lessons(g).Running(), Lesson::None) << "given once per install";
  }
}

// The hint lesson's free booster is spent by the lesson's own tap on a hint: the count after
// the lesson is the count before it. A lesson broken off (restarted from the pause screen)
// is given again at the next start, without a second free booster.
TEST(Lessons, HintLessonSpendsItsFreeBoosterAndAnInterruptedOneComesBackWithoutASecond) {
  GameRun g;
  ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
  const int before = GlobalGameData::BoosterHintCount();
  PlayLevel(g, 2);
  ASSERT_TRUE(WaitForTap(g, Step::WaitsForHintTap));
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), before + 1) << "the lesson's booster";
  auto* hintObj = g.info.rig.hintBtn->gameObject();
  EXPECT_EQ(hintObj->Parent(), Lessons(g).liftedLayer.Get()) << "lifted above the spotlight";

  RestartFromPause(g);
  EXPECT_TRUE(g.Until([&] { return Lessons(g).Running() == Lesson::None; }, 2)) << "the lesson ends with its level";
  EXPECT_NE(hintObj->Parent(), Lessons(g).liftedLayer.Get()) << "the hint button is back in its place";
  EXPECT_FALSE(Lessons(g).focusControl->gameObject()->ActiveSelf());
  EXPECT_EQ(Key(g, TutorialGameUI::SAVEDATA_TUTOR_HINT_SHOWED), -1) << "broken off: not marked";

  ASSERT_TRUE(g.Until([&] { return InPlay(g); }, 900));
  ASSERT_TRUE(WaitForTap(g, Step::WaitsForHintTap)) << "given again";
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), before + 1) << "no second free booster";
  g.TapButton(Lessons(g).AwaitedButton());
  ASSERT_TRUE(g.Until([&] { return g.info.level->HintsShown() == 1; }, 120)) << "the tap gives its hint";
  EXPECT_EQ(GlobalGameData::BoosterHintCount(), before);
  ASSERT_TRUE(g.Until([&] { return Lessons(g).Running() == Lesson::None; }, 120));
  EXPECT_EQ(Key(g, TutorialGameUI::SAVEDATA_TUTOR_HINT_SHOWED), 1);
}

// While the bomb lesson shows: the level timer and the bomb stand still, the scene takes no
// tap; the pause screen over it and a loss of focus leave it waiting; after the continue
// button both run again.
TEST(Lessons, BombLessonHoldsTimerAndBombThroughPauseAndFocusLoss) {
  GameRun g;
  PlayLevel(g, 8);
  ASSERT_TRUE(WaitForTap(g, Step::WaitsForContinue));
  auto* cell = g.info.rig.panel->TutorActionGetBombCell();
  ASSERT_NE(cell, nullptr);
  auto* bomb = cell->GetComponent<korvix::ui::ItemPreviewImage>();
  ASSERT_NE(bomb, nullptr);
  const int timer = GlobalGameData::Timer();
  const float bombValue = bomb->BombValue();
  EXPECT_FALSE(korvix::HOGameSceneManager::CanInput());
  g.Frames(150);
  EXPECT_EQ(GlobalGameData::Timer(), timer);
  EXPECT_EQ(bomb->BombValue(), bombValue);

  Back(g);  // the pause screen over the lesson, and back
  ASSERT_TRUE(g.Until([&] { return StartPauseScreen::IsShowing() && g.info.startPause->ButtonsLive(); }, 300));
  Back(g);
  ASSERT_TRUE(g.Until([&] { return !StartPauseScreen::IsShowing() && InPlay(g); }, 300));
  g.app->OnApplicationFocus.Invoke(false);
  g.Frames(5);
  g.app->OnApplicationFocus.Invoke(true);
  g.Frames(60);
  EXPECT_EQ(Lessons(g).CurrentStep(), Step::WaitsForContinue) << "the lesson waits on";
  EXPECT_EQ(GlobalGameData::Timer(), timer);
  EXPECT_EQ(bomb->BombValue(), bombValue);
  EXPECT_FALSE(korvix::HOGameSceneManager::CanInput());
  EXPECT_EQ(Key(g, TutorialGameUI::SAVEDATA_TUTOR_BOMB_SHOWED), -1);

  g.TapButton(Lessons(g).AwaitedButton());
  ASSERT_TRUE(g.Until([&] { return Lessons(g).Running() == Lesson::None; }, 120));
  g.Frames(75);
  EXPECT_LT(GlobalGameData::Timer(), timer) << "the timer runs again";
  EXPECT_LT(bomb->BombValue(), bombValue) << "the bomb runs again (its bar drains)";
  EXPECT_TRUE(korvix::HOGameSceneManager::CanInput());
}

// A lesson that would point at nothing is not given, holds nothing and is not marked: the
// bomb lesson on a level without a bomb, the silhouette lesson without a panel.
TEST(Lessons, ALessonWithNothingToPointAtIsNotGiven) {
  GameRun g;
  PlayLevel(g, 7);  // a timed standart level without a lesson
  g.Frames(10);
  ASSERT_EQ(Lessons(g).Running(), Lesson::None);
  Lessons(g).StartTutorBomb();
  g.Frames(60);  // longer than the bomb cell is looked for
  EXPECT_EQ(Lessons(g).Running(), Lesson::None);
  EXPECT_EQ(Key(g, TutorialGameUI::SAVEDATA_TUTOR_BOMB_SHOWED), -1);
  EXPECT_TRUE(GlobalGameData::Pause.Holders().empty()) << GlobalGameData::Pause.Describe();
  EXPECT_TRUE(korvix::HOGameSceneManager::CanInput());

  auto panel = Lessons(g).itemsContainer;
  Lessons(g).itemsContainer.Reset();
  Lessons(g).StartTutorSilhouette();
  g.Frames(5);
  EXPECT_EQ(Lessons(g).Running(), Lesson::None);
  EXPECT_EQ(Key(g, TutorialGameUI::SAVEDATA_TUTOR_SILHOUETTE_SHOWED), -1);
  Lessons(g).itemsContainer = panel;
}

// With the lessons switched off in the configuration no lesson runs, not even the timer's
// pulse; with them on, a level that asks for the timer lesson pulses behind the timer.
TEST(Lessons, TutorEnabledFalseGivesNoLessonNotEvenTheTimerPulse) {
  struct Case {
    int level;
    bool enabled;
  } cases[] = {{3, true}, {3, false}, {2, false}, {5, false}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.enabled ? " on" : " off"));
    GameRun g;
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive(); }));
    ASSERT_TRUE(GlobalGameData::cfg);
    GlobalGameData::cfg->TutorEnabled = c.enabled ? 1 : 0;
    GlobalGameData::cfg->TutorEnabled_B = GlobalGameData::cfg->TutorEnabled_C = -1;
    PlayLevel(g, c.level);
    g.Frames(30);
    EXPECT_EQ(g.info.rig.timer->TutorPulseRunning(), c.enabled);
    EXPECT_EQ(Lessons(g).Running(), Lesson::None);
    EXPECT_TRUE(GlobalGameData::Pause.Holders().empty()) << GlobalGameData::Pause.Describe();
  }
}

// The bot from empty preferences meets each lesson and passes it with the taps a player
// makes (the hint button, the continue button); its report keeps its keys.
TEST(Lessons, AutoplayFromEmptyPreferencesPassesEveryLesson) {
  for (const LessonCase& c : kLessons) {
    SCOPED_TRACE(c.name);
    mainscene_test::ResetGame();
    platform::ServicesConfig cfg;
    cfg.dataDir = SEEKWELL_DATA_DIR;
    cfg.seed = 9;
    cfg.fixedSeed = true;
    platform::Services services(cfg, std::make_unique<platform::ManualClock>(mainscene_test::kNow));
    platform::App app(std::make_unique<platform::HeadlessBackend>(1.0 / 30.0, 1280, 720));
    std::vector<seekwell::AutoplayLevelReport> reports;
    bool done = false;
    seekwell::AutoplayOptions ao;
    ao.levels = 1;
    ao.seed = 9;
    ao.mainFlow = true;
    ao.plan = seekwell::AutoplayPlan::Win;
    ao.firstLevel = c.level;
    seekwell::StartAutoplay(app, ao, [&](const seekwell::AutoplayLevelReport& r) { reports.push_back(r); }, [&] { done = true; });
    app.Run(30000);
    EXPECT_TRUE(done);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, c.level);
    EXPECT_EQ(reports[0].result, "Success");
    EXPECT_EQ(services.prefs().GetInt(c.key, -1), 1) << "the bot finished the lesson";
    const auto j = nlohmann::ordered_json::parse(reports[0].Json());
    // The report's keys keep their names and order (readers of the lines rely on them); the
    // soak's figures (seconds, pans, pinches, plan) come after them.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> kept{"level", "scene", "mode", "result", "stars", "timeLeft", "mistakes",
                                        "hintsUsed", "coins"};
    ASSERT_GE(keys.size(), kept.size());
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + static_cast<long>(kept.size())), kept);
    app.world().DestroyAll();
    mainscene_test::ResetGame();
  }
}

// The lesson arrow bobs after it has popped in; with reduced motion it rests at its start,
// and switching the option while it bobs stills it at once.
TEST(LessonArrow, BobsUnlessMotionIsReduced) {
  testing_support::TestApp t{1.0 / 60.0, 1024, 768};
  testing_support::ScopedAccess access;
  auto* canvas = platform::CreateCanvas(t.world(), "ui", {1024, 768});
  auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "Arrow");
  auto* img = platform::CreateUIObject(t.world(), o, "Image");
  auto* arrow = o->AddComponent<korvix::TutorArrow>();
  arrow->imgRt = platform::MakeHandle(img->GetComponent<platform::RectTransform>());
  auto imageY = [&] { return arrow->imgRt->anchoredPosition().y; };
  arrow->ShowArrow({0, 0}, {0, 0}, {1, 1}, 0, nullptr);
  t.Seconds(korvix::TutorArrow::kShowSeconds + korvix::TutorArrow::kBobSeconds * 0.75f);
  ASSERT_TRUE(arrow->Bobbing());
  EXPECT_GT(imageY(), korvix::TutorArrow::kBobFrom + 10) << "the arrow bobs";
  korvix::Access::Values v;
  v.reducedMotion = true;
  korvix::Access::Apply(v);
  t.Frames(1);
  EXPECT_FLOAT_EQ(imageY(), korvix::TutorArrow::kBobFrom) << "stilled at once";
  arrow->ShowArrow({0, 0}, {0, 0}, {1, 1}, 0, nullptr);
  for (int i = 0; i < 60; ++i) {
    t.Frames(1);
    ASSERT_FLOAT_EQ(imageY(), korvix::TutorArrow::kBobFrom) << "frame " << i;
  }
}
