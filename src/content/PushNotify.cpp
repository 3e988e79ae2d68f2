/*
 * Turns the weekly plan into concrete fire dates and hands them to a notification centre when the
 * player leaves. Start launches init, which loads the plan, creates the centre, waits for its
 * answer, counts what has fired since the stored moment and cancels the rest; only then does
 * mReady let the focus and quit callbacks act. ScheduledPushesFrom serves both ends:
 * scheduleNotifies uses it to send reminders, and checkOpenByPush runs it again from the stored
 * moment at the next start to work out which ones were due.
 */
#include "content/PushNotify.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

#include "content/Localization.h"
#include "content/PushNotifyCenterDesktop.h"
#include "platform/App.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Services.h"

namespace korvix::push {

SEEKWELL_JSON_FIELDS(PushNotify, ID, TitleText, DescriptionText, StartTimeHour, StartTimeMinutes)
SEEKWELL_JSON_FIELDS(PushNotifiesSet, MinMinutesToPushNotify, DayList1, DayList2, DayList3, DayList4, DayList5,
                     DayList6, DayList7)

using platform::Log;

// --- the plan ------------------------------------------------------------------------------

const std::vector<PushNotify>& PushNotifiesSet::Day(int d) const {
  // Static because a reference to it is returned and must outlive the call.
  static const std::vector<PushNotify> kNone;
  switch (d) {
    case 0: return DayList1;
    case 1: return DayList2;
    case 2: return DayList3;
    case 3: return DayList4;
    case 4: return DayList5;
    case 5: return DayList6;
    case 6: return DayList7;
    default: return kNone;
  }
}

size_t PushNotifiesSet::Count() const {
  size_t n = 0;
  for (int d = 0; d < 7; ++d) n += Day(d).size();
  return n;
}

std::optional<PushNotifiesSet> PushNotifiesSet::Parse(const std::string& text, std::string* error,
                                                      std::vector<std::string>* warnings) {
  // A raw line break inside a string is not valid JSON, so line breaks are taken out before
  // parsing.
  auto r = platform::FromJson<PushNotifiesSet>(platform::RemoveNewlineRuns(text));
  if (!r.ok) {
    if (error) *error = r.error;
    return std::nullopt;
  }
  PushNotifiesSet plan = std::move(r.value);
  if (plan.MinMinutesToPushNotify < 0) {
    if (warnings) warnings->push_back(fmt::format("MinMinutesToPushNotify {} below 0: taken as 0", plan.MinMinutesToPushNotify));
    plan.MinMinutesToPushNotify = 0;
  }
  std::vector<PushNotify>* lists[] = {&plan.DayList1, &plan.DayList2, &plan.DayList3, &plan.DayList4,
                                      &plan.DayList5, &plan.DayList6, &plan.DayList7};
  for (int d = 0; d < 7; ++d) {
    // Good entries go to a separate list, so i in a warning is still the entry's position in the
    // plan text, counted from 0, while the day number counts from 1.
    std::vector<PushNotify> kept;
    for (size_t i = 0; i < lists[d]->size(); ++i) {
      const PushNotify& p = (*lists[d])[i];
      // Checked here because mktime would not refuse such a time: it would roll 25:00 over to
      // 01:00 of the next day.
      if (p.StartTimeHour < 0 || p.StartTimeHour > 23 || p.StartTimeMinutes < 0 || p.StartTimeMinutes > 59) {
        if (warnings)
          warnings->push_back(fmt::format("DayList{}[{}] ({}): no time of day {}:{:02}; left out", d + 1, i, p.ID,
                                          p.StartTimeHour, p.StartTimeMinutes));
        continue;
      }
      kept.push_back(p);
    }
    *lists[d] = std::move(kept);
  }
  return plan;
}

// --- local dates ---------------------------------------------------------------------------

LocalDateTime LocalDateTime::FromUnix(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

// mktime on a wall-clock time that may lie beyond the end of its month (day 32 is the 1st of
// the next month). The daylight-saving flag is left to the C library (-1), which takes the
// offset in force on that date.
std::optional<int64_t> MakeLocal(int year, int month, int day, int hour, int minute, int second, std::tm* out) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  // mktime also normalises tm in place, so *out receives the real date: day 33 of December 2026
  // comes back as 2 January 2027.
  const std::time_t t = std::mktime(&tm);
  // The error value -1 is also the last second before 1970, which therefore counts as a failure.
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  if (out) *out = tm;
  return static_cast<int64_t>(t);
}

// Takes the whole text or nothing: "12a" stops before the end and a number too large for int
// reports an error. A leading space or plus sign is refused, but a minus sign is accepted, so the
// caller has to check ranges.
bool ParseInt(const std::string& s, int& v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return !s.empty() && ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

std::optional<int64_t> LocalDateTime::ToUnix() const { return MakeLocal(year, month, day, hour, minute, second, nullptr); }

std::string LocalDateTime::ToString() const {
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", year, month, day, hour, minute, second);
}

// Dropping the seconds does not change which whole-minute entries pass the gap. With a 10 minute
// gap and a start at 18:50:30, 19:00 is 570 seconds away, or 600 from 18:50:00, and fails both
// times; 19:01 is 630 or 660 away and passes both times.
std::string LocalDateTime::ToStoredText() const { return fmt::format("{};{};{};{};{}", year, month, day, hour, minute); }

std::optional<LocalDateTime> LocalDateTime::ParseStored(const std::string& text) {
  int v[5];
  size_t start = 0;
  for (int i = 0; i < 5; ++i) {
    // The first four numbers end at a ";" and the fifth takes the rest, so a sixth field leaves a
    // ";" in the last piece and ParseInt refuses it.
    const size_t end = i < 4 ? text.find(';', start) : text.size();
    if (end == std::string::npos || !ParseInt(text.substr(start, end - start), v[i])) return std::nullopt;
    start = end + 1;
  }
  LocalDateTime d{v[0], v[1], v[2], v[3], v[4], 0};
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month range has to be tested before the day, because the month indexes kDays.
  if (d.year < 1971 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1] ||
      d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59)
    return std::nullopt;
  return d;
}

// The results point into the plan's own entries, so the plan must outlive them and its lists must
// not change meanwhile. A start that cannot be converted gives an empty list.
std::vector<ScheduledPush> ScheduledPushesFrom(const PushNotifiesSet& plan, const LocalDateTime& from) {
  std::vector<ScheduledPush> out;
  const std::optional<int64_t> start = from.ToUnix();
  if (!start) return out;
  // Widened before the multiplication, since a large minute count times 60 would overflow 32 bits.
  const int64_t minGap = static_cast<int64_t>(plan.MinMinutesToPushNotify) * 60;
  for (int d = 0; d < 7; ++d) {
    for (const PushNotify& p : plan.Day(d)) {
      // On the starting day only what is still ahead in that day.
      if (d == 0 && !(p.StartTimeHour > from.hour || (p.StartTimeHour == from.hour && p.StartTimeMinutes > from.minute)))
        continue;
      std::tm tm{};
      const std::optional<int64_t> fire =
          MakeLocal(from.year, from.month, from.day + d, p.StartTimeHour, p.StartTimeMinutes, 0, &tm);
      // The gap must be exceeded, not just reached, and it holds across midnight. With 10 minutes
      // and a start at 18:55, 19:05 is 600 seconds away and dropped, while 19:06 is kept; from
      // 23:55, an entry at 00:03 the next day is dropped as well.
      if (!fire || *fire - *start <= minGap) continue;
      out.push_back({&p, d, *fire, {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}});
    }
  }
  return out;
}

std::string ReplaceLevel(std::string text, int32_t level) {
  static const std::string kToken = "%level%";
  const std::string value = std::to_string(level);
  // The search goes on behind the inserted digits: in "Level %level%!" with level 12 the token is
  // found at 6 and the next search starts at 8.
  for (size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, at + value.size()))
    text.replace(at, kToken.size(), value);
  return text;
}

