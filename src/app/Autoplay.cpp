#include "app/Autoplay.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/MainController.h"
#include "app/AutoplayParts.h"
#include "app/MainScene.h"
#include "core/GlobalGameData.h"
#include "screens/AddTimeScreen.h"
#include "screens/BaseScreen.h"
#include "screens/BombScreen.h"
#include "screens/FinishScreen.h"
#include "screens/LoadingScreens.h"
#include "screens/StartPauseScreen.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/Signal.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/HOGamePlayController.h"
#include "rules/LevelScreenRig.h"
#include "scene/HOGameCam.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/SceneComponents.h"
#include "tutorial/GuideUI.h"

namespace seekwell {

using korvix::GlobalGameData;
using korvix::HOGamePlayController;
using korvix::HOGameSceneManager;
using platform::Vec2;
using Result = HOGamePlayController::FinishResults;

std::string AutoplayLevelReport::Json() const {
  nlohmann::ordered_json j;
  j["level"] = level;
  j["scene"] = scene;
  j["mode"] = mode;
  j["result"] = result;
  j["stars"] = stars;
  j["timeLeft"] = timeLeft;
  j["mistakes"] = mistakes;
  j["hintsUsed"] = hintsUsed;
  j["coins"] = coins;
  j["seconds"] = std::round(seconds * 10) / 10;
  j["pans"] = pans;
  j["pinches"] = pinches;
  j["plan"] = plan;
  return j.dump();
}

namespace {

using namespace autoplay;

const char* PlanName(AutoplayPlan p) {
  switch (p) {
    case AutoplayPlan::Win: return "win";
    case AutoplayPlan::TimeOut: return "timeout";
    case AutoplayPlan::BombOut: return "bombout";
    case AutoplayPlan::Rescue: return "rescue";
    case AutoplayPlan::PauseRestart: return "pause-restart";
  }
  return "win";
}

class AutoplayBot : public platform::ComponentT<AutoplayBot> {
 public:
  AutoplayOptions opt;
  std::function<void(const AutoplayLevelReport&)> onLevel;
  std::function<void()> onDone;

  void Begin() {
    rng.seed(opt.seed);
    if (opt.mainFlow) {
      const korvix::MainSceneInfo main = korvix::BuildMainScene(app());
      targets = BotTargets(main.rig);
      targets.flow = platform::MakeHandle(main.controller);
      targets.startPause = platform::MakeHandle(main.startPause);
      targets.finish = platform::MakeHandle(main.finish);
      targets.lessons = platform::MakeHandle(main.tutorial.ui);
      StartTask(runFlow(), "autoplay");
      return;
    }
    const korvix::LevelScreenRig rig = korvix::BuildLevelScreen(*gameObject()->world());
    rig.controller->SetScreens(&screens);
    rig.controller->SetAds(&ads);
    targets = BotTargets(rig);
    StartTask(run(), "autoplay");
  }

 private:
  BotTargets targets;
  BotScreens screens;
  BotAds ads;
  std::mt19937_64 rng;
  int mPans = 0;  // pans made while nothing wanted was in sight
  int mLevelPans = 0, mLevelPinches = 0;  // in the level being played
  float mZoomBeforePinch = -1;             // the zoom before the last pinch at an item

  // A wanted item in view: where a tap reaches it, and how big its hit area looks (the smaller
  // side of its bounds, in pixels).
  struct Sighting {
    Vec2 at;
    float size = 0;
  };
  // The bot zooms in before it taps an item that looks smaller than a fingertip: this share of
  // the view's height, about 6 mm of a phone held sideways (60 pixels of a 600-pixel view).
  static constexpr float kFingerShare = 0.1f;

  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  bool targetsGone(bool flow) const {
    if (flow ? targets.FlowAlive() : targets.LevelAlive()) return false;
    platform::Log::Warn("[Autoplay] the screen the bot plays on is gone: the bot stops");
    return true;
  }

  // --- The plan and the report (both drivers) ------------------------------------------------

  AutoplayPlan choosePlan(korvix::ModeTypes mode, bool timed) {
    if (opt.plan) return *opt.plan;
    const double r = Uniform(0, 1);
    if (r < 0.62 || !timed) return AutoplayPlan::Win;
    if (r < 0.74) return mode == korvix::ModeTypes::bomb ? AutoplayPlan::BombOut : AutoplayPlan::TimeOut;
    if (r < 0.82) return AutoplayPlan::TimeOut;
    if (r < 0.94) return AutoplayPlan::Rescue;
    return AutoplayPlan::PauseRestart;
  }

