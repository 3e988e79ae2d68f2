/*
 * Runs the show and hide transitions of modal screens and keeps the lists that say which screens
 * are open. A show first lets HideLastActive list a popup and hide the one below it; showSteps
 * then activates the screen, fades the dimmer and scales the window. A hide animates the other
 * way, deactivates the screen and lets ShowLastActive reopen the popup below. Both directions
 * share mShowSeq, so starting one kills the other. Callbacks may destroy a screen, so completions
 * hold it by handle and check it again after running them.
 */
#include "screens/BaseScreen.h"

#include <algorithm>
#include <memory>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "shop/NivraUIManager.h"
#include "util/Access.h"

namespace korvix::ui {

using platform::Ease;
using platform::Handle;
using platform::MakeHandle;

// --- ScreenShell ------------------------------------------------------------------------------

std::function<void(bool)> ScreenShell::setHuTui;
std::function<void(bool)> ScreenShell::setYans;
std::function<bool()> ScreenShell::pauseShowsContinue;

// An installed function replaces the publisher shell's own switch; the two are not both called.
void ScreenShell::SetHuTui(bool on) {
  if (setHuTui) setHuTui(on);
  else if (auto* shell = Nivra::UIManager::Inst()) shell->SetHuTui(on);
}

void ScreenShell::SetYans(bool on) {
  if (setYans) setYans(on);
  else if (auto* shell = Nivra::UIManager::Inst()) shell->SetYans(on);
}

bool ScreenShell::PauseScreenShowsContinue() {
  if (pauseShowsContinue) return pauseShowsContinue();
  // The shell knows the start/pause screen's caption when the game has told it.
  if (Nivra::UIManager::Hooks.startPauseButton) {
    // No caption counts as not showing the continue text, so hideScreen then goes on with its
    // hand-back.
    auto caption = Nivra::UIManager::Hooks.startPauseButton();
    return caption && *caption == Nivra::UIManager::kContinueText;
  }
  return false;
}

void ScreenShell::Reset() {
  setHuTui = nullptr;
  setYans = nullptr;
  pauseShowsContinue = nullptr;
}

// --- Stacks -----------------------------------------------------------------------------------

std::vector<Handle<BaseScreen>> BaseScreen::s_ActivePopups;

namespace {
ScreenTypes s_currentScreenType = ScreenTypes::Other;
std::vector<Handle<platform::Component>> s_openScreens;
// Holds the screens that have run Awake, popups or not, whether or not they are open now;
// AnyActive searches it.
std::vector<Handle<BaseScreen>> s_allScreens;

// Drops handles whose object is gone. The list functions run it first because they dereference the
// last entries without a null check of their own.
void Prune() {
  std::erase_if(BaseScreen::s_ActivePopups, [](const Handle<BaseScreen>& h) { return !h; });
  std::erase_if(s_openScreens, [](const Handle<platform::Component>& h) { return !h; });
  std::erase_if(s_allScreens, [](const Handle<BaseScreen>& h) { return !h; });
}

bool Listed(const BaseScreen* s) {
  return std::any_of(BaseScreen::s_ActivePopups.begin(), BaseScreen::s_ActivePopups.end(),
                     [s](const Handle<BaseScreen>& h) { return h.Get() == s; });
}
}  // namespace

ScreenTypes BaseScreen::CurrentScreenType() { return s_currentScreenType; }
void BaseScreen::SetCurrentScreenType(ScreenTypes t) { s_currentScreenType = t; }

// The reference is to the live list, pruned at this moment; an entry can still die while the
// caller keeps the reference.
std::vector<Handle<platform::Component>>& BaseScreen::OpenScreens() {
  Prune();
  return s_openScreens;
}

void BaseScreen::PushOpenScreen(platform::Component* screen) {
  if (!screen) return;
  // Removing first keeps one entry per screen and moves a reopened one to the top: pushing A onto
  // [A, B] gives [B, A].
  RemoveOpenScreen(screen);
  s_openScreens.push_back(MakeHandle(screen));
}

void BaseScreen::RemoveOpenScreen(const platform::Component* screen) {
  std::erase_if(s_openScreens, [screen](const Handle<platform::Component>& h) { return !h || h.Get() == screen; });
}

bool BaseScreen::AnyActive() {
  Prune();
  return std::any_of(s_allScreens.begin(), s_allScreens.end(), [](const Handle<BaseScreen>& h) {
    return h && h->gameObject() && h->gameObject()->ActiveInHierarchy();
  });
}

void BaseScreen::ResetForTests() {
  s_ActivePopups.clear();
  s_openScreens.clear();
  s_allScreens.clear();
  s_currentScreenType = ScreenTypes::Other;
}

// --- Lifecycle --------------------------------------------------------------------------------

void BaseScreen::Awake() {
  Prune();
  s_allScreens.push_back(MakeHandle(this));
  auto* g = gameObject()->GetComponent<platform::CanvasGroup>();
  // setInputBlocked works through this group, so a layout without one gets it here.
  if (!g) g = gameObject()->AddComponent<platform::CanvasGroup>();
  mGroup = MakeHandle(g);
  OnCreate();
}

void BaseScreen::Start() { OnFirstFrame(); }

void BaseScreen::OnDisable() {
  // A screen switched off from outside (not through hideScreen) leaves the stack of open
  // screens; a popup stays listed, as it does when hidden while not on top.
  mShowSeq.Kill();
  RemoveOpenScreen(this);
  // hideScreen blocks input and does not lift the block itself; that happens here when the screen
  // is deactivated.
  setInputBlocked(false);
}

void BaseScreen::OnDestroy() {
  mShowSeq.Kill();
  RemoveOpenScreen(this);
  std::erase_if(s_ActivePopups, [this](const Handle<BaseScreen>& h) { return !h || h.Get() == this; });
  OnDestroyHook();
}

// Points the layout references of a clone at the clone's own parts. mGroup is not among them
// because Awake finds or adds it on the object itself.
void BaseScreen::RemapReferences(const platform::CloneMap& m) {
  m.Remap(backgroundFaderImg);
  m.Remap(windowRt);
  m.Remap(backButton);
}

void BaseScreen::setInputBlocked(bool blocked) {
  if (mGroup) mGroup->interactable = !blocked;
}

// --- Show and hide ------------------------------------------------------------------------------

void BaseScreen::showScreen(std::function<void()> completeCallback, float customFadeValue) {
  float targetScale = 1.0f;
  if (OpensWithNativeAd()) {
    // The smaller window scale and the ad panel go together: a screen that opens with the panel
    // stops at 0.8 of full size.
    targetScale = 0.8f;
    ScreenShell::SetYans(true);
  }
  ScreenShell::SetHuTui(false);
  // Hiding the popup below can take up to 0.4 seconds, and this screen may be destroyed in that
  // time, so the continuation checks the handle before it goes on.
  Handle<BaseScreen> self = MakeHandle(this);
  HideLastActive([self, completeCallback = std::move(completeCallback), customFadeValue, targetScale]() mutable {
    if (self) self->showSteps(std::move(completeCallback), customFadeValue, targetScale);
  });
}

void BaseScreen::showSteps(std::function<void()> completeCallback, float customFadeValue, float targetScale) {
  gameObject()->SetActive(true);
  mShowSeq.Kill();
  if (!isPopup) PushOpenScreen(this);
  OnShowStartEvent.Invoke(this);
  // A start handler may have destroyed the screen, and nothing below may touch it then.
  if (!gameObject()) return;

  Handle<BaseScreen> self = MakeHandle(this);
  // The caller's callback runs before the buttons are freed and before the done event. It may
  // destroy the screen, so self is checked after it, not before.
  auto done = [self, completeCallback = std::move(completeCallback)] {
    if (completeCallback) completeCallback();
    if (self) {
      self->setInputBlocked(false);
      self->OnShowDoneEvent.Invoke(self.Get());
    }
  };
  // With neither dimmer nor window there is nothing to animate, and the show completes within this
  // call.
  if (!backgroundFaderImg && !windowRt) {
    done();
    return;
  }
  auto& tw = app().tweens();
  setInputBlocked(true);
  mShowSeq = tw.CreateSequence();
  bool any = false;
  if (auto* fader = backgroundFaderImg.Get()) {
    // The dimmer starts from clear on every show, also when an interrupted hide left it half
    // faded.
    fader->SetAlpha(0);
    auto h = backgroundFaderImg;
    mShowSeq.Append(tw.To<float>([h] { return h ? h->Alpha() : 0.f; }, [h](float a) { if (h) h->SetAlpha(a); },
                                 customFadeValue, kShowFadeSeconds)
                        .SetEase(Ease::Linear)
                        .SetLink(fader));
    any = true;
  }
  if (auto* w = windowRt.Get()) {
    w->gameObject()->SetLocalScale({0, 0});
    auto t = tw.Scale(w->gameObject(), targetScale, kShowScaleSeconds).SetEase(korvix::Access::PopEase());
    // Joined, the scale runs beside the fade, so the show lasts as long as the longer one: 0.5
    // seconds with both parts, 0.4 with the window alone.
    if (any) mShowSeq.Join(t);
    else mShowSeq.Append(t);
  }
  mShowSeq.SetLink(this).OnComplete(std::move(done));
}

void BaseScreen::hideScreen(std::function<void()> completeCallback) {
  mShowSeq.Kill();
  Handle<BaseScreen> self = MakeHandle(this);
  // The order matters: the screen is inactive and off the open list before the caller hears of it,
  // and the popup below reopens last. If this hide was started by a newer popup, the callback
  // opens that popup, and ShowLastActive then does nothing because this screen is no longer on
  // top.
  auto done = [self, completeCallback = std::move(completeCallback)] {
    if (!self) {
      if (completeCallback) completeCallback();
      return;
    }
    self->gameObject()->SetActive(false);
    RemoveOpenScreen(self.Get());
    if (completeCallback) completeCallback();
    if (!self) return;
    self->OnHideEvent.Invoke(self.Get());
    if (self) self->ShowLastActive(nullptr);
  };
  if (!backgroundFaderImg && !windowRt) {
    done();
  } else {
    auto& tw = app().tweens();
    setInputBlocked(true);
    mShowSeq = tw.CreateSequence();
    bool any = false;
    if (auto* fader = backgroundFaderImg.Get()) {
      auto h = backgroundFaderImg;
      // Fades from the alpha the dimmer has now, so a hide that cuts a show short does not jump to
      // full darkness first.
      mShowSeq.Append(tw.To<float>([h] { return h ? h->Alpha() : 0.f; }, [h](float a) { if (h) h->SetAlpha(a); }, 0.f,
                                   kHideFadeSeconds)
                          .SetEase(Ease::Linear)
                          .SetLink(fader));
      any = true;
    }
    if (auto* w = windowRt.Get()) {
      auto t = tw.Scale(w->gameObject(), 0.f, kHideScaleSeconds).SetEase(Ease::InCubic);
      if (any) mShowSeq.Join(t);
      else mShowSeq.Append(t);
    }
    mShowSeq.SetLink(this).OnComplete(std::move(done));
  }
  // The hand-back to the shell's cross-promotion panel, unless the pause screen is up.
  if (!ScreenShell::PauseScreenShowsContinue()) {
    // The delay counts from the start of the hide, so at 0.5 seconds the panels switch 0.1 after
    // the 0.4 second fade ends. Without an animation, done() has already run and may have
    // destroyed this screen, so the lookup goes through App::Get() and not through a member.
    if (auto* a = platform::App::Get())
      a->tweens().DelayedCall(kHuTuiDelay, [] {
        platform::Log::Info("hideScreen");
        ScreenShell::SetYans(false);
        ScreenShell::SetHuTui(true);
      });
  }
}

// Does at once what the delayed call in hideScreen does, without the delay or the check of the
// pause screen.
void BaseScreen::SetHuTuiPanel() {
  platform::Log::Info("hideScreen");
  ScreenShell::SetYans(false);
  ScreenShell::SetHuTui(true);
}

void BaseScreen::HideLastActive(std::function<void()> complete) {
  Prune();
  // A popup already listed is being reopened by ShowLastActive or shown again, and must not be
  // added twice or hide its neighbour. With [A] open, showing B makes the list [A, B] and hides A;
  // A stays listed so that it can come back.
  if (isPopup && !Listed(this)) {
    s_ActivePopups.push_back(MakeHandle(this));
    if (s_ActivePopups.size() > 1) {
      BaseScreen* previous = s_ActivePopups[s_ActivePopups.size() - 2].Get();
      // The new popup opens once the one below has finished hiding.
      previous->hideScreen(std::move(complete));
      return;
    }
  }
  if (complete) complete();
}

void BaseScreen::ShowLastActive(std::function<void()> complete) {
  Prune();
  // Only the top popup reopens the one below. With [A, B], closing B leaves [A] and shows A again;
  // hiding A while B is on top changes nothing here.
  if (isPopup && !s_ActivePopups.empty() && s_ActivePopups.back().Get() == this) {
    s_ActivePopups.pop_back();
    if (!s_ActivePopups.empty()) {
      // The popup comes back with the default dimmer alpha, whatever value it was first shown
      // with.
      s_ActivePopups.back()->showScreen(std::move(complete), kDefaultFade);
      return;
    }
  }
  if (complete) complete();
}

bool BaseScreen::OnBackKey() {
  auto* b = backButton.Get();
  // A missing, hidden or disabled button leaves the key unused, so the caller can offer it
  // elsewhere.
  if (!b || !b->gameObject()->ActiveInHierarchy() || !b->IsInteractable()) return false;
  b->Press();
  return true;
}

}  // namespace korvix::ui

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"BaseScreen", &korvix::ui::BaseScreen::ResetForTests};
// ScreenShell keeps its own static functions, which ResetForTests does not clear, so it needs a
// registration of its own.
const platform::StaticState::Registration kReset2{"ScreenShell", &korvix::ui::ScreenShell::Reset};
}  // namespace
