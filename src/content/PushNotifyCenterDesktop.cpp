/*
 * Keeps a schedule of reminders in a tab-separated text file and, where the desktop allows it,
 * hands each new one to systemd-run as a user timer. Init has to come first: it settles the
 * environment and whether timers are used, and scheduling or cancelling before it does nothing.
 * Scheduling reads the file, adds a row and writes it all back, while the report of past reminders
 * is drawn from that same file. Programs go through a queue made on first use, whose failures
 * Update logs and which OnDestroy drains.
 */
#include "content/PushNotifyCenterDesktop.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/WebStorage.h"

namespace korvix::push {

using platform::Log;

namespace {

constexpr const char* kHeader = "# Seekwell reminders (local time, UTC, id, title, text; tab-separated)\n";

// One line of text for a tab-separated field: tabs and line breaks become spaces.
std::string Field(const std::string& s) {
  // readFile splits rows at line breaks and fields at tabs, so a raw tab in a title would push the
  // text into the wrong column.
  std::string out = s;
  for (char& c : out)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return out;
}

// Empty fields are kept, so "a\t\tb" gives "a", "" and "b"; a reminder without a title still has
// its text in the fifth column.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return parts;
}

// "2027-01-31 12:00:00 UTC", as systemd's calendar takes it.
std::string UtcCalendar(int64_t unixSeconds) {
  // Characters 0 to 9 are the date and 11 to 18 the time; a shorter string is returned unchanged.
  std::string iso = platform::FormatIso8601(platform::kUnixEpochTicks + unixSeconds * platform::kTicksPerSecond);
  // "2027-01-31T12:00:00Z" -> "2027-01-31 12:00:00 UTC"
  if (iso.size() >= 19) iso = iso.substr(0, 10) + " " + iso.substr(11, 8) + " UTC";
  return iso;
}

// 32-bit FNV-1a, where the multiplication wraps by design. The result depends on the bytes alone,
// so a later run computes the same unit names and can stop timers set by an earlier one.
uint32_t Fnv1a(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace

PushNotifyCenterDesktop::Environment PushNotifyCenterDesktop::DetectEnvironment() {
  Environment e;
  if (auto* s = platform::Services::Get()) e.saveDir = s->PersistentDataPath();
  // The user's session manager listens on its private socket in the runtime folder.
  if (const char* rt = std::getenv("XDG_RUNTIME_DIR"); rt && *rt)
    e.userManager = platform::PathExists(std::string(rt) + "/systemd/private");
  e.systemdRun = platform::FindProgram("systemd-run");
  e.systemctl = platform::FindProgram("systemctl");
  e.notifySend = platform::FindProgram("notify-send");
  if (const char* v = std::getenv("DBUS_SESSION_BUS_ADDRESS")) e.dbusAddress = v;
  if (const char* v = std::getenv("DISPLAY")) e.display = v;
  // Being set is enough: an empty value or "0" counts as a test run too.
  e.tests = std::getenv("SEEKWELL_TEST") != nullptr;
  if (auto* app = platform::App::Get()) e.headless = app->backend().IsHeadless();
  return e;
}

// Empty without a save folder, which readFile takes as an empty schedule.
std::string PushNotifyCenterDesktop::FilePath() const {
  return mEnv.saveDir.empty() ? std::string() : mEnv.saveDir + "/" + FILE_NAME;
}

std::string PushNotifyCenterDesktop::UnitPrefix() const {
  return fmt::format("seekwell-reminder-{:08x}", Fnv1a(mEnv.saveDir));
}

// Works byte by byte, so a two-byte UTF-8 letter becomes "__" and "day 1" becomes "day_1". The
// test for c < 128 holds whatever isalnum accepts in the current locale.
std::string PushNotifyCenterDesktop::UnitSafe(const std::string& id) {
  std::string out;
  for (unsigned char c : id)
    out += (std::isalnum(c) || c == '-' || c == '_') && c < 128 ? static_cast<char>(c) : '_';
  return out.empty() ? std::string("_") : out;
}

// Without services the clock counts as standing at the epoch, so the result is 0.
int64_t PushNotifyCenterDesktop::nowUnix() const {
  auto* s = platform::Services::Get();
  const platform::Ticks now = s ? s->clock().Now() : platform::kUnixEpochTicks;
  return (now - platform::kUnixEpochTicks) / platform::kTicksPerSecond;
}

void PushNotifyCenterDesktop::Init(std::function<void(bool)> complete) {
  mEnv = environment ? *environment : DetectEnvironment();
  mInited = true;
  if (mEnv.saveDir.empty()) {
    mTimers = false;
    Log::Info("[PushNotifyCenter] no save folder: reminders are off");
    if (complete) complete(false);
    return;
  }
  // One missing condition turns all timers off. Init still reports success then, because the file
  // alone can hold the schedule; only a missing save folder gives false.
  mTimers = mEnv.userManager && !mEnv.systemdRun.empty() && !mEnv.systemctl.empty() && !mEnv.notifySend.empty() &&
            !mEnv.tests && !mEnv.headless;
  if (mTimers)
    Log::Info(fmt::format("[PushNotifyCenter] reminders become user timers ({}-*.timer) that notify-send shows; the "
                          "schedule is kept in {}",
                          UnitPrefix(), FilePath()));
  else
    Log::Info(fmt::format("[PushNotifyCenter] {}: reminders are only written to {}",
                          mEnv.tests                ? std::string("under tests the desktop is not touched")
                          : mEnv.headless           ? std::string("without a window the desktop is not touched")
                          : !mEnv.userManager       ? std::string("no user session manager runs")
                          : mEnv.notifySend.empty() ? std::string("notify-send is missing")
                                                    : std::string("systemd-run or systemctl is missing"),
                          FilePath()));
  if (complete) complete(true);
}

// A set runner takes every program, so no queue is created and Update and OnDestroy have nothing
// to do.
void PushNotifyCenterDesktop::run(std::vector<std::string> argv) {
  if (runner) {
    runner(std::move(argv));
    return;
  }
  if (!mQueue) mQueue = std::make_shared<platform::ProgramQueue>();
  mQueue->Push(std::move(argv));
}

void PushNotifyCenterDesktop::ScheduleTest() {
  SendNotify("Seekwell", "test", "test", nowUnix() + 60);
}

void PushNotifyCenterDesktop::SendNotify(const std::string& title, const std::string& descr, const std::string& id,
                                         int64_t fireUnix) {
  if (!mInited || mEnv.saveDir.empty()) return;
  // The file is replaced as a whole, so the earlier rows must be read first or they would be lost.
  // Rows that readFile skips disappear with this write.
  std::vector<Line> lines = readFile();
  Line l;
  l.local = LocalDateTime::FromUnix(fireUnix).ToString();
  l.utc = platform::FormatIso8601(platform::kUnixEpochTicks + fireUnix * platform::kTicksPerSecond);
  l.id = Field(id);
  l.title = Field(title);
  l.text = Field(descr);
  l.fireUnix = fireUnix;
  lines.push_back(l);
  std::string out = kHeader;
  // This line starts with "#", like the header, so readFile passes over it.
  out += mTimers ? fmt::format("# shown by the user timers {}-*.timer\n", UnitPrefix())
                 : std::string("# no timers could be set on this desktop: this file is the whole schedule\n");
  for (const Line& x : lines) out += x.local + "\t" + x.utc + "\t" + x.id + "\t" + x.title + "\t" + x.text + "\n";
  const std::string bytes = out;
  std::string why;
  // A failed write is only logged; the timer below is still set.
  if (!platform::storage::WriteFileAtomic(FilePath(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &why))
    Log::Warn(fmt::format("[PushNotifyCenter] cannot write {}: {}", FilePath(), why));
  if (!mTimers) return;
  // With --collect systemd unloads the unit even after a failure, which frees its name.
  // AccuracySec=1s replaces the default of one minute, within which the timer could otherwise fire
  // late.
  std::vector<std::string> argv = {mEnv.systemdRun, "--user", "--quiet", "--collect",
                                   "--unit=" + UnitPrefix() + "-" + UnitSafe(id), "--on-calendar=" + UtcCalendar(fireUnix),
                                   "--timer-property=AccuracySec=1s"};
  if (!mEnv.dbusAddress.empty()) argv.push_back("--setenv=DBUS_SESSION_BUS_ADDRESS=" + mEnv.dbusAddress);
  if (!mEnv.display.empty()) argv.push_back("--setenv=DISPLAY=" + mEnv.display);
  argv.push_back("--");
  argv.push_back(mEnv.notifySend);
  argv.push_back(std::string("--app-name=") + APP_NAME);
  argv.push_back(std::string("--icon=") + ICON);
  // Ends notify-send's options, so a title such as "-50%" is taken as text. Title and text go in
  // as given, without the tab replacement the file needs.
  argv.push_back("--");
  argv.push_back(title);
  argv.push_back(descr);
  run(std::move(argv));
}

// Empties the schedule, so GetOpenedPushData says "none" afterwards and has to be asked before
// this. Timers are stopped before the file is looked at, so they go even if someone deleted it.
void PushNotifyCenterDesktop::CancelAllNotify() {
  if (!mInited || mEnv.saveDir.empty()) return;
  // No shell expands the "*": systemctl matches the pattern against the loaded units itself.
  if (mTimers) run({mEnv.systemctl, "--user", "stop", UnitPrefix() + "-*.timer"});
  if (!platform::storage::ReadTextFile(FilePath())) return;  // nothing was ever scheduled here
  const std::string out = std::string(kHeader) + "# none scheduled: the player is in the game (or was, last)\n";
  std::string why;
  if (!platform::storage::WriteFileAtomic(FilePath(), std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(out.data()), out.size()), &why))
    Log::Warn(fmt::format("[PushNotifyCenter] cannot write {}: {}", FilePath(), why));
}

std::vector<PushNotifyCenterDesktop::Line> PushNotifyCenterDesktop::readFile() const {
  std::vector<Line> lines;
  if (FilePath().empty()) return lines;
  std::optional<std::string> text = platform::storage::ReadTextFile(FilePath());
  if (!text) return lines;
  std::istringstream in(*text);
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::vector<std::string> parts = SplitTabs(row);
    // The time comes from the UTC column; the local one is for reading only, and editing it moves
    // nothing.
    std::optional<platform::Ticks> t = parts.size() >= 5 ? platform::ParseIso8601(parts[1]) : std::nullopt;
    if (!t) continue;  // a line a person broke: left out
    Line l{parts[0], parts[1], parts[2], parts[3], parts[4], (*t - platform::kUnixEpochTicks) / platform::kTicksPerSecond};
    lines.push_back(l);
  }
  return lines;
}

// Compares times only and does not ask systemd what was shown; a reminder due this very second
// counts as past. The rows stay in the file, so a second call reports them again.
std::string PushNotifyCenterDesktop::GetOpenedPushData() {
  const int64_t now = nowUnix();
  std::vector<std::string> past;
  for (const Line& l : readFile())
    if (l.fireUnix <= now) past.push_back(l.id + " at " + l.local);
  if (past.empty()) return "none";
  std::string out = mTimers ? "fired while away: " : "due while away (no desktop timers to show them): ";
  for (size_t i = 0; i < past.size(); ++i) out += (i ? ", " : "") + past[i];
  return out;
}

void PushNotifyCenterDesktop::Update() {
  if (!mQueue) return;
  for (const std::string& f : mQueue->TakeFailures()) Log::Warn("[PushNotifyCenter] " + f);
}

void PushNotifyCenterDesktop::OnDestroy() {
  // The last schedule of a closing game still reaches the timers: the queue finishes first.
  if (mQueue) {
    // Draining comes before the failures are collected, so those of the last programs are logged
    // as well.
    mQueue->Drain();
    for (const std::string& f : mQueue->TakeFailures()) Log::Warn("[PushNotifyCenter] " + f);
  }
}

}  // namespace korvix::push
