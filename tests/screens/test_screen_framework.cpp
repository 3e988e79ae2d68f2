// The screen framework: show and hide animations, the popup stack and the stack of open
// screens, the back key, presses during a transition, the curtain and the busy indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensTestSupport.h"
#include "content/BundleWriter.h"
#include "content/ContentTestSupport.h"
#include "platform/Log.h"
#include "screens/BackCurtainAnimation.h"
#include "screens/CirclePreloader.h"
#include "screens/UIManager.h"

using namespace korvix::ui;
using screens_test::ScreenWorld;
using screens_test::TestScreen;

namespace {

// Both helpers go through the handle unchecked, so they suit only screens built with a dimmer and
// a window. A bare screen, like the one made with both switched off further down, must not be
// passed to them.
float FaderAlpha(BaseScreen* s) { return s->backgroundFaderImg->Alpha(); }
float WindowScale(BaseScreen* s) { return s->windowRt->gameObject()->LocalScale().x; }

}  // namespace

TEST(ScreenFramework, ShowFadesTheDimmerInAndPopsTheWindowThenReports) {
  ScreenWorld w;
  // The screen is made as a non-popup, so no popup stack handling can delay the show and the
  // timings below are those of the fade alone.
  TestScreen* s = w.MakeScreen("Screen", false);
  std::vector<std::string> order;
  s->OnShowStartEvent.Add(&order, [&](IBaseScreen*) { order.push_back("start"); });
  s->OnShowDoneEvent.Add(&order, [&](IBaseScreen*) { order.push_back("done"); });
  s->showScreen([&] { order.push_back("callback"); }, BaseScreen::kDefaultFade);
  EXPECT_TRUE(s->IsShown());
  // No frame has run yet, so the start event must fire inside showScreen itself, while the
  // callback and the done event wait for the end of the fade.
  EXPECT_EQ(order, std::vector<std::string>{"start"});
  // The two waits bracket the end of the fade: 0.45 s is just short of it and 0.45 + 0.1 = 0.55 s
  // is just past it. The margin of 0.05 s on either side absorbs rounding to whole frames, so a
  // changed fade length needs both waits moved.
  w.Seconds(0.45);
  EXPECT_TRUE(order.size() == 1) << "the fade takes 0.5 s";
  w.Seconds(0.1);
  // The order matters to callers: the caller's own callback runs before the listeners of the done
  // event.
  EXPECT_EQ(order, (std::vector<std::string>{"start", "callback", "done"}));
  EXPECT_NEAR(FaderAlpha(s), 0.68f, 1e-4);
  EXPECT_NEAR(WindowScale(s), 1.f, 1e-4);

  order.clear();
  s->OnHideEvent.Add(&order, [&](IBaseScreen*) { order.push_back("hidden"); });
  s->hideScreen([&] { order.push_back("callback"); });
  // Again a bracket, 0.35 s and then 0.45 s around the shorter hide. The screen counts as shown
  // until its fade has ended, and the callback again comes before the event.
  w.Seconds(0.35);
  EXPECT_TRUE(s->IsShown()) << "the dimmer fades out over 0.4 s";
  w.Seconds(0.1);
  EXPECT_FALSE(s->IsShown());
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "hidden"}));
}

