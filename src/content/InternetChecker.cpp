/*
 * Keeps one availability flag in step with a repeating probe and passes each change on to the
 * registered buttons. Awake publishes the instance and hides the banner; Start launches probeLoop,
 * which gives each result to setAvailable and, after its pause, asks showAndHidePanel for the
 * banner if the network is missing. The static calls reach the checker through sInstance. The
 * probe settings live apart from it, so they can be set before a checker exists and outlast it.
 */
#include "content/InternetChecker.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "content/Localization.h"
#include "platform/App.h"
#include "platform/Http.h"
#include "platform/Log.h"
#include "platform/StaticState.h"
#include "platform/ui/RectTransform.h"

namespace korvix {

using platform::Log;

namespace {

// Not owned. Awake sets it, so the checker that woke last is the one the static calls use.
InternetChecker* sInstance = nullptr;

// `address` has three states: no value leaves the choice to the environment, "" turns the check
// off, and other text is the address to probe.
struct ProbeSettings {
  std::optional<std::string> address;  // set by SetProbeAddress ("" = off)
  bool envRead = false;
  std::string envAddress;
  double totalSecs = 10.0;
  double connectSecs = 5.0;
  bool offLogged = false;
};
ProbeSettings& Settings() {
  static ProbeSettings s;
  return s;
}

const platform::StaticState::Registration kReset{"InternetChecker", &InternetChecker::ResetForTests};

}  // namespace

// --- settings ------------------------------------------------------------------------------

std::optional<std::string> InternetChecker::NormalizeProbeAddress(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return std::nullopt;
  // The request facility takes https anywhere and plain http on this machine only.
  const platform::ParsedLocation loc = platform::ParseLocation(url);
  if (loc.kind != platform::ParsedLocation::Kind::Web) return std::nullopt;
  return url;
}

bool InternetChecker::SetProbeAddress(const std::string& url) {
  if (url.empty()) {
    // An empty string, not an absent value: an absent one would send ProbeAddress() to the
    // environment.
    Settings().address = std::string();
    return true;
  }
  auto normalized = NormalizeProbeAddress(url);
  if (!normalized) {
    Log::Warn(fmt::format("[InternetChecker] probe address '{}' refused: it must be https:// (or http:// on this "
                          "machine); the setting stays as it was",
                          url));
    return false;
  }
  Settings().address = *normalized;
  return true;
}

std::string InternetChecker::ProbeAddress() {
  ProbeSettings& s = Settings();
  if (s.address) return *s.address;
  if (!s.envRead) {
    // Set before the variable is looked at, so a refused address is logged once and later calls
    // simply return "".
    s.envRead = true;
    if (const char* env = std::getenv(kProbeUrlEnv); env && *env) {
      if (auto normalized = NormalizeProbeAddress(env))
        s.envAddress = *normalized;
      else
        Log::Warn(fmt::format("[InternetChecker] ${} '{}' refused: it must be https:// (or http:// on this machine)",
                              kProbeUrlEnv, env));
    }
  }
  return s.envAddress;
}

// Zero or a negative value brings back the default, 10 s or 5 s. The loop reads both before each
// request, so a change applies from the next probe on.
void InternetChecker::SetProbeTimeouts(double totalSecs, double connectSecs) {
  Settings().totalSecs = totalSecs > 0 ? totalSecs : 10.0;
  Settings().connectSecs = connectSecs > 0 ? connectSecs : 5.0;
}

void InternetChecker::ResetForTests() {
  Settings() = ProbeSettings{};
  sInstance = nullptr;
}

// --- class-level operations ----------------------------------------------------------------

InternetChecker* InternetChecker::instance() { return sInstance; }

bool InternetChecker::InternetAvailable() { return sInstance ? sInstance->mInternetAvailable : true; }

void InternetChecker::ShowWarningPanel(const std::string& warningText) {
  if (sInstance) sInstance->showAndHidePanel(warningText, true);
}

void InternetChecker::RegisterButton(platform::Selectable* btn) {
  InternetChecker* c = sInstance;
  if (!c || !btn) return;
  c->prune();
  for (auto& h : c->mBtns)
    if (h.Get() == btn) return;
  c->mBtns.push_back(platform::MakeHandle(btn));
  // A new button takes on the current state at once, because setAvailable acts only when the flag
  // changes and might not come round for a long time.
  btn->SetLock(kLockName, !c->mInternetAvailable);
}

void InternetChecker::UnregisterButton(platform::Selectable* btn) {
  InternetChecker* c = sInstance;
  if (!btn) return;
  // Released even when the checker has gone: nothing else would ever lift the lock.
  btn->SetLock(kLockName, false);
  if (!c) return;
  auto& v = c->mBtns;
  // Handles whose button has gone are swept out in the same pass.
  v.erase(std::remove_if(v.begin(), v.end(), [btn](const auto& h) { return !h || h.Get() == btn; }), v.end());
}

void InternetChecker::RegisterBoosterButton(platform::Component* btn) {
  InternetChecker* c = sInstance;
  // The cast gives null both for a null pointer and for a component without the interface, so one
  // test covers the two.
  auto* booster = dynamic_cast<INetworkBoosterBtn*>(btn);
  if (!c || !booster) return;
  c->prune();
  for (auto& e : c->mBoosterBtns)
    if (e.component.Get() == btn) return;
  // The handle tells whether the component still lives; the plain interface pointer beside it may
  // be used only while it does.
  c->mBoosterBtns.push_back({platform::MakeHandle(btn), booster});
  // Nothing is sent while online: an EnableBtn(true) without an earlier false would break the
  // pairing.
  if (!c->mInternetAvailable) booster->EnableBtn(false);
}

void InternetChecker::UnregisterBoosterButton(platform::Component* btn) {
  InternetChecker* c = sInstance;
  if (!c || !btn) return;
  auto& v = c->mBoosterBtns;
  auto it = std::find_if(v.begin(), v.end(), [btn](const BoosterEntry& e) { return e.component.Get() == btn; });
  if (it == v.end()) return;
  // Its lock is released in pairs: only a button locked while offline is given one back.
  if (!c->mInternetAvailable) it->btn->EnableBtn(true);
  v.erase(it);
}

void InternetChecker::prune() {
  mBtns.erase(std::remove_if(mBtns.begin(), mBtns.end(), [](const auto& h) { return !h; }), mBtns.end());
  mBoosterBtns.erase(
      std::remove_if(mBoosterBtns.begin(), mBoosterBtns.end(), [](const BoosterEntry& e) { return !e.component; }),
      mBoosterBtns.end());
}

// --- lifecycle -----------------------------------------------------------------------------

void InternetChecker::RemapReferences(const platform::CloneMap& m) {
  m.Remap(checkConnectionPanel);
  m.Remap(checkConnectionPanelText);
  // A copy registers its own buttons.
  mBtns.clear();
  mBoosterBtns.clear();
}

double InternetChecker::now() const { return app().RealTime(); }

void InternetChecker::Awake() {
  sInstance = this;
  // 30 s back is more than the 20 s guard, so the first banner of a run is not held back.
  mLastPanelShowTime = now() - 30.0;
  if (auto* panel = checkConnectionPanel.Get()) {
    if (auto* rt = panel->GetComponent<platform::RectTransform>()) {
      // The resting place must be read before the banner is moved away. A banner 100 high resting
      // at y = -50 hides at y = 150.
      mDefPos = rt->anchoredPosition();
      // Above the top edge: twice the banner's height up.
      mHidePos = mDefPos + platform::Vec2{0, 2 * rt->Size().y};
      rt->SetAnchoredPosition(mHidePos);
    }
    panel->SetActive(false);
  }
}

void InternetChecker::Start() { StartTask(probeLoop(), "internet probe"); }

void InternetChecker::OnDestroy() {
  mSeq.Kill();
  // Nothing stays locked by a checker that has gone.
  if (!mInternetAvailable) {
    // The lists are not pruned here, so each handle is tested before use.
    for (auto& h : mBtns)
      if (h) h->SetLock(kLockName, false);
    for (auto& e : mBoosterBtns)
      if (e.component) e.btn->EnableBtn(true);
  }
  mBtns.clear();
  mBoosterBtns.clear();
  // Another checker may have taken the slot since, and it must keep it.
  if (sInstance == this) sInstance = nullptr;
}

bool InternetChecker::PanelShown() const {
  auto* panel = checkConnectionPanel.Get();
  return panel && panel->ActiveSelf();
}

// --- the probe -----------------------------------------------------------------------------

platform::Task InternetChecker::probeLoop() {
  // Read once, when the task starts: a later change of address does not reach a loop that is
  // already running.
  const std::string url = ProbeAddress();
  if (url.empty()) {
    ProbeSettings& s = Settings();
    if (!s.offLogged) {
      s.offLogged = true;
      Log::Info(fmt::format("[InternetChecker] no probe address (--probe-url or ${}): the check is off and the "
                            "network counts as available",
                            kProbeUrlEnv));
    }
    // With the check off the first check counts as done, and the flag keeps its initial value of
    // true.
    mFirstCheck = false;
    co_return;
  }
  Log::Info("[InternetChecker] probing " + url);
  while (true) {
    platform::WebOptions options;
    options.method = platform::WebMethod::Head;
    options.timeoutSeconds = Settings().totalSecs;
    options.connectTimeoutSeconds = Settings().connectSecs;
    // Raised before the request and matched by mProbesFinished after the answer, so the two differ
    // by one just while a request is open.
    ++mProbesStarted;
    // Stopping the task (the checker destroyed) drops the request, which aborts at once.
    std::unique_ptr<platform::WebRequest> req = platform::WebRequest::Fetch(url, options);
    // A plain pointer for the wait condition; `req` keeps the request alive until the reset below,
    // after the wait is over.
    platform::WebRequest* r = req.get();
    auto answered = platform::Until([r] { return r->IsDone(); });
    co_await answered;
    const platform::WebResult& result = req->Result();
    const bool available = result.Ok();
    ++mProbesFinished;
    // The comparison needs the old flag, so it comes before setAvailable overwrites it.
    if (available != mInternetAvailable)
      Log::Info(available ? std::string("[InternetChecker] the network is back")
                          : fmt::format("[InternetChecker] no network: {} (status {})",
                                        result.error.empty() ? std::string("HTTP error") : result.error, result.status));
    // The request is let go before the pause. `result` must not be read after this; only the
    // copied `available` is.
    req.reset();
    mFirstCheck = false;
    setAvailable(available);
    auto pause = platform::WaitRealtime(kProbeCycleSecs);
    co_await pause;
    // The banner is tried 5 s after a failed probe, not at once. If probes fail immediately, one
    // shown at 5 s blocks the tries at about 10, 15 and 20 s, and the next appears at about 25 s.
    if (!mInternetAvailable) showAndHidePanel(localization::LocalizationManager::GetLoca(kWarningKey), false);
  }
}

void InternetChecker::setAvailable(bool available) {
  // Repeated equal results stop here. Without this, each failed probe would send the booster
  // buttons another EnableBtn(false), and a single true would no longer balance them.
  if (available == mInternetAvailable) return;
  mInternetAvailable = available;
  // The loops below call through the entries without testing them, so dead ones have to go first.
  prune();
  for (auto& h : mBtns) h->SetLock(kLockName, !available);
  for (auto& e : mBoosterBtns) e.btn->EnableBtn(available);
}

// --- the banner ----------------------------------------------------------------------------

void InternetChecker::showAndHidePanel(const std::string& text, bool ignoreLastTime) {
  platform::GameObject* panel = checkConnectionPanel.Get();
  // A banner on screen is left alone, before its text or sequence is touched.
  if (!panel || panel->ActiveSelf()) return;
  if (auto* t = checkConnectionPanelText.Get()) t->SetText(text);
  mSeq.Kill();
  // A refused try returns before the time is stored, so it does not push the next banner further
  // back.
  if (!ignoreLastTime && now() - mLastPanelShowTime < kPanelGuardSecs) return;
  // Stored for forced banners too, so the periodic one also keeps 20 s away from a banner raised
  // by a press.
  mLastPanelShowTime = now();
  panel->SetActive(true);
  auto* rt = panel->GetComponent<platform::RectTransform>();
  if (!rt) return;
  auto& tw = app().tweens();
  auto move = [&tw, rt](platform::Vec2 to) {
    return tw.To<platform::Vec2>([rt] { return rt->anchoredPosition(); },
                                 [rt](platform::Vec2 v) { rt->SetAnchoredPosition(v); }, to, kSlideSecs)
        .SetEase(platform::Ease::Linear)
        .SetLink(rt);
  };
  platform::Handle<platform::GameObject> shown = platform::MakeHandle(panel);
  // Slide in 0.5 s, stay 4 s, slide out 0.5 s: the banner is active for 5 s and ends at mHidePos,
  // ready for the next slide in.
  mSeq = tw.CreateSequence();
  // Real time: the banner also comes and goes while the game is paused.
  mSeq.Append(move(mDefPos))
      .AppendInterval(kStaySecs)
      .Append(move(mHidePos))
      .OnComplete([shown] {
        // Switching the object off is also what lets the next banner through, as an active panel
        // turns new ones away.
        if (shown) shown->SetActive(false);
      })
      .SetLink(this)
      .SetUpdate(true);
}

// --- NoInternetBtnHelper -------------------------------------------------------------------

void NoInternetBtnHelper::OnPointerDown(platform::PointerEventData&) {
  // Without a checker the network counts as there, so the press does nothing here.
  if (!InternetChecker::InternetAvailable())
    InternetChecker::ShowWarningPanel(localization::LocalizationManager::GetLoca(InternetChecker::kWarningKey));
}

}  // namespace korvix
