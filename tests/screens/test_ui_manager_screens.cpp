// The screen manager's operations for the screens of the game flow: what each does with the
// coins and lives panels, the scene camera and canvas, the hint button and the curtain, and
// that a screen missing from the layout never leaves a caller waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ScreensTestSupport.h"
#include "screens/BackCurtainAnimation.h"
#include "screens/ScreenInterfaces.h"
#include "screens/UIManager.h"

using namespace korvix::ui;
using screens_test::ScreenWorld;

namespace {

// One fake that can stand in for every screen: it records and keeps the callbacks.
class FakeScreen : public platform::ComponentT<FakeScreen, BaseScreen>,
                   public IStartPauseScreen,
                   public IFinishScreen,
                   public IBombScreen,
                   public IAddTimeScreen,
                   public ILifeLoseScreen,
                   public IGamePrestartScreen {
 public:
  void setScreenType() override {}
  // Drops the button callback and keeps the other two, so a test can fire "opened" and "hide
  // began" by hand and check the state between them.
  void Show(IStartPauseScreen::ScreenType t, std::function<void()> shown, std::function<void(IStartPauseScreen::BtnTypes)>,
            std::function<void()> hideStart) override {
    // The enum value is recorded as a number: Pause gives "start/pause 1", the text the first test
    // expects.
    calls.push_back("start/pause " + std::to_string(static_cast<int>(t)));
    onShowDone = std::move(shown);
    onHideStart = std::move(hideStart);
  }
  void HideWithRestartBtn() override { calls.push_back("restart"); }
  void Show(std::function<void()> shown, std::function<void(IFinishScreen::BtnTypes)>, std::function<void()> hideStart) override {
    calls.push_back("finish");
    onShowDone = std::move(shown);
    onHideStart = std::move(hideStart);
  }
  void Show(std::function<void(IBombScreen::BtnTypes)>) override { calls.push_back("bomb"); }
  void Show(std::function<void(IAddTimeScreen::BtnTypes)>) override { calls.push_back("add time"); }
  // Shares the onShowDone slot with the other Show overloads, so a second Show replaces the
  // callback kept from the first.
  void Show(std::function<void()> shown, std::function<void(LifeLoseScreenBtnTypes)>) override {
    calls.push_back("life lose");
    onShowDone = std::move(shown);
  }
  // Completes inside the call, with no animation, so a test can check the result of a manager's
  // hide without running frames.
  void Hide(std::function<void()> complete) override {
    calls.push_back("hide");
    if (complete) complete();
  }
  void SetProgressValue(float v) override { progress = v; }
  std::vector<std::string> calls;
  std::function<void()> onShowDone, onHideStart;
  // Starts at -1, a value no test sends, so a progress call that never arrived cannot pass for one
  // that did.
  float progress = -1;
};

struct ManagerWorld : ScreenWorld {
  FakeScreen* fake = nullptr;
  platform::Camera* camera = nullptr;
  // One fake fills five screen slots. The prestart overlay is not among them: its test registers
  // the fake itself through SetGamePrestartScreen.
  ManagerWorld() {
    fake = korvix::ui::kit::Fill(frame.screens, "Fake")->AddComponent<FakeScreen>();
    UIManager* m = frame.manager;
    auto h = platform::MakeHandle<BaseScreen>(fake);
    // This slot holds a plain Component handle while the other four hold BaseScreen handles, hence
    // the two conversions of the same pointer.
    m->startpauseScreenUI = platform::MakeHandle<platform::Component>(fake);
    m->finishScreenUI = m->bombScreenUI = m->addTimeScreenUI = m->lifeLoseScreenUI = h;
    camera = app().world().CreateObject("GameCamera")->AddComponent<platform::Camera>();
    m->gameCamera = platform::MakeHandle(camera);
    m->hintBtnRT = platform::MakeHandle(
        korvix::ui::kit::Node(frame.canvas->gameObject(), "Hint", {0, 0}, {0, 0}, {100, 100})
            ->GetComponent<platform::RectTransform>());
  }
  LifePanel* lives() { return frame.lives; }
  CoinsPanel* coins() { return frame.coins; }
};

}  // namespace

TEST(UIManagerScreens, TheStartScreenHidesTheSceneWhileShownAndLetsThePanelsGoWhenItLeaves) {
  ManagerWorld w;
  w.lives()->Show();  // another screen's request, cleared by the forced hide
  UIManager::StartPauseScreenShow(IStartPauseScreen::ScreenType::Pause, nullptr);
  EXPECT_EQ(w.fake->calls, std::vector<std::string>{"start/pause 1"});
  // Two requests: the one made by hand above and the one StartPauseScreenShow adds.
  EXPECT_EQ(w.lives()->ShowRequests(), 2);
  EXPECT_TRUE(w.lives()->InteractionEnabled());
  EXPECT_TRUE(w.coins()->btn->interactable);
  // Stands for the end of the opening. The manager's wrapper runs here although the test passed
  // nullptr as its own callback, and it switches the scene camera off.
  w.fake->onShowDone();
  EXPECT_FALSE(w.camera->IsEnabled());
  // The camera must be back as soon as the hide begins, because the scene becomes visible while
  // the screen is still leaving. The request count drops from 2 to 0, not to 1, since this hide is
  // forced and also clears the request made by hand.
  w.fake->onHideStart();
  EXPECT_TRUE(w.camera->IsEnabled());
  EXPECT_EQ(w.lives()->ShowRequests(), 0);
  EXPECT_EQ(w.lives()->ShowState(), CounterPanel::State::Hided);
  EXPECT_EQ(w.coins()->ShowState(), CounterPanel::State::Hided);
  UIManager::HideStartPauseScreenWithRestartBtn();
  EXPECT_EQ(w.fake->calls.back(), "restart");
}