TEST(ScreenFramework, ScreensWithNativeAdsOpenTheirWindowAtFourFifths) {
  class AdScreen : public platform::ComponentT<AdScreen, BaseScreen> {
   public:
    void setScreenType() override {}
    // This override is the switch under test: it makes the window settle at 0.8 of its size
    // instead of 1, and makes show and hide call the two shell hooks.
    bool OpensWithNativeAd() const override { return true; }
  };
  ScreenWorld w;
  std::vector<std::string> shell;
  // The hooks write into one shared list, so the checks below cover the order of the calls and
  // their number as well as their values.
  ScreenShell::setYans = [&](bool on) { shell.push_back(on ? "yans on" : "yans off"); };
  ScreenShell::setHuTui = [&](bool on) { shell.push_back(on ? "hutui on" : "hutui off"); };
  auto* o = korvix::ui::kit::Fill(w.frame.screens, "Ad");
  // The object is switched off before the screen component is added, so the screen starts out
  // hidden and DoShow is what brings it up.
  o->SetActive(false);
  auto* s = o->AddComponent<AdScreen>();
  s->windowRt = platform::MakeHandle(korvix::ui::kit::Node(o, "W", {0.5f, 0.5f}, {0, 0}, {100, 100})
                                         ->GetComponent<platform::RectTransform>());
  s->DoShow(nullptr);
  w.Seconds(0.5);
  EXPECT_NEAR(WindowScale(s), 0.8f, 1e-4);
  EXPECT_EQ(shell, (std::vector<std::string>{"yans on", "hutui off"}));
  // Cleared so that the list holds only what the hide causes. The hide then sends the opposite
  // values in the same order, yans first and hutui second.
  shell.clear();
  s->DoHide(nullptr);
  w.Seconds(0.45);
  EXPECT_TRUE(shell.empty()) << "the hand-back waits 0.5 s";
  w.Seconds(0.1);
  EXPECT_EQ(shell, (std::vector<std::string>{"yans off", "hutui on"}));

  // While the pause screen shows its continue caption the hand-back is not scheduled.
  shell.clear();
  // The hook is set before the show, so it already answers true when the hide decides about the
  // hand-back.
  ScreenShell::pauseShowsContinue = [] { return true; };
  s->DoShow(nullptr);
  w.Seconds(0.5);
  // The show may log its own calls, so the list is emptied again here. The wait of 1.0 s after the
  // hide is twice the hand-back delay, which rules out a call that is merely late.
  shell.clear();
  s->DoHide(nullptr);
  w.Seconds(1.0);
  EXPECT_TRUE(shell.empty());
}

// With nothing to animate there is nothing to wait for. The test never runs a frame, so the
// callbacks, the events and the change of IsShown must all happen before showScreen and hideScreen
// return. Code that calls them has to be ready for its callback to run at once.
TEST(ScreenFramework, AScreenWithoutDimmerOrWindowSwitchesWithinTheCall) {
  ScreenWorld w;
  TestScreen* s = w.MakeScreen("Bare", false, false, false);
  int shown = 0, done = 0, hidden = 0, callbacks = 0;
  s->OnShowDoneEvent.Add(&done, [&](IBaseScreen*) { ++done; });
  s->OnHideEvent.Add(&hidden, [&](IBaseScreen*) { ++hidden; });
  s->showScreen([&] { ++callbacks; }, 0.68f);
  shown = s->IsShown();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(done, 1);
  s->hideScreen([&] { ++callbacks; });
  EXPECT_FALSE(s->IsShown());
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(hidden, 1);
}

TEST(ScreenFramework, APopupHidesTheOneBelowFirstAndBringsItBackWhenItCloses) {
  ScreenWorld w;
  TestScreen* a = w.MakeScreen("A", true);
  TestScreen* b = w.MakeScreen("B", true);
  a->DoShow(nullptr);
  w.Seconds(0.6);
  b->DoShow(nullptr);
  // A runs its whole hide first; B is not shown until then.
  EXPECT_FALSE(b->IsShown());
  // A's hide takes 0.4 s, so at 0.3 s A is still up and B is still waiting. At 0.45 s A is gone
  // and B counts as shown, although its own fade has just begun.
  w.Seconds(0.3);
  EXPECT_TRUE(a->IsShown());
  EXPECT_FALSE(b->IsShown());
  w.Seconds(0.15);
  EXPECT_FALSE(a->IsShown());
  EXPECT_TRUE(b->IsShown());
  // A keeps its entry while it is hidden, because that entry is how it is found again when B
  // closes. The back of the list is the popup on top.
  ASSERT_EQ(BaseScreen::s_ActivePopups.size(), 2u);
  EXPECT_EQ(BaseScreen::s_ActivePopups.back().Get(), b);
  w.Seconds(0.6);

  // Closing B takes its entry off the stack, and A is shown again when B's hide ends. A then runs
  // a full show of its own, hence the further 0.6 s before its dimmer is back at 0.68.
  b->DoHide(nullptr);
  w.Seconds(0.45);
  EXPECT_FALSE(b->IsShown());
  EXPECT_TRUE(a->IsShown()) << "closing the top popup shows the one below again";
  w.Seconds(0.6);
  EXPECT_NEAR(FaderAlpha(a), 0.68f, 1e-4);
  ASSERT_EQ(BaseScreen::s_ActivePopups.size(), 1u);
  EXPECT_EQ(BaseScreen::s_ActivePopups.back().Get(), a);
}

