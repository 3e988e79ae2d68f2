#pragma once
// The publisher's native service bridge: adverts by name, native and banner adverts, the
// cross-promotion panel, statistics reports, the exit dialog, the more-games page, the privacy
// policy and user agreement pages, the store channel name and the application exit.
//
// The game reaches it only through PublisherBridge::Get(). A platform installs its own bridge;
// without one, a DesktopPublisherBridge is made on first use.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace platform {

using StatAttributes = std::vector<std::pair<std::string, std::string>>;

class PublisherBridge {
 public:
  virtual ~PublisherBridge() = default;

  // --- adverts ------------------------------------------------------------------------
  virtual bool IsAdReady(const std::string& adName) = 0;
  // Whether the publisher allows this advert at this level.
  virtual bool CanOpenAdInLevel(const std::string& adName, int level) = 0;
  // Opens an advert; onDone (optional) is called once: true when it was shown to the end,
  // false when it failed or was not ready. It may be called before OpenAd returns.
  virtual void OpenAd(const std::string& adName, std::function<void(bool completed)> onDone) = 0;
  virtual void CloseAd(const std::string& adName) = 0;
  // A native advert inside a screen rectangle (pixels, y up); the second form opens it once
  // it becomes ready.
  virtual void OpenNativeAd(const std::string& adName, Rect screenRect) = 0;
  virtual void OpenNativeAdWhenReady(const std::string& adName, Rect screenRect) = 0;

  static constexpr const char* kBannerAd = "banner";
  static constexpr const char* kCrossPromotionAd = "mini_video";
  void OpenBanner() { OpenAd(kBannerAd, {}); }
  void CloseBanner() { CloseAd(kBannerAd); }
  void OpenCrossPromotion(Rect screenRect) { OpenNativeAdWhenReady(kCrossPromotionAd, screenRect); }
  void CloseCrossPromotion() { CloseAd(kCrossPromotionAd); }

  // --- statistics ---------------------------------------------------------------------
  virtual void ReportLevelStart(int level) = 0;
  virtual void ReportLevelFinish(int level, const std::string& info) = 0;
  virtual void ReportLevelFail(int level, const std::string& info) = 0;
  virtual void ReportEvent(const std::string& name, const StatAttributes& attributes) = 0;

  // --- shell pages and the application ------------------------------------------------
  virtual std::string ChannelName() = 0;
  virtual void OpenPrivacyPolicy() = 0;
  virtual void OpenUserAgreement() = 0;
  virtual void OpenMoreGames() = 0;
  virtual bool HasExitDialog() = 0;
  virtual void OpenExitDialog() = 0;
  virtual void ExitApplication() = 0;

  // The bridge in use.
  static PublisherBridge& Get();
  // Makes `bridge` the one in use (null: back to a fresh desktop bridge on next Get()).
  static void Install(std::unique_ptr<PublisherBridge> bridge);
  static void Reset() { Install(nullptr); }
};

// "file://" and the absolute form of `path`, percent-encoded.
std::string FileUrl(const std::string& path);

// The desktop's bridge: there is no publisher beside the game, so adverts are never ready
// (an advert asked for reports "not completed"), the privacy policy, user agreement and
// more-games pages are our own pages in the data folder ("pages/"), opened in the user's
// browser through the backend, the exit dialog is a logged action, and
// each statistics report is logged and appended as one JSON line to "statistics.jsonl" in the
// persistent data folder.
class DesktopPublisherBridge : public PublisherBridge {
 public:
  static constexpr const char* kStatisticsFile = "statistics.jsonl";
  static constexpr const char* kPagesFolder = "pages";
  static constexpr const char* kPrivacyPage = "privacy.html";
  static constexpr const char* kAgreementPage = "user_agreement.html";
  static constexpr const char* kMoreGamesPage = "more_games.html";
  // statsDir "" = the persistent data folder of the current Services at each report (none:
  // reports are only logged).
  explicit DesktopPublisherBridge(std::string statsDir = "", std::string channel = "desktop");

  bool IsAdReady(const std::string& adName) override;
  bool CanOpenAdInLevel(const std::string& adName, int level) override;
  void OpenAd(const std::string& adName, std::function<void(bool)> onDone) override;
  void CloseAd(const std::string& adName) override;
  void OpenNativeAd(const std::string& adName, Rect screenRect) override;
  void OpenNativeAdWhenReady(const std::string& adName, Rect screenRect) override;

  void ReportLevelStart(int level) override;
  void ReportLevelFinish(int level, const std::string& info) override;
  void ReportLevelFail(int level, const std::string& info) override;
  void ReportEvent(const std::string& name, const StatAttributes& attributes) override;

  std::string ChannelName() override { return mChannel; }
  void OpenPrivacyPolicy() override;
  void OpenUserAgreement() override;
  void OpenMoreGames() override;
  bool HasExitDialog() override { return false; }
  void OpenExitDialog() override;
  void ExitApplication() override;

  // Where the statistics lines go now ("" = nowhere).
  std::string StatisticsPath() const;
  // The file:// address of one of our pages in the current data folder, "" when it is missing.
  static std::string PageUrl(const std::string& page);
  // Opens the page in the browser; false (logged) when it is missing or nothing could open it.
  static bool OpenPage(const std::string& page);

 private:
  void Append(const std::string& jsonLine);
  std::string mStatsDir;
  std::string mChannel;
  bool mWriteWarned = false;
};

}  // namespace platform
