/*
 * Keeps the one publisher bridge the game talks to and supplies the desktop one, on which adverts
 * are never ready. Each statistics report is logged, stamped by Stamp, turned into one line by
 * Dump and added to the file by Append. Page calls go from OpenPage through PageUrl and FileUrl to
 * the application's backend. Services and App are looked up at each call, so either may be absent
 * and the call then does less.
 */
#include "platform/PublisherBridge.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/WebStorage.h"

namespace platform {

namespace {
// A function-local static is built on first use, so a bridge can be installed while other static
// objects are still being initialised.
std::unique_ptr<PublisherBridge>& Current() {
  static std::unique_ptr<PublisherBridge> bridge;
  return bridge;
}
}  // namespace

// The reference holds until the next Install or Reset, which destroys the bridge, so fetch it anew
// instead of keeping it.
PublisherBridge& PublisherBridge::Get() {
  auto& b = Current();
  if (!b) b = std::make_unique<DesktopPublisherBridge>();
  return *b;
}

void PublisherBridge::Install(std::unique_ptr<PublisherBridge> bridge) { Current() = std::move(bridge); }

DesktopPublisherBridge::DesktopPublisherBridge(std::string statsDir, std::string channel)
    : mStatsDir(std::move(statsDir)), mChannel(std::move(channel)) {}

bool DesktopPublisherBridge::IsAdReady(const std::string& adName) {
  Log::Info("[Publisher] advert \"" + adName + "\" is not ready (no publisher on this desktop)");
  return false;
}

// Permission is separate from readiness: every level is allowed here, and IsAdReady and OpenAd
// turn the advert down.
bool DesktopPublisherBridge::CanOpenAdInLevel(const std::string&, int) { return true; }

void DesktopPublisherBridge::OpenAd(const std::string& adName, std::function<void(bool)> onDone) {
  Log::Info("[Publisher] open advert \"" + adName + "\": not ready");
  // Runs before OpenAd returns, so the caller's state must be ready beforehand. OpenBanner passes
  // an empty function, which would throw if called.
  if (onDone) onDone(false);
}

void DesktopPublisherBridge::CloseAd(const std::string& adName) { Log::Info("[Publisher] close advert \"" + adName + "\""); }

void DesktopPublisherBridge::OpenNativeAd(const std::string& adName, Rect r) {
  Log::Info(fmt::format("[Publisher] native advert \"{}\" at {},{} {}x{}: not ready", adName, r.x, r.y, r.w, r.h));
}

void DesktopPublisherBridge::OpenNativeAdWhenReady(const std::string& adName, Rect r) {
  Log::Info(fmt::format("[Publisher] native advert \"{}\" at {},{} {}x{} once ready", adName, r.x, r.y, r.w, r.h));
}

std::string DesktopPublisherBridge::StatisticsPath() const {
  std::string dir = mStatsDir;
  if (dir.empty())
    if (auto* sv = Services::Get()) dir = sv->PersistentDataPath();
  return dir.empty() ? std::string() : dir + "/" + kStatisticsFile;
}

void DesktopPublisherBridge::Append(const std::string& line) {
  std::string path = StatisticsPath();
  if (path.empty()) return;
  // StatisticsPath joins folder and name with a '/', so rfind finds one: "/tmp/s/statistics.jsonl"
  // gives "/tmp/s".
  std::string dir = path.substr(0, path.rfind('/'));
  std::ofstream out;
  if (storage::EnsureDirectory(dir)) out.open(path, std::ios::app | std::ios::binary);
  // A stream that was never opened still tests good here; the write then fails and sets its error
  // state, so the check below covers a missing folder, a failed open and a failed write alike.
  if (out) out << line << '\n';
  if (!out || !out.flush()) {
    // Warned once per bridge; later reports still try to write.
    if (!mWriteWarned) Log::Warn("[Publisher] cannot append statistics to " + path);
    mWriteWarned = true;
  }
}

namespace {
nlohmann::json Stamp(const char* kind) {
  nlohmann::json j;
  // Without Services there is no clock and the line has no "time". Keys are stored sorted, so a
  // level start is written as event, level, time.
  if (auto* sv = Services::Get()) j["time"] = FormatIso8601(sv->clock().Now());
  j["event"] = kind;
  return j;
}
// One line; texts that are not valid UTF-8 are written with replacement characters.
std::string Dump(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }
}  // namespace

void DesktopPublisherBridge::ReportLevelStart(int level) {
  Log::Info(fmt::format("[Publisher] statistics: level start {}", level));
  auto j = Stamp("level_start");
  j["level"] = level;
  Append(Dump(j));
}

void DesktopPublisherBridge::ReportLevelFinish(int level, const std::string& info) {
  Log::Info(fmt::format("[Publisher] statistics: level finish {} \"{}\"", level, info));
  auto j = Stamp("level_finish");
  j["level"] = level;
  j["info"] = info;
  Append(Dump(j));
}

void DesktopPublisherBridge::ReportLevelFail(int level, const std::string& info) {
  Log::Info(fmt::format("[Publisher] statistics: level fail {} \"{}\"", level, info));
  auto j = Stamp("level_fail");
  j["level"] = level;
  j["info"] = info;
  Append(Dump(j));
}

void DesktopPublisherBridge::ReportEvent(const std::string& name, const StatAttributes& attributes) {
  std::string text;
  // Made an object up front so that an empty list is written as {} and not null. A key given twice
  // shows twice in the log text, but the JSON keeps its last value.
  auto attrs = nlohmann::json::object();
  for (const auto& [k, v] : attributes) {
    text += " " + k + "=" + v;
    attrs[k] = v;
  }
  Log::Info("[Publisher] statistics: event " + name + text);
  auto j = Stamp("custom");
  j["name"] = name;
  j["attributes"] = attrs;
  Append(Dump(j));
}

std::string FileUrl(const std::string& path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
  if (ec) full = path;
  // Every byte outside the unreserved set (and the folder separators) is percent-encoded, so
  // a data folder with spaces or Chinese letters in its name still makes a valid address.
  std::string url = "file://";
  for (unsigned char ch : full.generic_string()) {
    if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') url += static_cast<char>(ch);
    else url += fmt::format("%{:02X}", ch);
  }
  return url;
}

std::string DesktopPublisherBridge::PageUrl(const std::string& page) {
  auto* services = Services::Get();
  if (!services) return "";
  // The data folder may be a relative path; FileUrl makes the result absolute, as a browser needs.
  const auto found = services->resources().Locate(std::string(kPagesFolder) + "/" + page);
  return found ? FileUrl(*found) : std::string();
}

bool DesktopPublisherBridge::OpenPage(const std::string& page) {
  const std::string url = PageUrl(page);
  if (url.empty()) {
    Log::Error(fmt::format("[Publisher] the page {}/{} is not in the data folder: nothing to open", kPagesFolder, page));
    return false;
  }
  auto* app = App::Get();
  if (!app) {
    Log::Warn("[Publisher] no application to open " + url);
    return false;
  }
  return app->backend().OpenURL(url);
}

void DesktopPublisherBridge::OpenPrivacyPolicy() {
  Log::Info("[Publisher] open the privacy policy page");
  OpenPage(kPrivacyPage);
}
void DesktopPublisherBridge::OpenUserAgreement() {
  Log::Info("[Publisher] open the user agreement page");
  OpenPage(kAgreementPage);
}
void DesktopPublisherBridge::OpenMoreGames() {
  Log::Info("[Publisher] open the more-games page");
  OpenPage(kMoreGamesPage);
}
void DesktopPublisherBridge::OpenExitDialog() { Log::Info("[Publisher] no exit dialog of its own on the desktop"); }

void DesktopPublisherBridge::ExitApplication() {
  Log::Info("[Publisher] exit the application");
  if (auto* app = App::Get()) app->Quit(0);
}

}  // namespace platform

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"PublisherBridge", &platform::PublisherBridge::Reset};
}  // namespace