  // The plan for the level that is about to be played.
  LevelPlan beginLevel() {
    LevelPlan p;
    p.level = GlobalGameData::Level();
    auto diff = GlobalGameData::LevelDifficulty();
    p.scene = diff ? diff->GetSceneName() : "";
    p.mode = diff ? diff->GetMode() : korvix::ModeTypes::standart;
    p.timed = !GlobalGameData::IsInfiniteTimeMode();
    p.coinsBefore = GlobalGameData::CoinsCount();
    p.start = app().Time();
    p.plan = choosePlan(p.mode, p.timed);
    // What the level allows: a bomb only on bomb levels, running out of time only on timed
    // ones, and a level without a time limit (and without a bomb) never needs a rescue.
    if (p.plan == AutoplayPlan::BombOut && p.mode != korvix::ModeTypes::bomb) p.plan = AutoplayPlan::TimeOut;
    if (p.plan == AutoplayPlan::TimeOut && !p.timed) p.plan = AutoplayPlan::Win;
    if (p.plan == AutoplayPlan::Rescue && !p.timed && p.mode != korvix::ModeTypes::bomb) p.plan = AutoplayPlan::Win;
    p.initialPlan = p.plan;
    p.useHints = Chance(0.5);
    mLevelPans = mLevelPinches = 0;
    return p;
  }

  // The next move in play by the plan.
  Move nextMove(LevelPlan& p, const HOGamePlayController& ctrl) {
    if (p.plan == AutoplayPlan::PauseRestart && !p.paused && app().Time() - p.start > 2.0) {
      p.paused = true;
      return Move::Pause;
    }
    // Back in play after taking a rescue: now the bot plays to win.
    if (p.plan == AutoplayPlan::Rescue && p.rescued) p.plan = AutoplayPlan::Win;
    if (p.WaitsForTheBomb()) return Move::Wait;
    if (p.RunsOutTheClock()) return Move::Mistake;
    // Mostly finds, a mistake now and then, a hint now and then.
    const double r = Uniform(0, 1);
    if (r < 0.12) return Move::Mistake;
    if (p.useHints && r > 0.92 && ctrl.HintsShown() < 2) return Move::Hint;
    return Move::Find;
  }

  // Makes the move with real taps.
  platform::Task play(Move move, LevelPlan* p) {
    auto* ctrl = targets.controller.Get();
    auto* hint = targets.hintBtn.Get();
    if (!ctrl || !hint) co_return;
    if (move == Move::Pause) {
      const Vec2 at = CentreOf(targets.pauseBtn ? targets.pauseBtn->gameObject() : nullptr);
      co_await tap(at);
      co_return;
    }
    if (move == Move::Wait) co_return;  // idle until the bomb goes off
    if (move == Move::Mistake) {
      const std::optional<Vec2> miss = mistakePoint();
      if (miss) {
        const Vec2 at = *miss;
        co_await tap(at);
        co_return;
      }
      if (p->RunsOutTheClock()) co_return;
    }
    if (move == Move::Hint && hint->IsInteractable()) {
      const Vec2 at = CentreOf(hint->gameObject());
      co_await tap(at);
      co_return;
    }
    const std::optional<Sighting> seen = itemInSight(ctrl->HogManager());
    if (!seen) {
      co_await lookAround(ctrl);
      co_return;
    }
    const Sighting s = *seen;
    auto* hogCam = HogCam();
    const platform::Rect view = targets.camera->PixelRect();
    const float zoom = hogCam ? hogCam->CurZoom() : 2.f;
    // A camera that did not zoom for the last pinch (it holds still for a lesson, say) gets a
    // tap as things are rather than pinch after pinch.
    const bool zoomedLastTime = mZoomBeforePinch < 0 || zoom > mZoomBeforePinch + 0.01f;
    if (hogCam && s.size < kFingerShare * view.h && zoom < 1.95f && zoomedLastTime) {
      // Too small to tap with a finger: spread two fingers over it (the next move taps it, or
      // another one that is now big enough).
      mZoomBeforePinch = zoom;
      co_await pinch(s.at, view.h * 0.3f);
      co_return;
    }
    mZoomBeforePinch = -1;
    co_await tap(s.at);
  }