// Popups and plain screens are kept in two separate lists. With both open, s_ActivePopups holds
// just the popup and OpenScreens just the screen, and closing the screen empties its own list
// without touching the other.
TEST(ScreenFramework, AScreenThatIsNoPopupLeavesThePopupStackAloneAndAnimatesAtOnce) {
  ScreenWorld w;
  TestScreen* popup = w.MakeScreen("Popup", true);
  TestScreen* screen = w.MakeScreen("Screen", false);
  popup->DoShow(nullptr);
  w.Seconds(0.6);
  screen->DoShow(nullptr);
  EXPECT_TRUE(screen->IsShown());
  // In contrast to a second popup, which first waits for the one below to hide, the screen is
  // already in its transition when DoShow returns.
  EXPECT_TRUE(screen->IsTransitioning());
  EXPECT_TRUE(popup->IsShown());
  EXPECT_EQ(BaseScreen::s_ActivePopups.size(), 1u);
  ASSERT_EQ(BaseScreen::OpenScreens().size(), 1u);
  EXPECT_EQ(BaseScreen::OpenScreens().back().Get(), screen);
  w.Seconds(0.6);
  screen->DoHide(nullptr);
  w.Seconds(0.5);
  EXPECT_TRUE(BaseScreen::OpenScreens().empty());
  EXPECT_EQ(BaseScreen::s_ActivePopups.size(), 1u);
}

TEST(ScreenFramework, ButtonsCannotBePressedTwiceDuringATransition) {
  ScreenWorld w;
  TestScreen* s = w.MakeScreen("Screen", true);
  auto* close = korvix::ui::kit::MakeButton(*w.art, s->windowRt->gameObject(), "Close", "red", "x", {0.5f, 0.5f},
                                            {0, 0}, {100, 60});
  int presses = 0;
  // The handler counts and starts the hide, so a press that slipped through would both raise the
  // count and restart the closing.
  close->onClick.Add(&presses, [&] {
    ++presses;
    s->DoHide(nullptr);
  });
  s->DoShow(nullptr);
  w.Frames(1);
  close->Press();  // during the show animation: ignored
  EXPECT_EQ(presses, 0);
  w.Seconds(0.6);
  // The first of these two presses runs the handler, which begins the hide inside the call. The
  // second therefore meets a transition already under way, with no frame in between. Of the four
  // presses in this test one gets through.
  close->Press();
  close->Press();  // same frame, the hide has begun
  w.Frames(5);
  close->Press();  // during the hide animation
  EXPECT_EQ(presses, 1);
  w.Seconds(0.5);
  EXPECT_FALSE(s->IsShown());
}

