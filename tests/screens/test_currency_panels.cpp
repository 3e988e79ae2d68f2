// The coins and lives panels follow the game state store: counts, the floating labels, the
// countdown to the next life in real time, show requests, and the screens their taps open.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../core/CoreTestEnv.h"
#include "content/Localization.h"
#include "core/GlobalGameData.h"
#include "platform/StaticState.h"
#include "screens/CurrencyPanels.h"
#include "screens/ScreenFrame.h"
#include "screens/ScreenInterfaces.h"
#include "screens/UIManager.h"

using korvix::GlobalGameData;
using namespace korvix::ui;

namespace {

// The game state store and a screen frame on the same app, so a change made through GlobalGameData
// can be checked on the frame's panels. The art has an empty sprite list, as the tests read only
// texts, states and positions.
struct PanelWorld {
  core_test::Run run{SEEKWELL_DATA_DIR};
  std::unique_ptr<UiArt> art;
  ScreenFrame frame;

  // Statics are cleared before the store starts, so counts and listeners from an earlier test
  // cannot reach this one. The frame comes after the store, and one frame is stepped before a test
  // touches the panels.
  PanelWorld() {
    platform::StaticState::ResetAll();
    EXPECT_TRUE(run.InitStore());
    art = std::make_unique<UiArt>(run.app->app->renderer(), std::string("{\"sprites\":{}}"), std::string());
    frame = BuildScreenFrame(*run.app->app, *art);
    run.app->Frames(1);
  }
  // A destructor body runs before the members are destroyed, so the statics are reset while the
  // app, the art and the frame still exist.
  ~PanelWorld() {
    platform::StaticState::ResetAll();
  }
  void Seconds(double s) { run.app->Seconds(s); }
  // An empty handle gives a marker text, so the comparison fails with a readable value instead of
  // dereferencing null.
  std::string Text(const platform::Handle<platform::Text>& t) { return t ? t->GetText() : "<none>"; }
  IncrementAnim* Label(CounterPanel* p) { return p->incrementAnim.Get(); }
  // Both conditions matter: a label that has faded out is inactive but may still hold its last
  // text.
  bool LabelShows(CounterPanel* p, const std::string& text) {
    auto* a = Label(p);
    return a->gameObject()->ActiveSelf() && a->counterText->GetText() == text;
  }
};

}  // namespace

TEST(CurrencyPanels, ShowRequestsAreCountedAndAForcedHideClearsThem) {
  PanelWorld w;
  CoinsPanel* p = w.frame.coins;
  EXPECT_FALSE(p->gameObject()->ActiveSelf()) << "a panel starts hidden";
  struct Step {
    const char* op;
    int requests;
    CounterPanel::State state;
  };
  using S = CounterPanel::State;
  // Each row gives the request count and state expected right after its call, and the rows build
  // on each other: the third hide takes the count from 0 to -1, so the next show only brings it to
  // 0 and still has to slide the panel in. The forced hide then drops 1 to 0.
  const Step steps[] = {
      {"show", 1, S::Showed}, {"show", 2, S::Showed}, {"hide", 1, S::Showed},  // two screens want it
      {"hide", 0, S::Hided},  {"hide", -1, S::Hided},                          // a hide while hidden only counts
      {"show", 0, S::Showed},                                                   // a show always slides in
      {"show", 1, S::Showed}, {"force", 0, S::Hided},
  };
  for (const Step& s : steps) {
    const std::string op = s.op;
    if (op == "show") p->Show();
    else p->Hide(op == "force");
    EXPECT_EQ(p->ShowRequests(), s.requests) << op;
    EXPECT_EQ(p->ShowState(), s.state) << op;
    // The state changes with the call, but the object is switched off only when the slide ends, so
    // its active flag is checked after a wait.
    w.Seconds(0.45);
    EXPECT_EQ(p->gameObject()->ActiveSelf(), s.state == S::Showed) << op;
  }
  p->Show();
  w.Seconds(0.45);
  auto* rt = p->gameObject()->GetComponent<platform::RectTransform>();
  EXPECT_NEAR(rt->anchoredPosition().x, p->showPos.x, 1e-3);
  EXPECT_NEAR(rt->anchoredPosition().y, p->showPos.y, 1e-3);
}