// --- PushNotifyManager ---------------------------------------------------------------------

int64_t PushNotifyManager::nowUnix() const {
  auto* s = platform::Services::Get();
  const platform::Ticks now = s ? s->clock().Now() : platform::kUnixEpochTicks;
  return (now - platform::kUnixEpochTicks) / platform::kTicksPerSecond;
}

void PushNotifyManager::Awake() {
  // Hooked when created, ahead of the main controller of the scene: the stored date of a
  // focus loss is saved before the controller folds the preferences' journal back.
  if (auto* app = platform::App::Get(); app && !mHooked) {
    // Guards against hooking twice, and tells OnDestroy whether there is anything to remove.
    mHooked = true;
    app->OnApplicationFocus.Add(this, [this](bool gained) { onFocus(gained); });
    app->OnApplicationQuit.Add(this, [this] { onQuit(); });
  }
}

void PushNotifyManager::Start() { StartTask(init(), "push notify init"); }

// The callbacks capture this, so they have to be removed before the component is gone.
void PushNotifyManager::OnDestroy() {
  if (auto* app = platform::App::Get(); app && mHooked) {
    app->OnApplicationFocus.Remove(this);
    app->OnApplicationQuit.Remove(this);
  }
  mHooked = false;
}

void PushNotifyManager::loadPlan() {
  // Cleared first, so a missing or unreadable resource leaves an empty plan instead of an earlier
  // one. The manager still becomes ready and still stores the leaving date; it just sends nothing.
  mPushNotifiesSet = PushNotifiesSet{};
  auto* s = platform::Services::Get();
  std::optional<std::string> text = s ? s->resources().LoadText(PushNotifiesSet::RESOURCE) : std::nullopt;
  if (!text) {
    Log::Warn(fmt::format("[PushNotifyManager] no plan \"{}\" in the data: no reminders are scheduled",
                          PushNotifiesSet::RESOURCE));
    return;
  }
  std::string error;
  std::vector<std::string> warnings;
  auto plan = PushNotifiesSet::Parse(*text, &error, &warnings);
  if (!plan) {
    Log::Warn(fmt::format("[PushNotifyManager] plan \"{}\" unreadable ({}): no reminders are scheduled",
                          PushNotifiesSet::RESOURCE, error));
    return;
  }
  for (const auto& w : warnings) Log::Warn(fmt::format("[PushNotifyManager] plan \"{}\": {}", PushNotifiesSet::RESOURCE, w));
  mPushNotifiesSet = std::move(*plan);
}