  AutoplayLevelReport report(const LevelPlan& p, std::string result) const {
    AutoplayLevelReport rep;
    rep.level = p.level;
    rep.scene = p.scene;
    rep.mode = korvix::ModeName(p.mode);
    rep.result = std::move(result);
    rep.stars = GlobalGameData::StarsScore();
    rep.timeLeft = GlobalGameData::Timer();
    if (auto* ctrl = targets.controller.Get()) {
      rep.mistakes = ctrl->MissClickCnt();
      rep.hintsUsed = ctrl->HintsShown();
    }
    rep.coins = GlobalGameData::CoinsCount() - p.coinsBefore;
    rep.seconds = app().Time() - p.start;
    rep.plan = PlanName(p.initialPlan);
    rep.pans = mLevelPans;
    rep.pinches = mLevelPinches;
    return rep;
  }

  // --- Hands: taps and drags as a finger makes them ------------------------------------------

  // A tap through the input, as a finger would: press this frame, release the next.
  platform::Task tap(Vec2 at) {
    auto& in = app().input();
    in.PushDown(7, at);
    co_await platform::NextFrame();
    in.PushUp(7, at);
    co_await platform::NextFrame();
  }

  // A one-finger drag across the picture's view, as a player pans it: where the picture is
  // wider than the window's shape, zoom 1 shows a band of it. The direction turns every few
  // pans, so that the whole picture comes into view.
  platform::Task pan() {
    auto* cam = targets.camera.Get();
    if (!cam) co_return;
    const platform::Rect v = cam->PixelRect();
    const Vec2 c = v.Center();
    const int leg = (mPans++ / 3) % 4;
    ++mLevelPans;
    const Vec2 d = leg == 0 ? Vec2{0, v.h * 0.3f} : leg == 1 ? Vec2{v.w * 0.3f, 0} : leg == 2 ? Vec2{0, -v.h * 0.3f} : Vec2{-v.w * 0.3f, 0};
    auto& in = app().input();
    in.PushDown(8, c - d * 0.5f);
    co_await platform::NextFrame();
    for (int i = 1; i <= 8; ++i) {
      in.PushMove(8, c - d * 0.5f + d * (static_cast<float>(i) / 8.f));
      co_await platform::NextFrame();
    }
    in.PushUp(8, c + d * 0.5f);
    co_await platform::NextFrame();
  }

  // Two fingers on the picture around `centre`, moved apart (spread > 0, zooming in around
  // that point) or together (spread < 0) by `spread` pixels in all, then lifted; the camera
  // eases to its new view for a few frames after.
  platform::Task pinch(Vec2 centre, float spread) {
    auto* cam = targets.camera.Get();
    if (!cam) co_return;
    const platform::Rect v = cam->PixelRect();
    const float margin = 8.f;
    auto inView = [&](Vec2 p) {
      return Vec2{std::clamp(p.x, v.x + margin, v.xMax() - margin), std::clamp(p.y, v.y + margin, v.yMax() - margin)};
    };
    ++mLevelPinches;
    const float from = spread > 0 ? v.h * 0.1f : v.h * 0.1f - spread;
    const Vec2 dir{0.8f, 0.6f};
    auto& in = app().input();
    const int steps = 8;
    auto at = [&](int i) {
      const float d = (from + spread * static_cast<float>(i) / steps) * 0.5f;
      return std::pair{inView(centre - dir * d), inView(centre + dir * d)};
    };
    const auto [a0, b0] = at(0);
    in.PushDown(8, a0);
    in.PushDown(9, b0);
    co_await platform::NextFrame();
    for (int i = 1; i <= steps; ++i) {
      const auto [a, b] = at(i);
      in.PushMove(8, a);
      in.PushMove(9, b);
      co_await platform::NextFrame();
    }
    const auto [a1, b1] = at(steps);
    in.PushUp(8, a1);
    in.PushUp(9, b1);
    for (int i = 0; i < 12; ++i) co_await platform::NextFrame();
  }

  korvix::HOGameCam* HogCam() const {
    auto* cam = targets.camera.Get();
    return cam ? cam->gameObject()->GetComponent<korvix::HOGameCam>() : nullptr;
  }