TEST(CurrencyPanels, CoinsShowTheCountAndOnlySpendingFloatsALabel) {
  PanelWorld w;
  CoinsPanel* p = w.frame.coins;
  // Set before the panel is shown, so 300 is the starting count and not a change seen on screen.
  GlobalGameData::SetCoinsCount(300);
  p->Show();
  w.Seconds(0.1);
  EXPECT_EQ(w.Text(p->countText), "300");
  EXPECT_FALSE(w.Label(p)->gameObject()->ActiveSelf());
  GlobalGameData::IncreaseCoins(75);
  EXPECT_EQ(w.Text(p->countText), "375");
  EXPECT_FALSE(w.Label(p)->gameObject()->ActiveSelf()) << "earning shows no label";
  GlobalGameData::DecreaseCoins(125);
  // 300 + 75 - 125 = 250, and the label carries the amount spent, not the new count.
  EXPECT_EQ(w.Text(p->countText), "250");
  EXPECT_TRUE(w.LabelShows(p, "-125"));
  w.Seconds(1.3);
  EXPECT_FALSE(w.Label(p)->gameObject()->ActiveSelf()) << "the label fades out in 1.2 s";
  // While hidden the panel does not listen; it shows the count again when it comes back.
  p->Hide(true);
  w.Seconds(0.4);
  GlobalGameData::SetCoinsCount(900);
  EXPECT_EQ(w.Text(p->countText), "250");
  p->Show();
  // No frame runs between Show and this check, so showing the panel must itself refresh the count.
  EXPECT_EQ(w.Text(p->countText), "900");
}

TEST(CurrencyPanels, LivesLabelTheChangesAfterTheFirstCountAndShowFullWhenFull) {
  PanelWorld w;
  LifePanel* p = w.frame.lives;
  const int max = GlobalGameData::LifeCountMax;
  ASSERT_GE(max, 3);
  GlobalGameData::SetLifeCount(max);
  p->Show();
  EXPECT_EQ(w.Text(p->lifeCounterText), std::to_string(max));
  EXPECT_FALSE(w.Label(p)->gameObject()->ActiveSelf()) << "the first count shown plays no label";
  EXPECT_EQ(w.Text(p->timerText), "已满");
  // One life down and one up returns the count to the maximum, which the full-timer check below
  // relies on.
  GlobalGameData::DecreaseLifeCount();
  EXPECT_TRUE(w.LabelShows(p, "-1"));
  GlobalGameData::IncreaseLifeCount(1);
  EXPECT_TRUE(w.LabelShows(p, "+1"));
  // Full: the timer shows the full text whatever the seconds say.
  GlobalGameData::OnNextLifeSecsChanged.Invoke(42.0);
  EXPECT_EQ(w.Text(p->timerText), "已满");
}

TEST(CurrencyPanels, CountdownTextShowsTwoDigitMinutesAndHoursFromAnHourOn) {
  struct Case {
    double secs;
    const char* text;
  };
  // 3725 s is 1 h, 2 min and 5 s. Fractions are cut, not rounded: 59.9 gives 59. Negative and NaN
  // input read as zero, and a huge value stops at 1e12 s, which is 277777777 h, 46 min and 40 s.
  const Case cases[] = {{3725, "1:02:05"}, {3599, "59:59"}, {59.9, "00:59"}, {600, "10:00"}, {0, "00:00"},
                        {-12, "00:00"}, {1e300, "277777777:46:40"}, {NAN, "00:00"}};
  for (const Case& c : cases) EXPECT_EQ(LifePanel::FormatCountdown(c.secs), c.text) << c.secs;
}

TEST(CurrencyPanels, TheLivesTimerCountsDownInRealTimeFromTheStoresClock) {
  PanelWorld w;
  LifePanel* p = w.frame.lives;
  GlobalGameData::SetLifeCount(GlobalGameData::LifeCountMax);
  GlobalGameData::DecreaseLifeCount();  // starts a full interval
  p->Show();
  // The interval is read from the store, so the expected texts hold for any configured length.
  const double first = GlobalGameData::NextLifeCountSecs();
  EXPECT_EQ(w.Text(p->timerText), LifePanel::FormatCountdown(first));
  std::vector<std::string> shown;
  for (int i = 0; i < 3; ++i) {
    // The clock moves before the second is stepped, so the text read afterwards belongs to the new
    // time.
    w.run.clock->AdvanceSeconds(1);
    w.run.OneSecond();
    shown.push_back(w.Text(p->timerText));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{LifePanel::FormatCountdown(first - 1), LifePanel::FormatCountdown(first - 2),
                                             LifePanel::FormatCountdown(first - 3)}));
  // The game's time scale does not slow it: the clock is real time.
  w.run.app->app->SetTimeScale(0);
  // The fourth second passes with scaled time stopped, hence first - 4 below.
  w.run.clock->AdvanceSeconds(1);
  w.run.OneSecond();
  EXPECT_EQ(w.Text(p->timerText), LifePanel::FormatCountdown(first - 4));
  w.run.app->app->SetTimeScale(1);
  // When the life arrives the panel counts it and says full.
  w.run.clock->AdvanceSeconds(first);
  // Four seconds were already gone, so advancing by the whole interval passes the end of the
  // countdown. Only one life was missing, so its arrival fills the count.
  w.run.OneSecond();
  EXPECT_EQ(w.Text(p->lifeCounterText), std::to_string(GlobalGameData::LifeCountMax));
  EXPECT_EQ(w.Text(p->timerText), "已满");
}

