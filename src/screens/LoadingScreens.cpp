/*
 * Runs the startup splash and the level-loading overlay, and builds the object tree of both. The
 * splash registers in a file-level pointer when it wakes, static calls reach it through that
 * pointer, and the start of its hide clears it before the fade. The preloader's Show starts a
 * delayed task that reveals the spinner and may later ask for a hide. A serial number, raised by
 * Show and by a Hide on a visible screen, tells a hide that waits for the spinner's animation
 * whether it has been overtaken.
 */
#include "screens/LoadingScreens.h"

#include <memory>

#include "content/Localization.h"
#include "platform/Log.h"
#include "screens/ScreenFrame.h"
#include "screens/UiKit.h"

namespace korvix::ui {

using korvix::localization::LocalizationManager;
using platform::Handle;
using platform::MakeHandle;

namespace {
// Not an owner: Awake sets it, and Hide or OnDestroy clears it, so null means that no splash is
// taking progress.
GamePrestartScreen* sPrestart = nullptr;
}

// --- GamePrestartScreen ---------------------------------------------------------------------

GamePrestartScreen* GamePrestartScreen::Instance() { return sPrestart; }

void GamePrestartScreen::SetProgress(float value) {
  if (sPrestart) sPrestart->SetProgressValue(value);
}

// Without a registered splash the callback runs inside this call, so the caller continues either
// way. A splash that is already fading counts as none, so a second call completes before the first
// fade ends.
void GamePrestartScreen::HideIfShown(std::function<void()> complete) {
  if (sPrestart) sPrestart->Hide(std::move(complete));
  else if (complete) complete();
}

void GamePrestartScreen::Awake() {
  sPrestart = this;
  Show();
}

void GamePrestartScreen::OnDestroy() {
  mSeq.Kill();
  // The check keeps a splash that goes late from clearing the pointer of a newer one that has
  // registered since.
  if (sPrestart == this) sPrestart = nullptr;
}

void GamePrestartScreen::Show() {
  // A fade still running would go on lowering the alpha that is set to 1 below.
  mSeq.Kill();
  gameObject()->SetActive(true);
  if (auto* b = backImg.Get()) b->color = BackColor;
  if (auto* g = cg.Get()) g->alpha = 1;
  SetProgressValue(0);
}

void GamePrestartScreen::SetProgressValue(float val) {
  // Values are held to the range 0 to 1, so 1.3 fills the bar and -0.2 empties it. Setting without
  // notifying keeps the slider's change listeners out of it.
  if (auto* s = progressSlider.Get()) s->SetValueWithoutNotify(val < 0 ? 0 : (val > 1 ? 1 : val));
}

void GamePrestartScreen::Hide(std::function<void()> complete) {
  // From here on the flow's calls no longer reach this overlay.
  if (sPrestart == this) sPrestart = nullptr;
  mSeq.Kill();
  // While it fades, taps go through to the start screen below.
  if (auto* g = cg.Get()) g->blocksRaycasts = false;
  auto& tw = app().tweens();
  // The tween's callbacks run on later frames, so they hold handles and test them instead of
  // keeping raw pointers to objects that may be gone.
  Handle<platform::CanvasGroup> cgh = cg;
  Handle<GamePrestartScreen> self = MakeHandle(this);
  mSeq = tw.CreateSequence();
  mSeq.Append(tw.To<float>([cgh] { return cgh ? cgh->alpha : 0.f; },
                           [cgh](float a) {
                             if (cgh) cgh->alpha = a;
                           },
                           0.f, kHideSeconds)
                  .SetEase(platform::Ease::Linear));
  // The callback runs while the splash object still exists, so what it brings up is there before
  // the splash goes. It may itself remove the splash, hence the test of self after it.
  mSeq.OnComplete([self, complete] {
    if (complete) complete();
    if (self) self->app().world().Destroy(self->gameObject());
  });
  mSeq.SetLink(this);
}

// --- PreloaderScreen ------------------------------------------------------------------------

void PreloaderScreen::Show(float delay, float hideAfterSecs) {
  indicatorShowShowDelay = delay;
  mHideAfterSec = hideAfterSecs;
  // Outdates a hide that is still waiting for the spinner: if it took serial 4, this makes 5, and
  // its callback finds the mismatch and leaves the screen open.
  ++mHideSerial;
  if (auto* p = preloader.Get()) p->gameObject()->SetActive(false);
  showScreen(nullptr, 0.68f);
  // The wait of an earlier Show must end first, or it would reveal the spinner on the old
  // schedule.
  StopTask(kTask);
  StartTask(run(MakeHandle(this), delay, hideAfterSecs), kTask);
}

// Static and given a handle, because the screen may be destroyed during a wait; self is tested
// after each one. The two times add up: Show(1, 5) reveals the spinner after 1 second and asks for
// the hide after 6.
platform::Task PreloaderScreen::run(Handle<PreloaderScreen> self, float delay, float hideAfterSecs) {
  if (delay > 0) co_await platform::Wait(delay);
  if (!self) co_return;
  if (auto* p = self->preloader.Get()) {
    p->gameObject()->SetActive(true);
    p->ShowAnimate();
  }
  // With -1 or less the screen stays until someone calls Hide; 0 asks for the hide as soon as the
  // spinner has been started.
  if (hideAfterSecs > -1) {
    if (hideAfterSecs > 0) co_await platform::Wait(hideAfterSecs);
    if (!self) co_return;
    // Hide from a tween callback: hiding ends this screen's tasks, this one included.
    Handle<PreloaderScreen> h = self;
    self->app().tweens().DelayedCall(0, [h] {
      if (h) h->Hide(nullptr);
    });
  }
}

void PreloaderScreen::Hide(std::function<void()> complete) {
  platform::Log::Info("PreloaderScreen:Hide");
  // An inactive screen has nothing to animate, so the callback runs at once and the serial and
  // task stay untouched.
  if (!gameObject()->ActiveInHierarchy()) {
    if (complete) complete();
    return;
  }
  StopTask(kTask);
  // A second Hide outdates the first too: the first then only runs its callback, and the second
  // closes the screen.
  const int serial = ++mHideSerial;
  Handle<PreloaderScreen> self = MakeHandle(this);
  auto then = [self, serial, complete] {
    // A Show that came in meanwhile wins: this hide no longer applies.
    if (!self || self->mHideSerial != serial) {
      // Still called when this hide is overtaken or the screen is gone, so a caller waiting on it
      // is not left hanging.
      if (complete) complete();
      return;
    }
    self->hideScreen(complete);
  };
  CirclePreloader* p = preloader.Get();
  // During the delay the spinner is not up yet, so there is no animation to wait for and the
  // screen closes straight away.
  if (p && p->gameObject()->ActiveInHierarchy()) p->HideAnimate(then);
  else then();
}

// --- Layouts --------------------------------------------------------------------------------

GamePrestartScreen* BuildGamePrestartScreen(const UiArt& art, platform::GameObject* layer) {
  platform::GameObject* s = kit::Fill(layer, "GamePrestartScreen");
  auto* group = s->AddComponent<platform::CanvasGroup>();
  platform::GameObject* back = kit::Fill(s, "Back");
  auto* backImg = kit::AddImage(back, art.Get("backdrop"), platform::Color::White(), true);
  platform::GameObject* title = kit::Node(s, "Title", {0.5f, 0.5f}, {0, 140}, {1400, 200});
  kit::AddText(title, LocalizationManager::GetLoca("key_game_title"), 150, kit::kGold, platform::TextAlign::Center, 8,
               {0.35f, 0.15f, 0.02f, 1});
  platform::GameObject* icon = kit::Node(s, "Icon", {0.5f, 0.5f}, {0, -40}, {150, 150});
  kit::AddImage(icon, art.Get("icon_magnifier"));

  platform::GameObject* bar = kit::Node(s, "Progress", {0.5f, 0}, {0, 200}, {820, 50});
  kit::AddSliced(bar, art.Get("progress_bg"));
  // Stretched over the bar with 12 units taken off each way: 820 by 50 becomes 808 by 38, a margin
  // of 6 on every side.
  platform::GameObject* area = kit::Node(bar, "FillArea", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-12, -12});
  platform::GameObject* fill = kit::Node(area, "Fill", {0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  kit::AddSliced(fill, art.Get("progress_fill"));
  auto* slider = bar->AddComponent<platform::Slider>();
  slider->fillRect = MakeHandle(fill->GetComponent<platform::RectTransform>());
  // The bar only displays progress: it takes no input, and without a transition it gets no
  // disabled look for that.
  slider->interactable = false;
  slider->transition = platform::SelectableTransition::None;
  platform::GameObject* caption = kit::Node(s, "Caption", {0.5f, 0}, {0, 270}, {820, 60});
  kit::AddText(caption, LocalizationManager::GetLoca("key_loading"), 38, kit::kCream, platform::TextAlign::Center, 3);

  // Build it into an inactive layer: its fields are set before it wakes and shows itself.
  auto* screen = s->AddComponent<GamePrestartScreen>();
  screen->cg = MakeHandle(group);
  screen->backImg = MakeHandle(backImg);
  screen->progressSlider = MakeHandle(slider);
  return screen;
}

PreloaderScreen* BuildPreloaderScreen(const UiArt& art, platform::GameObject* layer) {
  platform::GameObject* s = kit::Fill(layer, "PreloaderScreen");
  auto* dim = kit::MakeDimmer(s);
  platform::GameObject* win = kit::Node(s, "Window", {0.5f, 0.5f}, {0, 0}, {520, 300});
  kit::AddSliced(win, art.Get("panel_dark"));
  platform::GameObject* caption = kit::Node(win, "Caption", {0.5f, 0}, {0, 50}, {480, 60});
  kit::AddText(caption, LocalizationManager::GetLoca("key_loading"), 40, kit::kCream, platform::TextAlign::Center, 3);
  CirclePreloader* busy = MakeBusyIndicator(art, win, {0.5f, 1}, {0, -110}, 130);
  auto* screen = s->AddComponent<PreloaderScreen>();
  screen->backgroundFaderImg = MakeHandle(dim);
  screen->windowRt = MakeHandle(win->GetComponent<platform::RectTransform>());
  screen->preloader = MakeHandle(busy);
  s->SetActive(false);
  return screen;
}

}  // namespace korvix::ui