TEST(ScreenFramework, TheBackKeyClosesTheTopScreenOnlyAndIsSwallowedWhileItAnimates) {
  ScreenWorld w;
  TestScreen* screen = w.MakeScreen("Screen", false);
  TestScreen* popup = w.MakeScreen("Popup", true);
  std::vector<std::string> closed;
  // One plain screen and one popup get the same close button, registered as backButton. The key
  // acts by pressing that button, so closing runs through the same handler as a tap.
  for (TestScreen* s : {screen, popup}) {
    auto* b = korvix::ui::kit::MakeButton(*w.art, s->windowRt->gameObject(), "Close", "red", "x", {0.5f, 0.5f},
                                          {0, 0}, {100, 60});
    s->backButton = platform::MakeHandle(b);
    // The name is copied into the handler, which runs long after this loop pass has ended.
    const std::string name = s->gameObject()->Name();
    b->onClick.Add(&closed, [&closed, s, name] {
      closed.push_back(name);
      s->DoHide(nullptr);
    });
  }
  // The key is only queued here; the frame that follows is what reads it and hands it to the
  // screens.
  auto pressBack = [&] {
    w.app().input().PushKey(platform::Key::Back);
    w.Frames(1);
  };
  // Nothing open: the key is left for others (the shell's exit question).
  EXPECT_FALSE(UIManager::HandleBackKey());

  // The popup does not hide the screen, since the screen is no popup itself, so both are open and
  // the popup is on top.
  screen->DoShow(nullptr);
  popup->DoShow(nullptr);
  pressBack();  // both are still opening: swallowed
  EXPECT_TRUE(closed.empty());
  w.Seconds(0.6);
  pressBack();
  EXPECT_EQ(closed, std::vector<std::string>{"Popup"});
  pressBack();  // the popup is closing: swallowed, the screen below stays
  EXPECT_EQ(closed, std::vector<std::string>{"Popup"});
  w.Seconds(0.5);
  // The popup has finished closing by now, so the same key reaches the screen below. One press
  // closes one screen.
  pressBack();
  EXPECT_EQ(closed, (std::vector<std::string>{"Popup", "Screen"}));
  w.Seconds(0.5);
  EXPECT_FALSE(screen->IsShown());
  EXPECT_FALSE(popup->IsShown());
}

TEST(ScreenFramework, TheBackKeyIsConsumedForTheFrameWhenAScreenTakesIt) {
  ScreenWorld w;
  // A screen without dimmer or window closes within the call, so it is already hidden when the
  // reader's late update runs in that same frame. This catches a key that is handed on because no
  // screen is open any more.
  TestScreen* s = w.MakeScreen("Screen", false, false, false);
  auto* b = korvix::ui::kit::MakeButton(*w.art, s->gameObject(), "Close", "red", "x", {0.5f, 0.5f}, {0, 0}, {100, 60});
  s->backButton = platform::MakeHandle(b);
  b->onClick.Add(b, [s] { s->DoHide(nullptr); });
  s->DoShow(nullptr);
  // A later reader of the key in the same frame (the shell reads it in its late update).
  struct Reader : platform::ComponentT<Reader> {
    int seen = 0;
    // Late updates run after the screens have handled the key, so a count of 0 means the press was
    // used up and not just read.
    void LateUpdate() override { seen += app().input().BackPressed() ? 1 : 0; }
  };
  auto* reader = w.app().world().CreateObject("Reader")->AddComponent<Reader>();
  w.app().input().PushKey(platform::Key::Back);
  w.Frames(1);
  EXPECT_FALSE(s->IsShown());
  EXPECT_EQ(reader->seen, 0);
  // The second press finds no open screen and must reach the reader. It also proves that the
  // reader works, without which the 0 above would say nothing.
  w.app().input().PushKey(platform::Key::Back);
  w.Frames(1);
  EXPECT_EQ(reader->seen, 1) << "with no screen open the key goes on";
}

// --- Curtain ------------------------------------------------------------------------------------