TEST(UIManagerScreens, TheFinishScreenParksTheHintButtonClosesTheCurtainAndShowsThePanelsOnceOpen) {
  ManagerWorld w;
  bool hideStarted = false;
  // Only the hide callback is given. The missing "opened" callback must not stop the manager from
  // showing the panels later.
  UIManager::FinishScreenShow(nullptr, [&] { hideStarted = true; });
  EXPECT_EQ(w.frame.manager->hintBtnRT->anchoredPosition(), (platform::Vec2{0, 300}));
  // The curtain is already closing when FinishScreenShow returns, whereas the panels wait for
  // onShowDone.
  EXPECT_TRUE(w.frame.curtain->IsShowed());
  EXPECT_EQ(w.lives()->ShowRequests(), 0) << "the panels come when the screen has opened";
  w.fake->onShowDone();
  EXPECT_EQ(w.lives()->ShowRequests(), 1);
  EXPECT_EQ(w.coins()->ShowRequests(), 1);
  // The caller's own callback has to be passed on by the manager's wrapper, not replaced by it.
  w.fake->onHideStart();
  EXPECT_TRUE(hideStarted);
}

TEST(UIManagerScreens, OffersLockTheLivesPanelAndTheirHidesRelease) {
  // The name doubles as the exact text FakeScreen records for that screen. buttonsBackOn says
  // whether the lives panel accepts input again after the hide.
  struct Case {
    const char* name;
    std::function<void()> show, hide;
    bool buttonsBackOn;
  };
  // "add time" is the exception: its hide takes the panel away but leaves its interaction switched
  // off, where the other two switch it on again.
  const Case cases[] = {
      {"bomb", [] { UIManager::BombScreenShow(nullptr); }, [] { UIManager::BombScreenHide(nullptr); }, true},
      {"add time", [] { UIManager::AddTimeScreenShow(nullptr); }, [] { UIManager::AddTimeScreenHide(nullptr); }, false},
      {"life lose", [] { UIManager::LifeLoseScreenShow(nullptr, nullptr); },
       [] { UIManager::LifeLoseScreenHide(nullptr); }, true},
  };
  for (const Case& c : cases) {
    // A new world for each row, so recorded calls, panel requests and the add-time row's disabled
    // interaction do not reach the next one.
    ManagerWorld w;
    c.show();
    EXPECT_EQ(w.fake->calls.front(), c.name);
    EXPECT_EQ(w.lives()->ShowState(), CounterPanel::State::Showed) << c.name;
    EXPECT_FALSE(w.lives()->InteractionEnabled()) << c.name;
    c.hide();
    EXPECT_EQ(w.fake->calls.back(), "hide") << c.name;
    EXPECT_EQ(w.lives()->ShowState(), CounterPanel::State::Hided) << c.name;
    EXPECT_EQ(w.lives()->InteractionEnabled(), c.buttonsBackOn) << c.name;
  }
}

TEST(UIManagerScreens, AScreenMissingFromTheLayoutNeverLeavesItsCallerWaiting) {
  ScreenWorld w;  // no screens at all
  int done = 0;
  // No frames run between these calls and the count, so each callback has to be called before its
  // function returns. Four hides and one refill show make 5.
  UIManager::BombScreenHide([&] { ++done; });
  UIManager::AddTimeScreenHide([&] { ++done; });
  UIManager::LifeLoseScreenHide([&] { ++done; });
  UIManager::HideGamePrestartScreen([&] { ++done; });
  UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes::Lifes, nullptr, [&] { ++done; }, false);
  EXPECT_EQ(done, 5);
  // With a screen present this call adds a lives panel request, as the first test shows. Without
  // one it must add none, since no hide would ever come to release it.
  UIManager::StartPauseScreenShow(IStartPauseScreen::ScreenType::Start, nullptr);
  UIManager::GamePrestartScreenSetProgress(0.5f);
  EXPECT_EQ(w.frame.lives->ShowRequests(), 0) << "nothing shown, so no panel request is left behind";
}

TEST(UIManagerScreens, ThePrestartOverlayTakesProgressUntilItStartsHiding) {
  ManagerWorld w;
  UIManager::SetGamePrestartScreen(w.fake);
  UIManager::GamePrestartScreenSetProgress(0.5f);
  EXPECT_FLOAT_EQ(w.fake->progress, 0.5f);
  int hidden = 0;
  // The fake finishes its hide at once, so the count is already 1 on the next line.
  UIManager::HideGamePrestartScreen([&] { ++hidden; });
  EXPECT_EQ(hidden, 1);
  UIManager::GamePrestartScreenSetProgress(0.9f);
  EXPECT_FLOAT_EQ(w.fake->progress, 0.5f) << "after the hide began nothing changes";
  // The second hide finds no overlay to hide, yet its caller is still answered: hidden reaches 2
  // while the fake has recorded a single "hide".
  UIManager::HideGamePrestartScreen([&] { ++hidden; });
  EXPECT_EQ(hidden, 2);
  EXPECT_EQ(std::count(w.fake->calls.begin(), w.fake->calls.end(), "hide"), 1);
}
