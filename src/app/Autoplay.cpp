#include "app/Autoplay.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "app/MainController.h"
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
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "rules/BoosterHintBtn.h"
#include "rules/HOGamePlayController.h"
#include "rules/LevelScreenRig.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"
#include "scene/SceneComponents.h"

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
  return j.dump();
}

namespace {

// The bot's side of the in-level screens: it answers each offer by its plan.
struct BotScreens : korvix::ILevelScreens {
  std::function<void(PauseBtn)> pause;
  std::function<void(AddTimeBtn)> addTime;
  std::function<void(BombBtn)> bomb;
  std::function<void()> refillHidden;
  void CheckTimerVisibility() override {}
  void StartPauseScreenShow(std::function<void(PauseBtn)> cb) override { pause = std::move(cb); }
  void AddTimeScreenShow(std::function<void(AddTimeBtn)> cb) override { addTime = std::move(cb); }
  void AddTimeScreenHide(std::function<void()> done) override {
    addTime = nullptr;
    if (done) done();
  }
  void BombScreenShow(std::function<void(BombBtn)> cb) override { bomb = std::move(cb); }
  void BombScreenHide(std::function<void()> done) override {
    bomb = nullptr;
    if (done) done();
  }
  void LifeRefillScreenShowHints(std::function<void()> hidden) override { refillHidden = std::move(hidden); }
  bool StartOrFinishScreenShowing() const override { return false; }
};

// Rescue adverts the bot "watches" at once.
struct BotAds : korvix::ILevelAds {
  void ShowAd(const std::string& placement, std::function<void(Result)> cb) override {
    platform::Log::Info("[Autoplay] watches the advert " + placement);
    if (cb) cb(Result::Watched);
  }
};

class AutoplayBot : public platform::ComponentT<AutoplayBot> {
 public:
  AutoplayOptions opt;
  std::function<void(const AutoplayLevelReport&)> onLevel;
  std::function<void()> onDone;
  korvix::LevelScreenRig rig;
  BotScreens screens;
  BotAds ads;
  std::mt19937_64 rng;
  int mPans = 0;  // pans made while nothing wanted was in sight

  korvix::MainSceneInfo main;

  void Begin() {
    rng.seed(opt.seed);
    if (opt.mainFlow) {
      main = korvix::BuildMainScene(app());
      rig = main.rig;
      StartTask(runFlow(), "autoplay");
      return;
    }
    rig = korvix::BuildLevelScreen(*gameObject()->world());
    rig.controller->SetScreens(&screens);
    rig.controller->SetAds(&ads);
    StartTask(run(), "autoplay");
  }

 private:
  double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  bool Chance(double p) { return Uniform(0, 1) < p; }

  AutoplayPlan choosePlan(korvix::ModeTypes mode, bool timed) {
    if (opt.plan) return *opt.plan;
    const double r = Uniform(0, 1);
    if (r < 0.62 || !timed) return AutoplayPlan::Win;
    if (r < 0.74) return mode == korvix::ModeTypes::bomb ? AutoplayPlan::BombOut : AutoplayPlan::TimeOut;
    if (r < 0.82) return AutoplayPlan::TimeOut;
    if (r < 0.94) return AutoplayPlan::Rescue;
    return AutoplayPlan::PauseRestart;
  }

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
    const platform::Rect v = rig.camera->PixelRect();
    const Vec2 c = v.Center();
    const int leg = (mPans++ / 3) % 4;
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

  // Nothing wanted in sight: a hint now and then while boosters last, else a pan.
  platform::Task lookAround(HOGamePlayController* ctrl) {
    if (mPans % 4 == 3 && GlobalGameData::BoosterHintCount() > 0 && rig.hintBtn->IsInteractable() && !ctrl->HintRunning()) {
      ++mPans;
      const Vec2 at = CentreOf(rig.hintBtn->gameObject());
      co_await tap(at);
      co_return;
    }
    co_await pan();
  }

  static Vec2 CentreOf(platform::GameObject* o) {
    auto* rt = o ? o->GetComponent<platform::RectTransform>() : nullptr;
    return rt ? rt->ScreenRect().Center() : Vec2{};
  }