TEST(Curtain, StartsOpenClosesAtOnceOrAnimatedAndCompletesAtOnceWhenAlreadyThere) {
  ScreenWorld w;
  BackCurtainAnimation* c = w.frame.curtain;
  EXPECT_FALSE(c->gameObject()->ActiveSelf());
  EXPECT_FALSE(c->IsShowed());
  int hides = 0;
  // No frame runs before the check: asking for the state the curtain is already in calls back
  // inside the call.
  BackCurtainAnimation::Hide([&] { ++hides; });
  EXPECT_EQ(hides, 1) << "already open";

  int shows = 0;
  BackCurtainAnimation::Show([&] { ++shows; });
  EXPECT_TRUE(c->gameObject()->ActiveSelf());
  // Closing starts with the left half pushed out by minOpenedSize, and the position runs from
  // there to 0. Opening ends at the same offset, so the next closing starts from the same place.
  EXPECT_FLOAT_EQ(c->leftRT->anchoredPosition().x, -c->minOpenedSize);
  // The closing ends between 0.45 and 0.55 s. The opening below is faster and ends between 0.25
  // and 0.35 s.
  w.Seconds(0.45);
  EXPECT_EQ(shows, 0);
  w.Seconds(0.1);
  EXPECT_EQ(shows, 1);
  EXPECT_NEAR(c->leftRT->sizeDelta().x, c->ChosenWidth(), 1e-3);
  EXPECT_NEAR(c->rightRT->anchoredPosition().x, 0, 1e-3);
  BackCurtainAnimation::Show([&] { ++shows; });
  EXPECT_EQ(shows, 2) << "already closed";

  BackCurtainAnimation::Hide([&] { ++hides; });
  w.Seconds(0.25);
  EXPECT_EQ(hides, 1);
  w.Seconds(0.1);
  EXPECT_EQ(hides, 2);
  EXPECT_FALSE(c->gameObject()->ActiveSelf());
  EXPECT_NEAR(c->leftRT->anchoredPosition().x, -c->minOpenedSize, 1e-3);
}

TEST(Curtain, AnOvertakenAnimationStillCompletesItsCallersWait) {
  ScreenWorld w;
  BackCurtainAnimation* c = w.frame.curtain;
  BackCurtainAnimation::ShowNow();
  int opened = 0, closed = 0;
  BackCurtainAnimation::Hide([&] { ++opened; });
  w.Seconds(0.1);
  BackCurtainAnimation::Show([&] { ++closed; });  // overtakes the opening
  // The callback means that the wait is over, not that the curtain is open: here it fires while
  // the curtain is turning round to close. Without it, a caller waiting for the opening would wait
  // for ever.
  EXPECT_EQ(opened, 1) << "the overtaken opening is over for its caller";
  w.Seconds(0.6);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(c->gameObject()->ActiveSelf());
  EXPECT_TRUE(c->IsShowed());

  // And the other way round; a second Show during the closing completes with it.
  BackCurtainAnimation::Hide([&] { ++opened; });
  // This opening runs to its end, so opened goes from 1 to 2 and the curtain is fully open for the
  // next part.
  w.Seconds(0.6);
  int closedAgain = 0;
  BackCurtainAnimation::Show([&] { ++closedAgain; });
  w.Seconds(0.05);
  BackCurtainAnimation::Show([&] { ++closedAgain; });
  EXPECT_EQ(closedAgain, 0) << "the second waits for the closing that runs";
  // Both waiting closers are released at once, taking closedAgain from 0 to 2, while this
  // opening's own callback comes only when it has run, taking opened from 2 to 3.
  BackCurtainAnimation::Hide([&] { ++opened; });
  EXPECT_EQ(closedAgain, 2);
  w.Seconds(0.4);
  EXPECT_EQ(opened, 3);
  EXPECT_FALSE(c->gameObject()->ActiveSelf());
}

TEST(Curtain, ShowNowDuringAnOpeningLeavesTheCurtainClosed) {
  ScreenWorld w;
  BackCurtainAnimation* c = w.frame.curtain;
  BackCurtainAnimation::ShowNow();
  int opened = 0;
  BackCurtainAnimation::Hide([&] { ++opened; });
  w.Seconds(0.1);
  // ShowNow has no callback of its own but must still release the caller of the opening it cuts
  // off, which the next line checks before a frame has run.
  BackCurtainAnimation::ShowNow();
  EXPECT_EQ(opened, 1);
  // The opening would have ended well within this wait. If its ending were still pending, it would
  // switch the object off or move the half away from 0 here.
  w.Seconds(0.5);
  EXPECT_TRUE(c->gameObject()->ActiveSelf()) << "the cut-off opening must not switch the curtain off";
  EXPECT_NEAR(c->leftRT->anchoredPosition().x, 0, 1e-3);
  EXPECT_NEAR(c->leftRT->sizeDelta().x, c->ChosenWidth(), 1e-3);
}