TEST(CurrencyPanels, LevelTextFollowsTheLevel) {
  PanelWorld w;
  auto* o = kit::Node(w.frame.canvas->gameObject(), "Level", {0.5f, 0.5f}, {0, 0}, {200, 50});
  auto* t = kit::AddText(o, "", 30, platform::Color::White());
  auto* level = o->AddComponent<LevelText>();
  level->text = platform::MakeHandle(t);
  // No frame is stepped after this, so the text must change within the call.
  GlobalGameData::SetLevel(7);
  EXPECT_EQ(t->GetText(), "第7关");
}

namespace {

// Stands in for the refill screen: Show only records its arguments and keeps the two hide
// callbacks, so the test decides when the screen starts to hide. The callback taking
// LifeRefillScreenStates is dropped.
class FakeRefill : public platform::ComponentT<FakeRefill, BaseScreen>, public ILifeRefillScreen {
 public:
  void setScreenType() override {}
  void Show(LifeRefillScreenPanelTypes type, std::function<void(LifeRefillScreenStates)>, std::function<void()> startHide,
            std::function<void()> hide, bool byHint) override {
    shownWith = type;
    openedByHint = byHint;
    onStartHide = std::move(startHide);
    onHide = std::move(hide);
  }
  // This and the flag below start at values the test does not expect, so a Show that never came
  // cannot pass for a correct one.
  LifeRefillScreenPanelTypes shownWith = LifeRefillScreenPanelTypes::None;
  bool openedByHint = true;
  std::function<void()> onStartHide, onHide;
};

// Keeps the start-hide callback so the test can play the closing of the offer itself.
class FakeFreeCoins : public platform::ComponentT<FakeFreeCoins, BaseScreen>, public IFreeCoinsScreen {
 public:
  void setScreenType() override {}
  void Show(std::function<void()> startHide) override { onStartHide = std::move(startHide); }
  std::function<void()> onStartHide;
};

}  // namespace

TEST(CurrencyPanels, TappingTheLivesPanelOpensTheRefillScreenWithThePanelsAroundIt) {
  PanelWorld w;
  auto* refill = kit::Fill(w.frame.screens, "Refill")->AddComponent<FakeRefill>();
  // The tap finds the screen through the manager, so it must be registered before the press.
  w.frame.manager->lifeRefillScreenUI = platform::MakeHandle<BaseScreen>(refill);
  LifePanel* lives = w.frame.lives;
  CoinsPanel* coins = w.frame.coins;
  // The first request stands for a screen that already shows the panel; the tap adds the second.
  lives->Show();
  w.Seconds(0.5);
  platform::Log::StartCapture();
  lives->plusBtn->Press();
  EXPECT_TRUE(platform::Log::CapturedContains("点击全满"));
  platform::Log::StopCapture();
  EXPECT_EQ(refill->shownWith, LifeRefillScreenPanelTypes::Lifes);
  EXPECT_FALSE(refill->openedByHint);
  EXPECT_EQ(lives->ShowRequests(), 2);
  EXPECT_FALSE(lives->InteractionEnabled());
  EXPECT_EQ(coins->ShowState(), CounterPanel::State::Showed);
  // Calling an empty std::function throws, so the test stops here if no callback was passed.
  ASSERT_TRUE(refill->onStartHide);
  refill->onStartHide();
  EXPECT_TRUE(lives->InteractionEnabled());
  EXPECT_EQ(lives->ShowRequests(), 1) << "the lives panel stays for the screen that showed it first";
  // Only the tap had asked for the coins panel, so giving that request back hides it, while lives
  // goes from 2 to 1 and stays.
  EXPECT_EQ(coins->ShowState(), CounterPanel::State::Hided);
}

TEST(CurrencyPanels, TheFreeCoinsOfferGivesTheLivesButtonsBackAsTheyWere) {
  PanelWorld w;
  LifePanel* lives = w.frame.lives;
  CoinsPanel* coins = w.frame.coins;
  // Without the offer screen a tap changes nothing (no request is left behind).
  coins->Show();
  coins->btn->Press();
  EXPECT_EQ(coins->ShowRequests(), 1);

  auto* offer = kit::Fill(w.frame.screens, "FreeCoins")->AddComponent<FakeFreeCoins>();
  w.frame.manager->freeCoinsScreen = platform::MakeHandle<BaseScreen>(offer);
  // Turned off beforehand, so that putting the old state back can be told apart from simply
  // enabling the buttons.
  lives->EnableBtns(false);  // e.g. opened over the refill screen
  coins->btn->Press();
  EXPECT_FALSE(coins->btn->interactable);
  ASSERT_TRUE(offer->onStartHide);
  offer->onStartHide();
  EXPECT_FALSE(lives->InteractionEnabled()) << "restored to what it was";
  EXPECT_TRUE(coins->btn->interactable);
  // Back at the one request made by the test, so opening and closing the offer leaves the count
  // balanced.
  EXPECT_EQ(coins->ShowRequests(), 1);
}
