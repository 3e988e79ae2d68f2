/*
 * Plays adverts on the desktop as a timed card and turns its ending into a yes or no for the
 * caller. The bridge's OpenAd answers false at once when the mode, a missing game or a card
 * already showing rules the advert out; otherwise it hands the callback to a new card. The card
 * counts down in Update, and its end, a skip or its destruction all lead to one answer guarded by
 * mAnswered. The static s_current joins the two halves: through it the bridge sees, and can close,
 * the card on screen.
 */
#include "shop/DesktopAdverts.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "shop/ShellWidgets.h"

namespace korvix::shell {

using namespace platform;

// The match is exact and case-sensitive, so "Normal" gives nullopt and the caller decides what an
// unknown word means. The three words are the ones ToString writes, so a mode survives the round
// trip.
std::optional<DesktopAdsMode> ParseDesktopAdsMode(const std::string& text) {
  if (text == "normal") return DesktopAdsMode::Normal;
  if (text == "never-ready") return DesktopAdsMode::NeverReady;
  if (text == "fail") return DesktopAdsMode::Fail;
  return std::nullopt;
}

const char* ToString(DesktopAdsMode mode) {
  switch (mode) {
    case DesktopAdsMode::Normal: return "normal";
    case DesktopAdsMode::NeverReady: return "never-ready";
    case DesktopAdsMode::Fail: return "fail";
  }
  // Reached only by a value outside the three enumerators, for example one made by a cast.
  return "normal";
}

// ---- the card ---------------------------------------------------------------------------------

Handle<DesktopAdCard> DesktopAdCard::s_current;

// Builds the whole card on its own canvas and returns it already counting. The callback is kept
// until the card is answered, which happens in a later Update, on a button press, through Finish
// or Close, or on destruction, but not inside this call.
DesktopAdCard* DesktopAdCard::Open(World& w, const std::string& adName, double duration,
                                   std::function<void(bool)> done) {
  Canvas* canvas = CreateCanvas(w, "DesktopAdCard", kShellReference, 0.5f, kSortingOrder);
  GameObject* root = canvas->gameObject();
  if (!EventSystem::Current(w)) w.CreateObject("EventSystem", root)->AddComponent<EventSystem>();

  GameObject* back = Stretched(w, root, "Background");
  Box(back, {0.03f, 0.03f, 0.06f, 0.96f});  // covers and blocks the whole game
  GameObject* card = Placed(w, back, "Card", {0.5f, 0.5f}, {0, 0}, {820, 480});
  Box(card, {0.12f, 0.2f, 0.34f, 1});
  GameObject* stripe = Placed(w, card, "Stripe", {0.5f, 1}, {0, 0}, {820, 12});
  Box(stripe, {1, 0.75f, 0.2f, 1})->raycastTarget = false;

  GameObject* title = Placed(w, card, "Title", {0.5f, 1}, {0, -40}, {700, 60});
  // The player reads a Chinese card; the placement's name is for the log only.
  Text* titleText = Label(w, title, "广告", 40, {1, 0.92f, 0.7f, 1});
  titleText->bold = true;
  GameObject* sub = Placed(w, card, "Subtitle", {0.5f, 1}, {0, -104}, {700, 40});
  Label(w, sub, "奖励视频", 22, {0.8f, 0.85f, 0.95f, 1});

  GameObject* count = Placed(w, card, "Countdown", {0.5f, 0.5f}, {0, 10}, {300, 140});
  Text* countText = Label(w, count, "", 110, Color::White());
  countText->bold = true;

  GameObject* hint = Placed(w, card, "Hint", {0.5f, 0}, {0, 86}, {700, 36});
  Label(w, hint, "看完即可获得奖励", 22, {0.85f, 0.9f, 1, 1});

  GameObject* barBack = Placed(w, card, "Bar", {0.5f, 0}, {0, 40}, {700, 20});
  Box(barBack, {0.05f, 0.08f, 0.14f, 1})->raycastTarget = false;
  GameObject* barFill = Stretched(w, barBack, "Fill");
  Image* fill = Box(barFill, {1, 0.75f, 0.2f, 1});
  fill->raycastTarget = false;
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->fillOrigin = 0;
  fill->fillAmount = 0;

  Button* close = LabelButton(w, card, "CloseButton", "跳过", {1, 1}, {-16, -28}, {150, 52}, {0.35f, 0.35f, 0.45f, 1});

  auto* c = root->AddComponent<DesktopAdCard>();
  c->mAdName = adName;
  c->mDuration = duration;
  // A negative duration is stored as zero seconds left; Update then leaves the card waiting
  // instead of finishing it.
  c->mRemaining = duration > 0 ? duration : 0;
  c->mDone = std::move(done);
  c->titleText = MakeHandle(titleText);
  c->countdownText = MakeHandle(countText);
  c->progress = MakeHandle(fill);
  c->closeButton = MakeHandle(close);
  Handle<DesktopAdCard> self = MakeHandle(c);
  close->onClick.Add(c, [self] {
    if (self) self->Close();
  });
  // Fills in the number now, so the card does not start with the empty text it was built with.
  c->refresh();
  s_current = self;
  Log::Info(fmt::format("[DesktopAdverts] showing advert \"{}\" for {} s", adName, duration));
  return c;
}

void DesktopAdCard::refresh() {
  if (countdownText) {
    // Rounding up keeps the last second visible: 4.2 s left shows 5, 0.3 s shows 1, and 0 appears
    // only at the end. With a duration of 5 and 4 s left the bar stands at 1 - 4/5 = 0.2.
    const int secs = static_cast<int>(std::ceil(mRemaining));
    countdownText->SetText(mDuration > 0 ? std::to_string(secs) : "…");
  }
  // The duration test also prevents a division by zero; an untimed card keeps its bar empty.
  if (progress && mDuration > 0) progress->fillAmount = static_cast<float>(1.0 - mRemaining / mDuration);
}

void DesktopAdCard::Update() {
  if (mAnswered) return;
  Input& in = app().input();
  if (in.BackPressed()) {
    in.ConsumeBack();  // the back key skips the advert and goes no further
    Close();
    return;
  }
  // An untimed card still takes the back key above, but it has no countdown to run out.
  if (mDuration <= 0) return;
  // Adverts run on real time: a frozen game (time scale 0) does not stop them.
  mRemaining -= app().UnscaledDeltaTime();
  if (mRemaining <= 0) {
    // The last step usually overshoots, say to -0.01; clamping first makes the final picture read
    // 0 with a full bar.
    mRemaining = 0;
    refresh();
    Finish();
    return;
  }
  refresh();
}

// The order matters. mAnswered is set before Destroy, so OnDestroy does not answer again.
// s_current is cleared before the callback, so the callback may open the next advert without being
// told that one is on screen. The callback runs last and from a local, because the card may be
// gone by then.
void DesktopAdCard::answer(bool completed) {
  if (mAnswered) return;
  mAnswered = true;
  Log::Info(fmt::format("[DesktopAdverts] advert \"{}\" {}", mAdName, completed ? "watched to the end" : "closed early"));
  auto done = std::move(mDone);
  mDone = nullptr;
  if (s_current.Raw() == this) s_current.Reset();
  if (auto* w = gameObject()->world()) w->Destroy(gameObject());
  if (done) done(completed);
}

void DesktopAdCard::OnDestroy() {
  // Taken away by someone else (the scene was cleared): the waiting caller still gets its answer.
  if (!mAnswered) {
    mAnswered = true;
    if (s_current.Raw() == this) s_current.Reset();
    auto done = std::move(mDone);
    mDone = nullptr;
    Log::Info(fmt::format("[DesktopAdverts] advert \"{}\" went away unfinished", mAdName));
    if (done) done(false);
  }
}

// ---- the bridge -------------------------------------------------------------------------------

DesktopAdsBridge::DesktopAdsBridge(DesktopAdsMode mode, std::unique_ptr<PublisherBridge> inner, double cardSeconds)
    : mMode(mode), mInner(inner ? std::move(inner) : std::make_unique<DesktopPublisherBridge>()), mCardSeconds(cardSeconds) {}

// Fail mode reports ready as well, so the caller goes on to OpenAd and meets the failure there.
bool DesktopAdsBridge::IsAdReady(const std::string& adName) {
  const bool ready = mMode != DesktopAdsMode::NeverReady;
  Log::Info(fmt::format("[DesktopAdverts] advert \"{}\" is {}ready", adName, ready ? "" : "not "));
  return ready;
}

// With a callback, each path either answers false before returning or passes the callback to a
// card that answers later. Callers must therefore cope with an answer that arrives inside this
// call.
void DesktopAdsBridge::OpenAd(const std::string& adName, std::function<void(bool)> onDone) {
  if (!onDone) {
    Log::Info(fmt::format("[DesktopAdverts] advert \"{}\" opened without a card (nothing waits for it)", adName));
    return;
  }
  switch (mMode) {
    case DesktopAdsMode::NeverReady:
      Log::Info(fmt::format("[DesktopAdverts] advert \"{}\": not ready", adName));
      onDone(false);
      return;
    case DesktopAdsMode::Fail:
      Log::Info(fmt::format("[DesktopAdverts] advert \"{}\": playback failed", adName));
      onDone(false);
      return;
    case DesktopAdsMode::Normal: break;
  }
  App* app = App::Get();
  if (!app) {
    Log::Warn(fmt::format("[DesktopAdverts] advert \"{}\": no running game to show it in", adName));
    onDone(false);
    return;
  }
  // One card at a time: the newcomer is refused and the card already running keeps its callback
  // and its countdown.
  if (DesktopAdCard::Current()) {
    Log::Warn(fmt::format("[DesktopAdverts] advert \"{}\": another advert is on screen", adName));
    onDone(false);
    return;
  }
  DesktopAdCard::Open(app->world(), adName, mCardSeconds, std::move(onDone));
}

void DesktopAdsBridge::CloseAd(const std::string& adName) {
  // The name must match, so closing "load_msg" leaves a rewarded card alone. A card closed this
  // way answers false, like a skip. The wrapped bridge is told in either case.
  if (auto* card = DesktopAdCard::Current(); card && card->AdName() == adName) card->Close();
  mInner->CloseAd(adName);
}

void InstallDesktopAdverts(DesktopAdsMode mode, const std::string& channel) {
  Log::Info(std::string("[DesktopAdverts] adverts: ") + ToString(mode) + ", store channel: " + channel);
  PublisherBridge::Install(
      std::make_unique<DesktopAdsBridge>(mode, std::make_unique<platform::DesktopPublisherBridge>("", channel)));
}

}  // namespace korvix::shell