TEST(Curtain, WidthFollowsTheAspectClassAndTheHalvesAlwaysMeet) {
  using R = brixtools::BrixTools::RatioTypes;
  // A window size and the aspect class whose table width is the least the curtain may choose. The
  // upright 1080x2340 is held to the same class as 2340x1080.
  struct Case {
    int w, h;
    R cls;
  };
  const Case cases[] = {{1280, 960, R::RATIO_4_X_3}, {1440, 960, R::RATIO_3_X_2},  {1280, 800, R::RATIO_16_X_10},
                        {1280, 720, R::RATIO_16_X_9}, {2160, 1080, R::RATIO_18_X_9}, {2340, 1080, R::RATIO_19_5_X_9},
                        {1080, 2340, R::RATIO_19_5_X_9}};
  for (const Case& k : cases) {
    ScreenWorld w(k.w, k.h);
    BackCurtainAnimation::ShowNow();
    w.Frames(1);
    BackCurtainAnimation* c = w.frame.curtain;
    const float canvasWidth = w.frame.canvas->Size().x;
    // The chosen width may exceed the table value, so this is a lower bound. The next check is
    // strict, because halves that merely touched could leave a visible seam.
    EXPECT_GE(c->ChosenWidth(), CurtainWidthFor(k.cls)) << k.w << "x" << k.h;
    EXPECT_GT(2 * c->ChosenWidth(), canvasWidth) << k.w << "x" << k.h << ": the halves must overlap";
    // Drawn: the left half's right edge lies right of the right half's left edge.
    EXPECT_GT(c->leftRT->ScreenRect().xMax(), c->rightRT->ScreenRect().x) << k.w << "x" << k.h;
  }
}

TEST(Curtain, AClosedCurtainStillCoversAWindowThatGrowsWider) {
  ScreenWorld w(1280, 960);
  BackCurtainAnimation::ShowNow();
  w.Frames(1);
  // The window goes from 4:3 to 19.5:9 with the curtain already closed and no new Show call. The
  // width chosen for the narrow window must be replaced by the running frames, or a gap would open
  // in the middle.
  w.t->backend->renderer().Resize(2340, 1080);
  w.Frames(2);
  BackCurtainAnimation* c = w.frame.curtain;
  EXPECT_GT(c->leftRT->ScreenRect().xMax(), c->rightRT->ScreenRect().x);
  EXPECT_GE(c->ChosenWidth(), CurtainWidthFor(brixtools::BrixTools::RatioTypes::RATIO_19_5_X_9));
}

// --- Busy indicator -----------------------------------------------------------------------------