  // A screen point where a press reaches a wanted item, or nothing.
  std::optional<Vec2> itemPoint(HOGameSceneManager* mgr) {
    auto* es = platform::EventSystem::Current(*gameObject()->world());
    auto* cam = rig.camera;
    if (!es || !cam || !mgr) return std::nullopt;
    std::vector<korvix::HOGameHiddenItem*> wanted;
    for (auto& h : mgr->ActiveItemsInSearch())
      if (auto* it = h.Get(); it && !it->IsFounded && !it->IsClosed() && it->IsSearchEnabled()) wanted.push_back(it);
    std::shuffle(wanted.begin(), wanted.end(), rng);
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
          if (hit.object == it->gameObject()) return s;
        }
    }
    return std::nullopt;
  }

  // A screen point on the bare picture (a wrong tap), or nothing.
  std::optional<Vec2> mistakePoint() {
    auto* es = platform::EventSystem::Current(*gameObject()->world());
    if (!es) return std::nullopt;
    const platform::Rect px = rig.camera->PixelRect();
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

  platform::Task runFlow() {
    using FlowState = korvix::MainController::FlowState;
    using korvix::ui::StartPauseScreen;
    auto* mc = main.controller;
    auto* ctrl = rig.controller;
    int played = 0;
    int coinsBefore = 0, level = 0;
    bool inLevel = false, paused = false, restarted = false, rescueTried = false;
    int lifeWaits = 0;
    bool levelChosen = false;
    double offerSeen = -1;
    AutoplayPlan plan = AutoplayPlan::Win;
    korvix::ModeTypes mode = korvix::ModeTypes::standart;
    double start = 0, nextAction = 0, nextBack = 0;
    while (true) {
      co_await platform::NextFrame();
      const double now = app().Time();
      // A level has ended when the loop leaves play.
      if (inLevel && mc->State() != FlowState::Playing) {
        inLevel = false;
        AutoplayLevelReport rep;
        auto diff = GlobalGameData::LevelDifficulty();
        rep.level = level;
        rep.scene = diff ? diff->GetSceneName() : "";
        rep.mode = korvix::ModeName(mode);
        rep.result = korvix::ToString(mc->LastResult());
        rep.stars = GlobalGameData::StarsScore();
        rep.timeLeft = GlobalGameData::Timer();
        rep.mistakes = ctrl->MissClickCnt();
        rep.hintsUsed = ctrl->HintsShown();
        rep.coins = GlobalGameData::CoinsCount() - coinsBefore;
        if (onLevel) onLevel(rep);
        ++played;
      }
      if (played >= opt.levels && !inLevel && !korvix::ui::FinishScreen::IsActive() &&
          (StartPauseScreen::IsShowing() || mc->State() == FlowState::Playing)) {
        break;
      }
      if (inLevel && now - start > opt.levelTimeLimit) {
        platform::Log::Warn(fmt::format("[Autoplay] level {} takes too long; the bot stops", level));
        break;
      }
      if (now < nextAction) continue;

      if (StartPauseScreen::IsShowing()) {
        auto* sp = main.startPause;
        if (!sp->ButtonsLive()) continue;
        nextAction = now + 0.3;
        if (StartPauseScreen::CurrentType() == StartPauseScreen::ScreenType::Pause) {
          const bool restart = plan == AutoplayPlan::PauseRestart && !restarted;
          restarted = restarted || restart;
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
        const Vec2 at = CentreOf(sp->startContinueBtn->gameObject());
        co_await tap(at);
        continue;
      }
      if (korvix::ui::FinishScreen::IsActive()) {
        auto* f = main.finish;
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
        if (plan == AutoplayPlan::Rescue && !rescueTried) {
          if (platform::Button* ad = OpenOfferAdvertButton()) {
            if (offerSeen < 0) offerSeen = now;
            if (!ad->interactable || !ad->IsInteractable()) {
              if (now - offerSeen < 4.0) continue;  // the offer is still opening
            } else {
              rescueTried = true;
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
        level = GlobalGameData::Level();
        coinsBefore = GlobalGameData::CoinsCount();
        auto diff = GlobalGameData::LevelDifficulty();
        mode = diff ? diff->GetMode() : korvix::ModeTypes::standart;
        const bool timed = !GlobalGameData::IsInfiniteTimeMode();
        plan = choosePlan(mode, timed);
        if (plan == AutoplayPlan::TimeOut && !timed) plan = AutoplayPlan::Win;
        if (plan == AutoplayPlan::BombOut && mode != korvix::ModeTypes::bomb) plan = AutoplayPlan::TimeOut;
        if (plan == AutoplayPlan::TimeOut && !timed) plan = AutoplayPlan::Win;
        // A level without a time limit (and without a bomb) can never need a rescue.
        if (plan == AutoplayPlan::Rescue && !timed && mode != korvix::ModeTypes::bomb) plan = AutoplayPlan::Win;
        paused = restarted = rescueTried = false;
        offerSeen = -1;
        start = now;
        nextAction = now + Uniform(0.4, 0.9);
        continue;
      }
      nextAction = now + Uniform(0.35, 0.9);
      if (plan == AutoplayPlan::PauseRestart && now - start > 2.0 && !paused) {
        paused = true;
        const Vec2 at = CentreOf(rig.pauseBtn->gameObject());
        co_await tap(at);
        continue;
      }
      // Back in play after taking a rescue: now the bot plays to win.
      if (plan == AutoplayPlan::Rescue && rescueTried) plan = AutoplayPlan::Win;
      if (plan == AutoplayPlan::BombOut || (plan == AutoplayPlan::Rescue && mode == korvix::ModeTypes::bomb)) continue;
      if (plan == AutoplayPlan::TimeOut || plan == AutoplayPlan::Rescue) {
        const std::optional<Vec2> p = mistakePoint();
        if (p) {
          const Vec2 at = *p;
          co_await tap(at);
        }
        continue;
      }
      const std::optional<Vec2> p = Uniform(0, 1) < 0.1 ? mistakePoint() : itemPoint(ctrl->HogManager());
      if (p) {
        const Vec2 at = *p;
        co_await tap(at);
      } else {
        co_await lookAround(ctrl);
      }
    }
    if (onDone) onDone();
    app().Quit(0);
  }

  platform::Task run() {
    auto inited = std::make_shared<bool>(false);
    GlobalGameData::Init([inited] { *inited = true; });
    while (!*inited) co_await platform::NextFrame();
    GlobalGameData::CurrentGameState = GlobalGameData::GameStates::Other;
    for (int i = 0; i < opt.levels; ++i) {
      const int level = opt.firstLevel + i;
      co_await playLevel(level);
    }
    if (onDone) onDone();
    app().Quit(0);
  }

  platform::Task playLevel(int level) {
    auto* ctrl = rig.controller;
    GlobalGameData::SetLevel(level);
    // SetLevel skips an unchanged level number; the record is taken afresh all the same.
    GlobalGameData::SetLevelDifficulty(korvix::LevelSettings::GetLevel(level));
    auto unloaded = std::make_shared<bool>(false);
    ctrl->UnloadUnUsed([unloaded] { *unloaded = true; });
    while (!*unloaded) co_await platform::NextFrame();
    auto ready = std::make_shared<bool>(false);
    ctrl->Init(false, [ready] { *ready = true; });
    while (!*ready) co_await platform::NextFrame();
    auto diff = GlobalGameData::LevelDifficulty();
    const bool timed = !GlobalGameData::IsInfiniteTimeMode();
    const auto mode = diff ? diff->GetMode() : korvix::ModeTypes::standart;
    AutoplayPlan plan = choosePlan(mode, timed);
    if ((plan == AutoplayPlan::TimeOut || plan == AutoplayPlan::Rescue) && !timed && mode != korvix::ModeTypes::bomb)
      plan = AutoplayPlan::Win;
    if (plan == AutoplayPlan::BombOut && mode != korvix::ModeTypes::bomb) plan = AutoplayPlan::TimeOut;

    auto result = std::make_shared<std::optional<Result>>();
    ctrl->StartGame([result](Result r) {
      if (!*result) *result = r;
    });
    const int coinsBefore = GlobalGameData::CoinsCount();
    bool rescued = false, paused = false;
    const double start = app().Time();
    double nextAction = start + Uniform(0.4, 0.9);
    const bool useHints = Chance(0.5);
    while (!*result) {
      co_await platform::NextFrame();
      if (*result) break;
      if (app().Time() - start > opt.levelTimeLimit) {
        std::string left;
        if (auto* m = ctrl->HogManager())
          for (auto& h : m->ActiveItemsInSearch())
            if (auto* it = h.Get(); it && !it->IsFounded) {
              const auto s3 = rig.camera->WorldToScreenPoint(it->CenteredWorldPos());
              left += fmt::format(" {}@({:.0f},{:.0f})", it->itemName, s3.x, s3.y);
            }
        platform::Log::Warn(fmt::format("[Autoplay] level {} takes too long; the bot leaves it; left:{}", level, left));
        break;
      }
      // Offers first.
      if (screens.addTime) {
        auto cb = screens.addTime;
        const bool take = plan == AutoplayPlan::Rescue && !rescued;
        rescued = rescued || take;
        if (take) plan = AutoplayPlan::Win;
        cb(take ? BotScreens::AddTimeBtn::AdsBtn : BotScreens::AddTimeBtn::CloseBtn);
        continue;
      }
      if (screens.bomb) {
        auto cb = screens.bomb;
        screens.bomb = nullptr;
        const bool take = plan == AutoplayPlan::Rescue && !rescued;
        rescued = rescued || take;
        if (take) plan = AutoplayPlan::Win;
        cb(take ? BotScreens::BombBtn::AdBtn : BotScreens::BombBtn::CloseBtn);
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
        cb(plan == AutoplayPlan::PauseRestart ? BotScreens::PauseBtn::Restart : BotScreens::PauseBtn::Play);
        continue;
      }
      if (ctrl->State() != HOGamePlayController::LevelState::Playing || app().Time() < nextAction) continue;
      nextAction = app().Time() + Uniform(0.35, 0.9);

      if (plan == AutoplayPlan::PauseRestart && app().Time() - start > 2.0 && !paused) {
        paused = true;
        const Vec2 at = CentreOf(rig.pauseBtn->gameObject());
        co_await tap(at);
        continue;
      }
      if (plan == AutoplayPlan::BombOut || (plan == AutoplayPlan::Rescue && mode == korvix::ModeTypes::bomb)) {
        continue;  // idle until the bomb goes off
      }
      if (plan == AutoplayPlan::TimeOut || plan == AutoplayPlan::Rescue) {
        const std::optional<Vec2> p = mistakePoint();
        if (p) {
          const Vec2 at = *p;
          co_await tap(at);
        }
        continue;
      }
      // Win: mostly finds, a mistake now and then, a hint now and then.
      const double r = Uniform(0, 1);
      if (r < 0.12) {
        const std::optional<Vec2> p = mistakePoint();
        if (p) {
          const Vec2 at = *p;
          co_await tap(at);
          continue;
        }
      }
      if (useHints && r > 0.92 && ctrl->HintsShown() < 2 && rig.hintBtn->IsInteractable()) {
        const Vec2 at = CentreOf(rig.hintBtn->gameObject());
        co_await tap(at);
        continue;
      }
      const std::optional<Vec2> p = itemPoint(ctrl->HogManager());
      if (p) {
        const Vec2 at = *p;
        co_await tap(at);
      } else {
        co_await lookAround(ctrl);
      }
    }

    AutoplayLevelReport rep;
    rep.level = level;
    rep.scene = diff ? diff->GetSceneName() : "";
    rep.mode = korvix::ModeName(mode);
    rep.result = *result ? HOGamePlayController::FinishResultName(**result) : "None";
    rep.stars = GlobalGameData::StarsScore();
    rep.timeLeft = GlobalGameData::Timer();
    rep.mistakes = ctrl->MissClickCnt();
    rep.hintsUsed = ctrl->HintsShown();
    if (*result == Result::Success) {
      GlobalGameData::curRewardData = GlobalGameData::CalculateRewardData();
      GlobalGameData::GetReward(false);
      GlobalGameData::SaveDataFinishScreen();
    }
    rep.coins = GlobalGameData::CoinsCount() - coinsBefore;
    if (onLevel) onLevel(rep);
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
