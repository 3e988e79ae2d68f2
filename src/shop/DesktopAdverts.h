#pragma once
// Adverts on the desktop, where no publisher runs beside the game: a rewarded advert is a
// short full-screen card of our own drawing (a title, a countdown, a bar and a close button)
// on a canvas above everything. Watching it to the end reports "shown to the end"; closing it
// early (the button or the back key) reports "not completed", like a skipped advert.
//
// The mode (command line --ads) makes every branch reachable by hand:
//   normal      adverts are ready and show the card;
//   never-ready no advert is ever ready;
//   fail        adverts claim to be ready but every one fails at once.
// Everything that is not an advert (statistics, pages, exit) goes to the wrapped bridge.
// Adverts opened without a callback (the shell's own interstitials) are only logged.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Object.h"
#include "platform/PublisherBridge.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix::shell {

enum class DesktopAdsMode { Normal, NeverReady, Fail };
std::optional<DesktopAdsMode> ParseDesktopAdsMode(const std::string& text);  // "normal", "never-ready", "fail"
const char* ToString(DesktopAdsMode mode);

class DesktopAdCard : public platform::ComponentT<DesktopAdCard> {
 public:
  static constexpr int kSortingOrder = 30000;

  // The card on screen, or nullptr.
  static DesktopAdCard* Current() { return s_current.Get(); }
  // Shows a card for the advert; done(true) when it ran to its end, done(false) when it was
  // closed early or went away unanswered. duration <= 0: the card waits for Finish or Close.
  static DesktopAdCard* Open(platform::World& world, const std::string& adName, double duration,
                             std::function<void(bool completed)> done);

  // Watched to the end / closed early (what the countdown and the close button do).
  void Finish() { answer(true); }
  void Close() { answer(false); }

  const std::string& AdName() const { return mAdName; }
  double SecondsLeft() const { return mRemaining; }
  bool Answered() const { return mAnswered; }

  platform::Handle<platform::Text> titleText, countdownText;
  platform::Handle<platform::Image> progress;
  platform::Handle<platform::Button> closeButton;

  void Update() override;
  void OnDestroy() override;

 private:
  void answer(bool completed);
  void refresh();
  static platform::Handle<DesktopAdCard> s_current;
  std::string mAdName;
  double mDuration = 0, mRemaining = 0;
  bool mAnswered = false;
  std::function<void(bool)> mDone;
};

class DesktopAdsBridge : public platform::PublisherBridge {
 public:
  // Seconds a card runs before it counts as watched.
  static constexpr double kDefaultCardSeconds = 5.0;

  explicit DesktopAdsBridge(DesktopAdsMode mode, std::unique_ptr<platform::PublisherBridge> inner = nullptr,
                            double cardSeconds = kDefaultCardSeconds);

  DesktopAdsMode Mode() const { return mMode; }
  void SetMode(DesktopAdsMode m) { mMode = m; }
  void SetCardSeconds(double s) { mCardSeconds = s; }
  platform::PublisherBridge& Inner() { return *mInner; }

  bool IsAdReady(const std::string& adName) override;
  bool CanOpenAdInLevel(const std::string& adName, int level) override { return mInner->CanOpenAdInLevel(adName, level); }
  void OpenAd(const std::string& adName, std::function<void(bool completed)> onDone) override;
  void CloseAd(const std::string& adName) override;
  void OpenNativeAd(const std::string& adName, platform::Rect r) override { mInner->OpenNativeAd(adName, r); }
  void OpenNativeAdWhenReady(const std::string& adName, platform::Rect r) override {
    mInner->OpenNativeAdWhenReady(adName, r);
  }

  void ReportLevelStart(int level) override { mInner->ReportLevelStart(level); }
  void ReportLevelFinish(int level, const std::string& info) override { mInner->ReportLevelFinish(level, info); }
  void ReportLevelFail(int level, const std::string& info) override { mInner->ReportLevelFail(level, info); }
  void ReportEvent(const std::string& name, const platform::StatAttributes& a) override { mInner->ReportEvent(name, a); }

  std::string ChannelName() override { return mInner->ChannelName(); }
  void OpenPrivacyPolicy() override { mInner->OpenPrivacyPolicy(); }
  void OpenUserAgreement() override { mInner->OpenUserAgreement(); }
  void OpenMoreGames() override { mInner->OpenMoreGames(); }
  bool HasExitDialog() override { return mInner->HasExitDialog(); }
  void OpenExitDialog() override { mInner->OpenExitDialog(); }
  void ExitApplication() override { mInner->ExitApplication(); }

 private:
  DesktopAdsMode mMode;
  std::unique_ptr<platform::PublisherBridge> mInner;
  double mCardSeconds;
};

// Makes the desktop advert bridge (around a fresh desktop bridge of that store channel) the one
// in use.
void InstallDesktopAdverts(DesktopAdsMode mode, const std::string& channel = "desktop");

}  // namespace korvix::shell