  // Nothing wanted in sight: a hint now and then while boosters last; zoomed in, a step back
  // now and then to see more of the picture; else a pan.
  platform::Task lookAround(HOGamePlayController* ctrl) {
    auto* hint = targets.hintBtn.Get();
    if (mPans % 4 == 3 && GlobalGameData::BoosterHintCount() > 0 && hint && hint->IsInteractable() &&
        !ctrl->HintRunning()) {
      ++mPans;
      const Vec2 at = CentreOf(hint->gameObject());
      co_await tap(at);
      co_return;
    }
    auto* hogCam = HogCam();
    if (hogCam && hogCam->CurZoom() > 1.05f && Chance(0.4)) {
      const Vec2 c = targets.camera->PixelRect().Center();
      co_await pinch(c, -targets.camera->PixelRect().h * 0.4f);
      co_return;
    }
    co_await pan();
  }

  static Vec2 CentreOf(platform::GameObject* o) {
    auto* rt = o ? o->GetComponent<platform::RectTransform>() : nullptr;
    return rt ? rt->ScreenRect().Center() : Vec2{};
  }

  // A wanted item in view, where a press reaches it, or nothing.
  std::optional<Sighting> itemInSight(HOGameSceneManager* mgr) {
    auto* es = platform::EventSystem::Current(*gameObject()->world());
    auto* cam = targets.camera.Get();
    if (!es || !cam || !mgr) return std::nullopt;
    std::vector<korvix::HOGameHiddenItem*> wanted;
    for (auto& h : mgr->ActiveItemsInSearch())
      if (auto* it = h.Get(); it && !it->IsFounded && !it->IsClosed() && it->IsSearchEnabled()) wanted.push_back(it);
    std::shuffle(wanted.begin(), wanted.end(), rng);
    // The first level's guide points at its tutorial item: that is the one a player taps.
    if (auto* tut = HOGameSceneManager::TutorialItem.Get())
      if (auto at = std::find(wanted.begin(), wanted.end(), tut); at != wanted.end()) std::rotate(wanted.begin(), at, at + 1);
    for (auto* it : wanted) {
      auto* col = it->gameObject()->GetComponent<platform::PolygonCollider2D>();
      if (!col) continue;
      const platform::Rect b = col->Bounds();
      for (int gy = 1; gy < 6; ++gy)
        for (int gx = 1; gx < 6; ++gx) {
          const Vec2 w{b.x + b.w * gx / 6.f, b.y + b.h * gy / 6.f};
          if (!col->OverlapPoint(w)) continue;
          const auto s3 = cam->WorldToScreenPoint({w.x, w.y, 0});
          const Vec2 s{s3.x, s3.y};
          auto hit = es->Raycast(s);
          if (hit.object != it->gameObject()) continue;
          const auto lo = cam->WorldToScreenPoint({b.x, b.y, 0});
          const auto hi = cam->WorldToScreenPoint({b.x + b.w, b.y + b.h, 0});
          return Sighting{s, std::min(std::abs(hi.x - lo.x), std::abs(hi.y - lo.y))};
        }
    }
    return std::nullopt;
  }

  // A screen point on the bare picture (a wrong tap), or nothing.
  std::optional<Vec2> mistakePoint() {
    auto* es = platform::EventSystem::Current(*gameObject()->world());
    auto* cam = targets.camera.Get();
    if (!es || !cam) return std::nullopt;
    const platform::Rect px = cam->PixelRect();
    for (int i = 0; i < 30; ++i) {
      const Vec2 s{static_cast<float>(Uniform(px.x + 4, px.xMax() - 4)), static_cast<float>(Uniform(px.y + 4, px.yMax() - 4))};
      auto hit = es->Raycast(s);
      if (hit && !hit.isUI && hit.object->GetComponent<korvix::HOGameBackground>()) return s;
    }
    return std::nullopt;
  }

  // --- Through the main loop ---------------------------------------------------------------

  // A screen of the flow that the bot answers with the back key (offers, life lose, refill).
  static bool OtherScreenOpen() {
    if (!korvix::ui::BaseScreen::AnyActive()) return false;
    for (auto& h : korvix::ui::BaseScreen::s_ActivePopups)
      if (h && h->IsShown()) return true;
    for (auto& h : korvix::ui::BaseScreen::OpenScreens()) {
      auto* c = h.Get();
      if (!c || !c->gameObject()->ActiveInHierarchy()) continue;
      if (dynamic_cast<korvix::ui::FinishScreen*>(c) || dynamic_cast<korvix::ui::PreloaderScreen*>(c)) continue;
      return true;
    }
    return false;
  }