platform::Task PushNotifyManager::init() {
  loadPlan();
  platform::GameObject* holder = gameObject()->world()->CreateObject(CENTER_OBJECT, gameObject());
  IPushNotifyCenter* center = makeCenter ? makeCenter(holder) : holder->AddComponent<PushNotifyCenterDesktop>();
  curNotifyCenter = center;
  // curNotifyCenter is a raw pointer and cannot tell when the centre is destroyed, so the methods
  // that call the centre later test this handle first. A centre that is not a Component gives an
  // empty handle and switches reminders off.
  mCenterComponent = platform::MakeHandle(dynamic_cast<platform::Component*>(center));
  if (!center || !mCenterComponent) {
    Log::Warn("[PushNotifyManager] no notification centre: reminders are off");
    // mReady stays false here, so focus changes and quitting do nothing from now on.
    co_return;
  }
  // The answer may come on a later frame, when this manager might already be destroyed; the handle
  // lets the callback notice that.
  platform::Handle<PushNotifyManager> self = platform::MakeHandle(this);
  center->Init([self](bool ok) {
    if (!self) return;
    // Success and having answered are kept apart: a refusal also ends the wait below, and
    // scheduleNotifies then stops at mNotifyCenterInited.
    self->mNotifyCenterInited = ok;
    self->mInitAnswered = true;
  });
  auto answered = platform::Until([this] { return mInitAnswered; });
  co_await answered;
  // The order matters: the centre is asked about the previous schedule before that schedule is
  // cancelled, and mReady comes last so that an early focus loss cannot overwrite the stored date
  // before it has been read.
  checkOpenByPush();
  removeNotifies();
  mReady = true;
}