TEST(BusyIndicator, LightsTheCellsInTurnThenSwitchesThemOffInTheSameOrder) {
  ScreenWorld w;
  CirclePreloader* busy = MakeBusyIndicator(*w.art, w.frame.screens, {0.5f, 0.5f}, {0, 0}, 80, 4);
  // Gives one character for each cell, in the order of activeCells, so 1100 means that the first
  // two of four are lit.
  auto lit = [&] {
    std::string s;
    for (auto& c : busy->activeCells) s += c->ActiveSelf() ? '1' : '0';
    return s;
  };
  busy->ShowAnimate();
  EXPECT_EQ(lit(), "0000");
  EXPECT_FLOAT_EQ(busy->cg->alpha, 0.f);
  // Record every change of the cells over two seconds.
  std::vector<std::pair<double, std::string>> changes;
  std::string last = lit();
  // At 60 frames a second, 120 frames are the two seconds. Comparing after every frame means that
  // a cell switched on for a single frame would still be recorded.
  for (int f = 0; f < 120; ++f) {
    w.Frames(1);
    if (lit() != last) {
      last = lit();
      changes.emplace_back(w.app().Time(), last);
    }
  }
  EXPECT_NEAR(busy->cg->alpha, 1.f, 1e-4);
  const std::vector<std::string> cycle = {"1000", "1100", "1110", "1111", "0111", "0011", "0001", "0000"};
  // One entry more than the cycle of eight is needed, since changes[8], the first step of the
  // second round, is read below.
  ASSERT_GE(changes.size(), cycle.size() + 1);
  for (size_t i = 0; i < changes.size(); ++i) EXPECT_EQ(changes[i].second, cycle[i % cycle.size()]) << i;
  // The first cell lights after the 0.2 s fade and a 0.1 s pause; then one step every 0.1 s
  // (each wait ends on the first frame past it, a frame or so late), so a light-up and a switch-off cycle of N cells
  // take N x 0.1 s each.
  EXPECT_NEAR(changes[0].first, 0.3, 3.5 / 60);
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i].first - changes[i - 1].first, 0.1, 1.5 / 60) << i;
  // Four cells lit and four switched off make 8 steps, so 0.8 s for a round. The tolerance grows
  // with the steps, 8 x 1.5 frames or 0.2 s, because each wait may end late.
  EXPECT_NEAR(changes[8].first - changes[0].first, 2 * 4 * 0.1, 8 * 1.5 / 60);

  bool done = false;
  busy->HideAnimate([&] { done = true; });
  // The loop stops inside the call, while the callback and switching the object off come after the
  // fade.
  EXPECT_FALSE(busy->IsLooping());
  w.Seconds(0.25);
  EXPECT_TRUE(done);
  EXPECT_FALSE(busy->gameObject()->ActiveSelf());
}

TEST(BusyIndicator, WithoutCellsItStillShowsAndHides) {
  ScreenWorld w;
  CirclePreloader* busy = MakeBusyIndicator(*w.art, w.frame.screens, {0.5f, 0.5f}, {0, 0}, 80, 0);
  busy->ShowAnimate();
  // With no cells a round has no steps and so no waits between them. The loop must still give up
  // the frame, or Seconds would never return.
  w.Seconds(1.0);  // must not hang the frame
  EXPECT_TRUE(busy->IsLooping());
  bool done = false;
  busy->HideAnimate([&] { done = true; });
  w.Seconds(0.3);
  EXPECT_TRUE(done);
}

// --- Stage panels -------------------------------------------------------------------------------

TEST(StagePanels, HideParksTheGroupsAndTheAnimationBringsThemBack) {
  ScreenWorld w;
  UIManager* m = w.frame.manager;
  auto group = [&](const char* name) {
    return platform::MakeHandle(
        korvix::ui::kit::Node(w.frame.canvas->gameObject(), name, {0.5f, 0.5f}, {0, 0}, {100, 100})
            ->GetComponent<platform::RectTransform>());
  };
  m->mainUITopContainer = group("Top");
  m->mainUIMiddleContainer = group("Middle");
  m->mainUIBottomContainer = group("Bottom");
  m->additionalUITopContainer = group("Extra");
  // Hiding is immediate: the groups are at their parked positions and switched off with no frame
  // run.
  UIManager::HideStageUI();
  EXPECT_EQ(m->mainUITopContainer->anchoredPosition(), m->mainUITopContainerHidePos);
  EXPECT_EQ(m->mainUIBottomContainer->anchoredPosition(), m->mainUIBottomContainerHidePos);
  for (auto* h : {&m->mainUITopContainer, &m->mainUIMiddleContainer, &m->mainUIBottomContainer,
                  &m->additionalUITopContainer})
    EXPECT_FALSE((*h)->gameObject()->ActiveSelf());
  bool done = false;
  // The top group is switched on within the call and slides in, while the middle one stays off
  // until later. By 0.55 s the slide is over, the middle is on and the callback has run.
  UIManager::ShowStageUIAnim([&] { done = true; });
  EXPECT_TRUE(m->mainUITopContainer->gameObject()->ActiveSelf());
  EXPECT_FALSE(m->mainUIMiddleContainer->gameObject()->ActiveSelf()) << "the middle comes last";
  w.Seconds(0.55);
  EXPECT_TRUE(done);
  EXPECT_TRUE(m->mainUIMiddleContainer->gameObject()->ActiveSelf());
  EXPECT_NEAR(m->mainUITopContainer->anchoredPosition().y, 0, 1e-3);
  EXPECT_NEAR(m->mainUIBottomContainer->anchoredPosition().y, 0, 1e-3);
}