  // The advert button of an open time or bomb offer (nullptr when no offer is open).
  static platform::Button* OpenOfferAdvertButton() {
    auto check = [](platform::Component* c) -> platform::Button* {
      if (!c || !c->gameObject()->ActiveInHierarchy()) return nullptr;
      platform::Button* b = nullptr;
      if (auto* offer = dynamic_cast<korvix::ui::OfferScreen*>(c)) b = offer->adBtn.Get();
      return b && b->gameObject()->ActiveInHierarchy() ? b : nullptr;
    };
    for (auto& h : korvix::ui::BaseScreen::s_ActivePopups)
      if (auto* b = check(h.Get())) return b;
    for (auto& h : korvix::ui::BaseScreen::OpenScreens())
      if (auto* b = check(h.Get())) return b;
    return nullptr;
  }

  // Out of lives, a player waits for the lives clock: the bot moves the game's UTC clock on
  // by one refill interval instead of sitting through it in real time.
  static bool WaitForALife() {
    auto* services = platform::Services::Get();
    if (!services) return false;
    auto* clock = dynamic_cast<platform::SystemClock*>(&services->clock());
    auto* manual = dynamic_cast<platform::ManualClock*>(&services->clock());
    if (!clock && !manual) return false;
    double secs = GlobalGameData::NextLifeCountSecs() + 1.0;
    if (!(secs > 1.0)) secs = 60.0;  // the clock is not counting yet: look again a minute on
    secs = std::clamp(secs, 1.0, 24.0 * 3600.0);
    if (clock) clock->StartAt(clock->Now() + static_cast<platform::Ticks>(secs * platform::kTicksPerSecond));
    if (manual) manual->AdvanceSeconds(secs);
    platform::Log::Info(fmt::format("[Autoplay] no lives left: waits {} s for the lives clock", secs));
    return true;
  }

