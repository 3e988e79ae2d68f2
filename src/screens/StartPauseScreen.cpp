/*
 * Runs the full-screen menu from its opening to the report of the button pressed. Show stores the
 * form and the caller's callbacks and starts showTask, which closes the curtain, fills the texts,
 * fades the screen in and only then turns the buttons on. The main and restart buttons lead to
 * hide, whose fade ends in a chain of callbacks: deactivation, an advert where one is due, then
 * report. The form in mCurType decides the texts, the buttons shown, the advert placement and
 * whether the curtain opens again. Waits and late callbacks hold handles instead of raw pointers,
 * because the screen may be gone when they resume.
 */
#include "screens/StartPauseScreen.h"

#include <fmt/format.h>

#include <memory>

#include "content/Localization.h"
#include "content/TJ.h"
#include "core/CoreRandom.h"
#include "core/GlobalGameData.h"
#include "platform/Log.h"
#include "platform/Signal.h"
#include "screens/BackCurtainAnimation.h"
#include "screens/BaseScreen.h"
#include "screens/UIManager.h"
#include "screens/UiKit.h"
#include "shop/AdsManager.h"
#include "platform/PublisherBridge.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/RectTransform.h"
#include "util/AudioManager.h"

namespace korvix::ui {

using korvix::localization::FormatLoca;
using korvix::localization::LocalizationManager;
using platform::Handle;
using platform::MakeHandle;

namespace {

// Set by Awake and cleared by OnDestroy, so it is null before the first screen exists; the static
// readers below test it.
StartPauseScreen* sInstance = nullptr;

// Puts n into the localized pattern as its only argument, so n = 7 passes "7".
std::string LocaFormat(const char* key, int32_t n) {
  return FormatLoca(LocalizationManager::GetLoca(key), {std::to_string(n)});
}

// Asks for an interstitial when one is ready; `done` runs once in every case.
void showAd(ads::PlacementId placement, std::function<void()> done) {
  // The result of the advert is dropped: the flow goes on the same way however the advert ended,
  // and at once when none is ready.
  if (ads::AdsManager::AdIsReady(placement)) {
    ads::AdsManager::ShowAd(
        placement, [done](ads::AdShowResTypes) {
          if (done) done();
        },
        -1);
  } else if (done) {
    done();
  }
}

// Waits until the signal has fired, going on in the task phase of a later frame.
platform::SignalAwaiter<void> untilSet(const platform::Signal<>& fired) { return fired.InTaskPhase(); }

}  // namespace

// Both stay empty until they are installed, so the calls below test them first.
std::function<void()> StartPauseScreen::showLevelGuide;
std::function<void()> StartPauseScreen::hideGuide;

StartPauseScreen* StartPauseScreen::instance() { return sInstance; }

// False as well when the screen itself is active but a parent is not.
bool StartPauseScreen::IsShowing() {
  return sInstance && sInstance->gameObject() && sInstance->gameObject()->ActiveInHierarchy();
}

// Start is also the answer when there is no screen, so a caller that needs to tell the two apart
// asks IsShowing first, as the back key handling does.
StartPauseScreen::ScreenType StartPauseScreen::CurrentType() { return sInstance ? sInstance->mCurType : ScreenType::Start; }

void StartPauseScreen::Awake() {
  sInstance = this;
  if (auto* b = startContinueBtn.Get()) b->onClick.Add(this, [this] { onStartContinueClick(); });
  if (auto* b = optionsBtn.Get()) b->onClick.Add(this, [this] { onOptionsClick(); });
  if (auto* b = helpBtn.Get()) b->onClick.Add(this, [this] { onHelpClick(); });
  if (auto* b = restartBtn.Get()) b->onClick.Add(this, [this] { HideWithRestartBtn(); });
  if (auto* c = confettiGO.Get()) c->SetActive(false);
  // fillTexts does not touch this button, so it stays hidden from form to form.
  if (auto* b = noAdsBtn.Get()) b->gameObject()->SetActive(false);
  platform::Log::Info(fmt::format("当前关卡:{}", GlobalGameData::Level()));
  if (GlobalGameData::Level() == 1 && showLevelGuide) showLevelGuide();
  // The pause screen tells the screen manager when it reads "继续".
  ScreenShell::pauseShowsContinue = [] {
    // The test compares the caption itself, so it holds only while fillTexts has put exactly
    // CONTINUE_CAPTION on the button.
    return sInstance && IsShowing() && sInstance->startContinueBtnText &&
           sInstance->startContinueBtnText->text == CONTINUE_CAPTION;
  };
}

void StartPauseScreen::OnDestroy() {
  mSeq.Kill();
  // Only the current instance clears the shared state; an older screen destroyed after its
  // replacement woke must not take the new one's pointer and hook away.
  if (sInstance == this) {
    sInstance = nullptr;
    ScreenShell::pauseShowsContinue = nullptr;
  }
}

// Covers each handle field of the class; a handle added to the header needs its line here too.
void StartPauseScreen::RemapReferences(const platform::CloneMap& m) {
  m.Remap(startContinueBtn);
  m.Remap(optionsBtn);
  m.Remap(helpBtn);
  m.Remap(noAdsBtn);
  m.Remap(restartBtn);
  m.Remap(startContinueBtnText);
  m.Remap(descrText);
  m.Remap(titleText);
  m.Remap(confettiGO);
  m.Remap(cg);
}

// The main button answers for all of them, because setButtonsInteractable switches the whole set
// together.
bool StartPauseScreen::ButtonsLive() const { return startContinueBtn && startContinueBtn->interactable; }

void StartPauseScreen::setButtonsInteractable(bool on) {
  for (auto* b : {startContinueBtn.Get(), optionsBtn.Get(), helpBtn.Get(), noAdsBtn.Get(), restartBtn.Get()})
    if (b) b->interactable = on;
}

// Returns at once; the visible work happens in showTask. Callbacks left from an earlier Show are
// replaced without being called.
void StartPauseScreen::Show(ScreenType type, std::function<void()> onShowDone, std::function<void(BtnTypes)> onBtnClick,
                            std::function<void()> onHideStartCallback) {
  platform::Log::Info("StartPauseScreen");
  platform::PublisherBridge::Get().OpenBanner();
  setButtonsInteractable(false);
  mCurType = type;
  mOnShowComplete = std::move(onShowDone);
  mOnBtnClickAction = std::move(onBtnClick);
  mOnHideStartCallback = std::move(onHideStartCallback);
  // A fade left over from hide would pull the same alpha down to 0 while the new show runs. Its
  // finish step, which normally clears mHiding, may then never come, so the flag is reset here.
  mSeq.Kill();
  mHiding = false;
  if (auto* g = cg.Get()) g->alpha = 0;
  // IsShowing is true from here on, although the alpha of 0 keeps the screen unseen until the
  // curtain has closed.
  gameObject()->SetActive(true);
  StartTask(showTask(MakeHandle(this)), kShowTask);
}

// Static, with a handle in place of this: the screen can be destroyed during a wait, so self is
// tested after each one before it is used again.
platform::Task StartPauseScreen::showTask(Handle<StartPauseScreen> self) {
  {
    platform::Signal<> closed;
    BackCurtainAnimation::Show(closed.Callback());
    auto w = untilSet(closed);
    // When the curtain has already reported, the wait is skipped and the task goes on in the same
    // frame.
    if (!closed.Fired()) co_await w;
  }
  if (!self) co_return;
  // Level, resume state and available screens are read now, after the curtain, not at the time of
  // the Show call.
  self->fillTexts();
  {
    platform::Signal<> faded;
    auto& tw = self->app().tweens();
    Handle<platform::CanvasGroup> cgh = self->cg;
    self->mSeq = tw.CreateSequence();
    // Linear over 0.3 s, so alpha is 0.5 after 0.15 s. If the group is gone the getter gives the
    // target value and the setter does nothing.
    self->mSeq.Append(tw.To<float>([cgh] { return cgh ? cgh->alpha : 1.f; },
                                    [cgh](float a) {
                                      if (cgh) cgh->alpha = a;
                                    },
                                    1.f, kFadeSeconds)
                          .SetEase(platform::Ease::Linear));
    self->mSeq.OnComplete(faded.Callback());
    self->mSeq.SetLink(self.Get());
    auto w = untilSet(faded);
    co_await w;
  }
  if (!self) co_return;
  // A copy is called, so the running function survives if it calls Show and replaces the member.
  if (auto done = self->mOnShowComplete) done();
  self->mAdShowed = false;
  if (self->mCurType == ScreenType::Finish && RandomRange(0, 2) == 0) {
    // Set before the advert is asked for, so it stays true even when none was ready; hide then
    // asks for no second one on this form.
    self->mAdShowed = true;
    platform::Signal<> adDone;
    showAd(ads::PlacementId::game_next_level_before, adDone.Callback());
    auto w = untilSet(adDone);
    co_await w;
    if (!self) co_return;
  }
  // The last step: until here, presses are dropped by the ButtonsLive test in the handlers.
  self->setButtonsInteractable(true);
}

void StartPauseScreen::fillTexts() {
  // The finish form announces the next level but describes the one just played: with Level() at 4,
  // the button and title get 5 and the description gets 4.
  const int32_t level = GlobalGameData::Level();
  const bool finish = mCurType == ScreenType::Finish;
  if (auto* t = startContinueBtnText.Get()) {
    if (mCurType == ScreenType::Pause) t->SetText(LocalizationManager::GetLoca("key_continue_btn"));
    // A level left in the middle is continued, not started.
    else if (!finish && GlobalGameData::LevelToResume()) t->SetText(LocaFormat("key_startscreen_resume_btn", level));
    else t->SetText(LocaFormat("key_startscreen_play_btn", finish ? level + 1 : level));
  }
  if (auto* t = titleText.Get()) {
    t->SetText(mCurType == ScreenType::Pause ? LocalizationManager::GetLoca("key_pausescreen_title")
                                             : LocaFormat("key_ingame_level_panel", finish ? level + 1 : level));
  }
  if (auto* d = descrText.Get()) {
    d->gameObject()->SetActive(finish);
    if (finish) d->SetText(LocaFormat("key_finishscreen_descr", level));
  }
  if (auto* c = confettiGO.Get()) c->SetActive(finish);
  // Options and help only when the layout has their screens; restart only while paused.
  if (auto* b = optionsBtn.Get()) b->gameObject()->SetActive(UIManager::GetOptionsScreen() != nullptr);
  if (auto* b = helpBtn.Get()) b->gameObject()->SetActive(UIManager::GetHelpScreen() != nullptr);
  if (auto* b = restartBtn.Get()) b->gameObject()->SetActive(mCurType == ScreenType::Pause);
  if (auto* b = startContinueBtn.Get()) {
    b->gameObject()->SetActive(true);
    // Alone in the window, the main button takes its middle.
    const bool row = (optionsBtn && optionsBtn->gameObject()->ActiveSelf()) || (helpBtn && helpBtn->gameObject()->ActiveSelf()) ||
                     (restartBtn && restartBtn->gameObject()->ActiveSelf());
    // Reads the active flags set just above, so it has to come after them. On pause the restart
    // button is active and y is 50; on a start form without options and help it is 0.
    if (auto* rt = b->gameObject()->GetComponent<platform::RectTransform>()) rt->SetAnchoredY(row ? 50.f : 0.f);
  }
}

void StartPauseScreen::onStartContinueClick() {
  if (!ButtonsLive()) return;
  // Comes before the life check, so the guide goes away even when the press only opens the refill
  // screen.
  if (!startContinueBtnText || startContinueBtnText->text != CONTINUE_CAPTION) {
    if (hideGuide) hideGuide();
  }
  if (GlobalGameData::LifeCount() <= 0) {
    // No life to play with: the refill screen opens over this one, which stays.
    UIManager::LifeRefillScreenShow(LifeRefillScreenPanelTypes::Lifes, nullptr, nullptr, false);
    return;
  }
  // A level starts from the start screen only: Continue from pause goes on with the level
  // (its counters stay), and a press with no life starts nothing.
  if (mCurType == ScreenType::Start) TJ::inst().StartLevel();
  AudioManager::OpenAudio(AudioType::CLICK_BTN);
  // Only Continue from pause opens the curtain; after Start and Finish it is left closed.
  hide(mCurType == ScreenType::Pause, BtnTypes::Play);
}

// Unlike the main button, this path checks no life count.
void StartPauseScreen::HideWithRestartBtn() {
  if (!ButtonsLive()) return;
  AudioManager::OpenAudio(AudioType::CLICK_BTN);
  hide(false, BtnTypes::Restart);
}

void StartPauseScreen::onOptionsClick() {
  if (!ButtonsLive()) return;
  if (auto* s = UIManager::GetOptionsScreen()) s->DoShow(nullptr);
}

void StartPauseScreen::onHelpClick() {
  if (!ButtonsLive()) return;
  if (auto* s = UIManager::GetHelpScreen()) s->DoShow(nullptr);
}

// The buttons go dead first, so a second press stops at ButtonsLive and cannot start another hide.
void StartPauseScreen::hide(bool hideCurtain, BtnTypes report) {
  mSeq.Kill();
  setButtonsInteractable(false);
  // Keeps Animating true while the curtain opens, when the fade sequence is already over.
  mHiding = true;
  if (auto* c = confettiGO.Get()) c->SetActive(false);
  if (auto cb = mOnHideStartCallback) cb();
  Handle<StartPauseScreen> self = MakeHandle(this);
  // After the fade (and the curtain, when it opens): the screen goes, then the advert of the
  // moment, then the report. Every step is a callback, none waits on this screen's tasks.
  auto finish = [self, report] {
    if (!self) return;
    self->mHiding = false;
    const ScreenType type = self->mCurType;
    const bool adShowed = self->mAdShowed;
    self->gameObject()->SetActive(false);
    // These two cases report at once: a restart gets no advert, and neither does a finish form
    // that asked for one while appearing.
    if (report == BtnTypes::Restart || (type == ScreenType::Finish && adShowed)) {
      self->report(report);
      return;
    }
    const ads::PlacementId placement = type == ScreenType::Start   ? ads::PlacementId::start_level_start
                                       : type == ScreenType::Pause ? ads::PlacementId::pause_resume
                                                                   : ads::PlacementId::game_next_level;
    // The screen is already inactive while the advert runs; the button callback waits in its
    // member until report.
    showAd(placement, [self, report] {
      if (self) self->report(report);
    });
  };
  auto& tw = app().tweens();
  Handle<platform::CanvasGroup> cgh = cg;
  mSeq = tw.CreateSequence();
  // Starts from the current alpha, and a missing group reads as 0, the target.
  mSeq.Append(tw.To<float>([cgh] { return cgh ? cgh->alpha : 0.f; },
                           [cgh](float a) {
                             if (cgh) cgh->alpha = a;
                           },
                           0.f, kFadeSeconds)
                  .SetEase(platform::Ease::Linear));
  mSeq.OnComplete([hideCurtain, finish] {
    if (hideCurtain) BackCurtainAnimation::Hide(finish);
    else finish();
  });
}

void StartPauseScreen::report(BtnTypes b) {
  // Emptied before the call, because the callback may call Show, which stores a new callback that
  // clearing afterwards would wipe. The explicit null is needed since a moved-from std::function
  // has no specified content.
  auto cb = std::move(mOnBtnClickAction);
  mOnBtnClickAction = nullptr;
  if (cb) cb(b);
}

// --- Layout ---------------------------------------------------------------------------------

StartPauseScreen* BuildStartPauseScreen(const UiArt& art, platform::GameObject* layer) {
  using platform::Vec2;
  platform::GameObject* s = kit::Fill(layer, "StartPauseScreen");
  // Sits on the root, so the one alpha driven by showTask and hide fades the title, window and
  // confetti together.
  auto* group = s->AddComponent<platform::CanvasGroup>();
  // A soft dimmer over the curtain, so the menu reads as one piece.
  platform::GameObject* dim = kit::Fill(s, "Dimmer");
  kit::AddImage(dim, nullptr, {kit::kDim.r, kit::kDim.g, kit::kDim.b, 0.35f}, true);

  // Game title across the top.
  platform::GameObject* title = kit::Node(s, "GameTitle", {0.5f, 1}, {0, -175}, {660, 170});
  auto* titleText = kit::AddText(title, LocalizationManager::GetLoca("key_game_title"), 128, kit::kGold,
                                 platform::TextAlign::Center, 7, {0.35f, 0.15f, 0.02f, 1});
  titleText->wrap = false;
  titleText->bestFit = true;
  titleText->minSize = 60;
  titleText->maxSize = 128;

  // (a little below the middle: the title needs its room at the top)
  kit::Window w = kit::MakeWindow(art, s, "Window", {820, 440}, LocaFormat("key_ingame_level_panel", GlobalGameData::Level()));
  platform::GameObject* body = w.body;
  platform::GameObject* descr = kit::Node(body, "Descr", {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-60, 70});
  auto* descrText = kit::AddText(descr, "", 44, kit::kInk);
  descrText->wrap = false;
  descrText->bestFit = true;
  descrText->minSize = 24;
  descrText->maxSize = 44;

  // The caption is empty here because fillTexts writes it at each show.
  auto* play = kit::MakeButton(art, body, "StartContinueBtn", "green", "", {0.5f, 0.5f}, {0, 50}, {560, 140}, "icon_play");
  auto* playText = play->gameObject()->GetComponentInChildren<platform::Text>(true);
  if (playText) {
    playText->fontSize = 56;
    playText->bestFit = true;
    playText->minSize = 28;
    playText->maxSize = 56;
  }
  // Restart, options and help share one row. At 230 wide and centred on 0, -250 and 250 they span
  // -365 to 365 with gaps of 20, inside the 820 wide window.
  auto* restart = kit::MakeButton(art, body, "RestartBtn", "orange", LocalizationManager::GetLoca("key_lifelose_replay_btn"),
                                  {0.5f, 0}, {0, 70}, {230, 96});
  auto* options = kit::MakeButton(art, body, "OptionsBtn", "blue",
                                  LocalizationManager::GetLoca("key_startscreen_options_btn"), {0.5f, 0}, {-250, 70},
                                  {230, 96});
  auto* help = kit::MakeButton(art, body, "HelpBtn", "blue", LocalizationManager::GetLoca("key_startscreen_help_btn"),
                               {0.5f, 0}, {250, 70}, {230, 96});

  // Confetti of the finish form: stars scattered over the window's top.
  platform::GameObject* confetti = kit::Node(s, "Confetti", {0.5f, 0.5f}, {0, 300}, {900, 200});
  const Vec2 spots[] = {{-380, 20}, {-250, 70}, {-120, 10}, {120, 60}, {250, 0}, {390, 50}};
  // The bound has to match the number of entries in spots. With 64 wide stars the outermost edges
  // lie at -412 and 422, within the 900 wide node.
  for (int i = 0; i < 6; ++i) {
    platform::GameObject* star = kit::Node(confetti, "Star" + std::to_string(i), {0.5f, 0.5f}, spots[i], {64, 64});
    kit::AddImage(star, art.Get("icon_star"));
  }

  auto* screen = s->AddComponent<StartPauseScreen>();
  screen->cg = MakeHandle(group);
  screen->startContinueBtn = MakeHandle(play);
  // On the pause form the pause key (P or Space) continues the level, as the main button does.
  platform::AddKeyShortcut(play, platform::Key::Pause, [screen = MakeHandle(screen)] {
    return screen && screen->CurrentType() == StartPauseScreen::ScreenType::Pause;
  });
  screen->startContinueBtnText = MakeHandle(playText);
  screen->restartBtn = MakeHandle(restart);
  screen->optionsBtn = MakeHandle(options);
  screen->helpBtn = MakeHandle(help);
  screen->descrText = MakeHandle(descrText);
  // This is the window's caption, not the local titleText above, which is the game title and does
  // not change with the form.
  screen->titleText = MakeHandle(w.title);
  screen->confettiGO = MakeHandle(confetti);
  // Left inactive; Show is what activates it.
  s->SetActive(false);
  return screen;
}

}  // namespace korvix::ui
