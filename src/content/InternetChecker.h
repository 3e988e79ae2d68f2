#pragma once
// Whether the network is there, for the buttons that need it (the rewarded adverts of the
// offers and of the lives and hints shop).
//
// InternetChecker (one in scene "main") probes the address set by --probe-url or
// $SEEKWELL_PROBE_URL with a HEAD request, waits 5 seconds, and probes again, for the whole
// run. The flag says what the last probe found; when it changes, every registered button is
// locked or unlocked (a lock of its own, "offline", beside the screen's own interactable
// flag) and every registered booster button gets EnableBtn(false/true). While the network is
// missing a banner slides in from the top edge after each probe, at most once in 20 seconds.
// Without an address the check is off: the network counts as there, and that is logged once.
//
// - A probe never blocks a frame: the request runs on the request facility's worker and the
//   loop looks at it once a frame.
// - One request at a time: the next probe starts only after the last one has answered or
//   timed out, so a network that hangs never piles up requests.
// - The flag changes at most once per probe cycle (5 s plus the request), so a network that
//   comes and goes every second cannot make the buttons flicker faster than that.
//
// NoInternetBtnHelper, on a button that needs the network: a press while offline shows the
// banner at once (the 20-second guard does not apply; a banner already on screen stays as it
// is).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/Tween.h"
#include "platform/scene2d/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix {

// A booster button that can be locked and released in balanced pairs (the hint button).
class INetworkBoosterBtn {
 public:
  virtual ~INetworkBoosterBtn() = default;
  virtual void EnableBtn(bool enable) = 0;
};

class InternetChecker : public platform::ComponentT<InternetChecker> {
 public:
  static constexpr const char* kLockName = "offline";
  static constexpr const char* kProbeUrlEnv = "SEEKWELL_PROBE_URL";
  static constexpr const char* kWarningKey = "key_no_internet_panel";
  // Seconds between the end of one probe and the start of the next.
  static constexpr double kProbeCycleSecs = 5.0;
  // The periodic banner shows at most once in this many seconds.
  static constexpr double kPanelGuardSecs = 20.0;
  static constexpr float kSlideSecs = 0.5f, kStaySecs = 4.0f;

  // --- settings (process-wide) ------------------------------------------------------------
  // The probe address: "https://..." or, for tests, "http://" on this machine. An unusable
  // address is refused (logged) and leaves the setting as it was; "" turns the check off.
  static bool SetProbeAddress(const std::string& url);
  // The address in use: the one set, else $SEEKWELL_PROBE_URL (read once), else "".
  static std::string ProbeAddress();
  static std::optional<std::string> NormalizeProbeAddress(const std::string& url);
  // Time-outs of one probe request (whole transfer, connection phase).
  static void SetProbeTimeouts(double totalSecs, double connectSecs);
  static void ResetForTests();

  // --- the layout ---------------------------------------------------------------------------
  platform::Handle<platform::GameObject> checkConnectionPanel;  // the banner
  platform::Handle<platform::Text> checkConnectionPanelText;

  // --- class-level operations (on the one instance; harmless without one) -----------------
  static InternetChecker* instance();
  // The last probe's answer; true while there is no checker or no probe has answered yet.
  static bool InternetAvailable();
  // The banner with `warningText`, without the 20-second guard.
  static void ShowWarningPanel(const std::string& warningText);
  static void RegisterButton(platform::Selectable* btn);
  static void UnregisterButton(platform::Selectable* btn);
  static void RegisterBoosterButton(platform::Component* btn);
  static void UnregisterBoosterButton(platform::Component* btn);

  // --- state, for the game's logs and for tests -------------------------------------------
  bool FirstCheck() const { return mFirstCheck; }
  bool PanelShown() const;
  int ProbesStarted() const { return mProbesStarted; }
  int ProbesFinished() const { return mProbesFinished; }
  bool ProbeInFlight() const { return mProbesStarted > mProbesFinished; }
  size_t RegisteredButtons() const { return mBtns.size(); }
  size_t RegisteredBoosterButtons() const { return mBoosterBtns.size(); }
  platform::Vec2 DefPos() const { return mDefPos; }
  platform::Vec2 HidePos() const { return mHidePos; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap& m) override;

 private:
  platform::Task probeLoop();
  void setAvailable(bool available);
  void showAndHidePanel(const std::string& text, bool ignoreLastTime);
  void prune();
  double now() const;

  struct BoosterEntry {
    platform::Handle<platform::Component> component;
    INetworkBoosterBtn* btn = nullptr;
  };
  std::vector<platform::Handle<platform::Selectable>> mBtns;
  std::vector<BoosterEntry> mBoosterBtns;
  bool mInternetAvailable = true;
  bool mFirstCheck = true;
  double mLastPanelShowTime = -1e9;  // real seconds of the app
  platform::Vec2 mDefPos{0, 0}, mHidePos{0, 0};
  platform::Sequence mSeq;
  int mProbesStarted = 0, mProbesFinished = 0;
};

// On a button that needs the network: a press while offline tells the player so.
class NoInternetBtnHelper : public platform::ComponentT<NoInternetBtnHelper>, public platform::IPointerDownHandler {
 public:
  void OnPointerDown(platform::PointerEventData& e) override;
};

}  // namespace korvix