  // The main loop's driver: it answers whichever screen is up, as a player would.
  platform::Task runFlow() {
    using FlowState = korvix::MainController::FlowState;
    using korvix::ui::StartPauseScreen;
    int played = 0;
    bool reached = false;  // the level to stop at has been won
    bool inLevel = false;
    int lifeWaits = 0;
    bool levelChosen = false;
    int playsWithoutLevel = 0;  // Play pressed on the start screen, no level begun since
    double offerSeen = -1;
    LevelPlan plan;
    double nextAction = 0, nextBack = 0;
    double lessonAsked = -1;  // when the running lesson began to wait for a tap
    while (true) {
      co_await platform::NextFrame();
      if (targetsGone(true)) break;
      auto* mc = targets.flow.Get();
      auto* ctrl = targets.controller.Get();
      const double now = app().Time();
      // A level has ended when the loop leaves play.
      if (inLevel && mc->State() != FlowState::Playing) {
        inLevel = false;
        if (onLevel) onLevel(report(plan, korvix::ToString(mc->LastResult())));
        ++played;
        reached = reached || (opt.untilLevel > 0 && plan.level >= opt.untilLevel &&
                              mc->LastResult() == korvix::MainFlowResults::Success);
      }
      if ((played >= opt.levels || reached) && !inLevel && !korvix::ui::FinishScreen::IsActive() &&
          (StartPauseScreen::IsShowing() || mc->State() == FlowState::Playing)) {
        break;
      }
      if (inLevel && now - plan.start > opt.levelTimeLimit) {
        platform::Log::Warn(fmt::format("[Autoplay] level {} takes too long; the bot stops", plan.level));
        break;
      }
      if (now < nextAction) continue;

      if (StartPauseScreen::IsShowing()) {
        auto* sp = targets.startPause.Get();
        if (!sp->ButtonsLive()) continue;
        nextAction = now + 0.3;
        if (StartPauseScreen::CurrentType() == StartPauseScreen::ScreenType::Pause) {
          const bool restart = plan.plan == AutoplayPlan::PauseRestart && !plan.restarted;
          plan.restarted = plan.restarted || restart;
          const Vec2 at = CentreOf((restart ? sp->restartBtn : sp->startContinueBtn)->gameObject());
          co_await tap(at);
          continue;
        }
        if (GlobalGameData::LifeCount() <= 0) {
          // Wait for the clock to give a life back (checked once a second of real time).
          if (lifeWaits++ % 8 == 0 && !WaitForALife()) {
            platform::Log::Warn("[Autoplay] no lives left: the bot stops");
            break;
          }
          nextAction = now + 0.5;
          continue;
        }
        lifeWaits = 0;
        // --level N: the first Play starts at level N.
        if (!levelChosen) {
          levelChosen = true;
          if (opt.firstLevel > 1 && GlobalGameData::Level() != opt.firstLevel) GlobalGameData::DebugSetNewLevel(opt.firstLevel);
        }
        // A level that never begins (its scene cannot be loaded) brings the start screen back
        // each time: a player would stop trying, and so does the bot.
        if (++playsWithoutLevel > 5) {
          platform::Log::Warn(fmt::format("[Autoplay] level {} does not start; the bot stops", GlobalGameData::Level()));
          break;
        }
        const Vec2 at = CentreOf(sp->startContinueBtn->gameObject());
        co_await tap(at);
        continue;
      }
      if (korvix::ui::FinishScreen::IsActive()) {
        auto* f = targets.finish.Get();
        if (f->closeBtn && f->closeBtn->interactable) {
          nextAction = now + 0.3;
          const Vec2 at = CentreOf(f->closeBtn->gameObject());
          co_await tap(at);
        }
        continue;
      }
      if (OtherScreenOpen()) {
        // A rescue plan takes the offer's advert; the desktop advert card then runs to its end
        // (or answers "not ready" at once), so the back key waits long enough not to skip it.
        if (plan.plan == AutoplayPlan::Rescue && !plan.rescued) {
          if (platform::Button* ad = OpenOfferAdvertButton()) {
            if (offerSeen < 0) offerSeen = now;
            if (!ad->interactable || !ad->IsInteractable()) {
              if (now - offerSeen < 4.0) continue;  // the offer is still opening
            } else {
              plan.TakeOffer();
              nextBack = now + 8.0;
              const Vec2 at = CentreOf(ad->gameObject());
              co_await tap(at);
              continue;
            }
          }
        }
        if (now >= nextBack) {
          nextBack = now + 0.5;
          app().input().PushKey(platform::Key::Back);
        }
        continue;
      }
      if (mc->State() != FlowState::Playing || ctrl->State() != HOGamePlayController::LevelState::Playing) continue;
      if (!inLevel) {
        // A level (or a replay of it) begins.
        inLevel = true;
        playsWithoutLevel = 0;
        plan = beginLevel();
        offerSeen = -1;
        nextAction = now + Uniform(0.4, 0.9);
        continue;
      }
      // A lesson holds the level: the bot taps what it asks for (the hint button, the continue
      // button) once it asks, as a player would, and nothing else.
      if (auto* lesson = targets.lessons.Get(); lesson && lesson->Running() != korvix::TutorialGameUI::Lesson::None) {
        platform::Button* wanted = lesson->AwaitedButton();
        if (!wanted || !wanted->IsInteractable()) {
          lessonAsked = -1;
          continue;
        }
        if (lessonAsked < 0) lessonAsked = now;
        if (now - lessonAsked < 0.8) continue;  // reads the bubble first
        lessonAsked = -1;
        const Vec2 at = CentreOf(wanted->gameObject());
        co_await tap(at);
        continue;
      }
      // The first level's guide: the bot watches the zoom and pan panels (they hold every
      // touch), touches the screen to close the look panel and then plays on; the get panel
      // lets taps through and itemPoint taps the watering can first.
      if (auto* guide = korvix::tutorial::GuideUI::inst.Get(); guide && guide->HoldsTouches()) {
        if (guide->Shown() != guide->lookPanel.Get()) continue;
        nextAction = now + Uniform(0.6, 1.2);
        const Vec2 at = targets.camera ? targets.camera->PixelRect().Center() : Vec2{};
        co_await tap(at);
        continue;
      }
      nextAction = now + Uniform(0.35, 0.9);
      const Move move = nextMove(plan, *ctrl);
      co_await play(move, &plan);
    }
    if (onDone) onDone();
    app().Quit(0);
  }