// The UI art manifest: good entries are kept, each bad one is skipped with a line naming the
// manifest and the field, and a manifest that does not read leaves the screens in flat colours.
TEST(UiArtManifest, BadEntriesAreSkippedByNameAndABrokenManifestLoadsNothing) {
  ScreenWorld w;
  content_test::TempDir dir;
  // One real picture serves all entries, so an entry that is dropped is dropped for its own fault
  // and not for an unreadable file.
  content_test::WriteFile(dir / "plate.png", content_test::MakePng(40, 40));
  platform::Log::StartCapture();
  UiArt art(w.t->app->renderer(), R"({"sprites": {
      "plate": {"file": "plate.png", "border": [4, -2, 6, 8]},
      "flat": {"file": "plate.png"},
      "noFile": {"border": [1, 1, 1, 1]},
      "numberFile": {"file": 7},
      "escapes": {"file": "../secret.png"},
      "shortBorder": {"file": "plate.png", "border": [1, 2]},
      "textBorder": {"file": "plate.png", "border": [1, "2", 3, 4]},
      "notAnObject": "plate.png"}})",
            dir.str());
  EXPECT_TRUE(art.Loaded());
  // Plate and flat are the two that remain of eight entries. A bad border drops the whole entry
  // and does not fall back to a sprite without a border.
  EXPECT_EQ(art.Count(), 2u);
  // The line gives the path to the field, down to the array index where one element is at fault:
  // in textBorder the second value is a string, hence border[1].
  for (const char* skipped : {"sprites.noFile.file: missing", "sprites.numberFile.file: expected string",
                              "sprites.escapes.file: refused path", "sprites.shortBorder.border: expected 4 numbers",
                              "sprites.textBorder.border[1]: expected number", "sprites.notAnObject: expected object"})
    EXPECT_TRUE(platform::Log::CapturedContains(std::string("ui/manifest.json: ") + skipped)) << skipped;
  auto plate = art.Get("plate");
  ASSERT_TRUE(plate);
  EXPECT_EQ(plate->border, (platform::SpriteBorder{4, 0, 6, 8})) << "a negative inset reads as 0";
  ASSERT_TRUE(art.Get("flat"));
  EXPECT_TRUE(art.Get("flat")->border.IsZero());

  // Four ways to fail as a whole: text that is no JSON, sprites of the wrong type, no sprites at
  // all, and an array where the top object should be.
  for (const char* broken : {"{not json", R"({"sprites": 3})", R"({"other": {}})", "[]"}) {
    platform::Log::StartCapture();
    UiArt none(w.t->app->renderer(), broken, dir.str());
    EXPECT_FALSE(none.Loaded()) << broken;
    EXPECT_EQ(none.Count(), 0u) << broken;
    EXPECT_TRUE(platform::Log::CapturedContains("ui/manifest.json: ")) << broken;
  }
  platform::Log::StopCapture();

  // Without a manifest in the data folder the art is empty, not an error for the screens.
  platform::Resources resources(dir.str());
  UiArt missing(w.t->app->renderer(), resources);
  EXPECT_FALSE(missing.Loaded());
  EXPECT_FALSE(missing.Get("plate"));
}