void PushNotifyManager::onFocus(bool gained) {
  if (!mReady) return;
  if (gained) {
    if (mScheduled) removeNotifies();
  } else {
    scheduleNotifies();
  }
}

void PushNotifyManager::onQuit() {
  // A quit right after a focus loss keeps the schedule made then.
  if (mReady && !mScheduled) scheduleNotifies();
}

void PushNotifyManager::scheduleNotifies() {
  IPushNotifyCenter* center = mCenterComponent ? curNotifyCenter : nullptr;
  if (!center || !mNotifyCenterInited) return;
  // Old reminders go first, so leaving repeatedly does not pile up duplicates.
  center->CancelAllNotify();
  // One reading of the clock serves both the stored date and the fire dates, which lets the next
  // start rebuild the same schedule.
  const LocalDateTime now = LocalDateTime::FromUnix(nowUnix());
  // The starting moment of this schedule: the next start counts what has fired since.
  if (auto* s = platform::Services::Get()) {
    s->prefs().SetString(SAVE_LAST_UNFOCUSED_DATE, now.ToStoredText());
    s->prefs().Save();
  }
  const int32_t level = levelSource ? levelSource() : 1;
  for (const ScheduledPush& p : ScheduledPushesFrom(mPushNotifiesSet, now)) {
    // The level goes in after the lookup, because the token stands in the translated text and not
    // in the key.
    std::string text = ReplaceLevel(localization::LocalizationManager::GetLoca(p.notify->DescriptionText), level);
    const std::string title = localization::LocalizationManager::GetLoca(p.notify->TitleText);
    center->SendNotify(title, text, p.notify->ID, p.fireUnix);
    Log::Info("[PushNotifyManager] added push for time: " + p.fireLocal.ToString());
  }
  // Set even when the plan yielded no dates: it means this departure has been handled, so a
  // following quit does not move the stored date.
  mScheduled = true;
}

void PushNotifyManager::removeNotifies() {
  if (IPushNotifyCenter* center = mCenterComponent ? curNotifyCenter : nullptr) center->CancelAllNotify();
  mScheduled = false;
}

void PushNotifyManager::scheduleTest() {
  if (IPushNotifyCenter* center = mCenterComponent ? curNotifyCenter : nullptr) center->ScheduleTest();
}

std::vector<ScheduledPush> PushNotifyManager::getScheduledPushesDatesForDate(const LocalDateTime& dt) const {
  return ScheduledPushesFrom(mPushNotifiesSet, dt);
}

void PushNotifyManager::checkOpenByPush() {
  // Starts from zero on each call; the stored date is left in place, so a repeated call counts
  // from the same moment again.
  mShowedPushesCount = 0;
  auto* s = platform::Services::Get();
  const std::string stored = s ? s->prefs().GetString(SAVE_LAST_UNFOCUSED_DATE, "") : std::string();
  if (stored.empty()) return;
  const std::optional<LocalDateTime> from = LocalDateTime::ParseStored(stored);
  if (!from) {
    Log::Warn(fmt::format("[PushNotifyManager] {} holds \"{}\", not a date: nothing counted", SAVE_LAST_UNFOCUSED_DATE,
                          stored));
    return;
  }
  const int64_t now = nowUnix();
  // The count comes from the plan, not from the centre. Leaving on Monday at 18:00 with one 19:00
  // entry a day and starting on Wednesday at noon gives 2, for Monday and Tuesday.
  for (const ScheduledPush& p : ScheduledPushesFrom(mPushNotifiesSet, *from))
    if (p.fireUnix < now) ++mShowedPushesCount;
  IPushNotifyCenter* center = mCenterComponent ? curNotifyCenter : nullptr;
  Log::Info("[PushNotifyManager] clickedPush:" + (center ? center->GetOpenedPushData() : std::string("none")) +
            "; showed pushes cnt:" + std::to_string(mShowedPushesCount));
}

}  // namespace korvix::push