  // The direct driver: the level controller alone, its screens answered through BotScreens.
  platform::Task run() {
    platform::Signal<> inited;
    GlobalGameData::Init(inited.Callback());
    co_await inited;
    GlobalGameData::CurrentGameState = GlobalGameData::GameStates::Other;
    for (int i = 0; i < opt.levels; ++i) {
      const int level = opt.firstLevel + i;
      co_await playLevel(level);
      if (!targets.LevelAlive()) break;
      if (opt.untilLevel > 0 && level >= opt.untilLevel) break;
    }
    if (onDone) onDone();
    app().Quit(0);
  }

  platform::Task playLevel(int level) {
    if (targetsGone(false)) co_return;
    GlobalGameData::SetLevel(level);
    // SetLevel skips an unchanged level number; the record is taken afresh all the same.
    GlobalGameData::SetLevelDifficulty(korvix::LevelSettings::GetLevel(level));
    platform::Signal<> unloaded;
    targets.controller->UnloadUnUsed(unloaded.Callback());
    co_await unloaded;
    if (targetsGone(false)) co_return;
    platform::Signal<> ready;
    targets.controller->Init(false, ready.Callback());
    co_await ready;
    if (targetsGone(false)) co_return;
    LevelPlan plan = beginLevel();

    platform::Signal<Result> finished;
    targets.controller->StartGame(finished.Callback());
    double nextAction = plan.start + Uniform(0.4, 0.9);
    while (!finished.Fired()) {
      co_await platform::NextFrame();
      if (finished.Fired()) break;
      if (targetsGone(false)) co_return;
      auto* ctrl = targets.controller.Get();
      if (app().Time() - plan.start > opt.levelTimeLimit) {
        std::string left;
        if (auto* m = ctrl->HogManager())
          for (auto& h : m->ActiveItemsInSearch())
            if (auto* it = h.Get(); it && !it->IsFounded) {
              const auto s3 = targets.camera->WorldToScreenPoint(it->CenteredWorldPos());
              left += fmt::format(" {}@({:.0f},{:.0f})", it->itemName, s3.x, s3.y);
            }
        platform::Log::Warn(fmt::format("[Autoplay] level {} takes too long; the bot leaves it; left:{}", level, left));
        break;
      }
      // Offers first.
      if (screens.addTime) {
        auto cb = screens.addTime;
        cb(plan.TakeOffer() ? BotScreens::AddTimeBtn::AdsBtn : BotScreens::AddTimeBtn::CloseBtn);
        continue;
      }
      if (screens.bomb) {
        auto cb = screens.bomb;
        screens.bomb = nullptr;
        cb(plan.TakeOffer() ? BotScreens::BombBtn::AdBtn : BotScreens::BombBtn::CloseBtn);
        continue;
      }
      if (screens.refillHidden) {
        auto cb = std::move(screens.refillHidden);
        screens.refillHidden = nullptr;
        cb();
        continue;
      }
      if (screens.pause) {
        auto cb = std::move(screens.pause);
        screens.pause = nullptr;
        cb(plan.plan == AutoplayPlan::PauseRestart ? BotScreens::PauseBtn::Restart : BotScreens::PauseBtn::Play);
        continue;
      }
      if (ctrl->State() != HOGamePlayController::LevelState::Playing || app().Time() < nextAction) continue;
      nextAction = app().Time() + Uniform(0.35, 0.9);
      const Move move = nextMove(plan, *ctrl);
      co_await play(move, &plan);
    }

    const std::optional<Result>& result = finished.Value();
    if (result == Result::Success) {
      GlobalGameData::curRewardData = GlobalGameData::CalculateRewardData();
      GlobalGameData::GetReward(false);
      GlobalGameData::SaveDataFinishScreen();
    }
    if (onLevel) onLevel(report(plan, result ? HOGamePlayController::FinishResultName(*result) : "None"));
  }
};

}  // namespace

void StartAutoplay(platform::App& app, const AutoplayOptions& options,
                   std::function<void(const AutoplayLevelReport&)> onLevel, std::function<void()> onDone) {
  korvix::RegisterSceneComponents();
  auto* obj = app.world().CreateObject("AutoplayBot");
  auto* bot = obj->AddComponent<AutoplayBot>();
  bot->opt = options;
  bot->onLevel = std::move(onLevel);
  bot->onDone = std::move(onDone);
  bot->Begin();
}

}  // namespace seekwell
