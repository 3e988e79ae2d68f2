/*
 * Follows reminders from a JSON plan to a desktop timer. ScheduledPushesFrom turns a plan and a
 * starting moment into fire dates, PushNotifyManager passes them to a centre when the player
 * leaves, and the desktop centre makes each one a systemd user timer and a line in a file. The
 * manager schedules nothing until the centre has answered its Init callback with true. A manual
 * clock and a fixed time zone pin the dates. A fake centre and a recording runner stand in for the
 * desktop, while the last test runs real programs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>

#include "TestApp.h"
#include "content/ContentTestSupport.h"
#include "content/Localization.h"
#include "content/PushNotify.h"
#include "content/PushNotifyCenterDesktop.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

using namespace korvix::push;
using content_test::TempDir;
using testing_support::TestApp;

namespace {

// Counts captured lines since the last StartCapture; a line with several matches adds 1.
int CountLines(const std::string& needle) {
  int n = 0;
  for (const auto& l : platform::Log::Captured()) n += l.find(needle) != std::string::npos;
  return n;
}

// The local time zone of the process for one scope (POSIX rules: no time zone files needed).
class ScopedTz {
 public:
  explicit ScopedTz(const char* tz) {
    // Copied into a string, because the setenv below may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TZ")) mOld = old;
    setenv("TZ", tz, 1);
    // Time functions may go on using the zone they read earlier, so each change of TZ is followed
    // by tzset.
    tzset();
  }
  ~ScopedTz() {
    // A variable that did not exist before is removed again, since an empty TZ is not the same as
    // none.
    if (mOld) setenv("TZ", mOld->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  // Empty when TZ was not set at construction.
  std::optional<std::string> mOld;
};

// POSIX gives the offset as local time to UTC, so CET, one hour ahead, is written -1. M3.5.0 is
// the last Sunday of March, where week 5 means the last and day 0 is Sunday, at the default 02:00.
// M10.5.0/3 is the last Sunday of October at 03:00.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";  // forward 28 Mar 2027, back 31 Oct 2027
// Five hours behind UTC, so the offset is positive. Summer time runs from the second Sunday of
// March to the first Sunday of November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";      // forward 14 Mar 2027

// The title and description keys follow from the id: "e" gives "t_e" and "d_e".
PushNotify Entry(const std::string& id, int h, int m) { return {id, "t_" + id, "d_" + id, h, m}; }

// A plan with a single entry. The day counts from 0, so 6 fills DayList7, and it must lie between
// 0 and 6 because it indexes the array directly.
PushNotifiesSet OneEntry(int day, int h, int m) {
  PushNotifiesSet p;
  std::vector<PushNotify>* lists[] = {&p.DayList1, &p.DayList2, &p.DayList3, &p.DayList4,
                                      &p.DayList5, &p.DayList6, &p.DayList7};
  lists[day]->push_back(Entry("e", h, m));
  return p;
}

// Seconds are fixed at 0, so expected and computed times agree down to the second.
LocalDateTime At(int y, int mo, int d, int h, int mi) { return {y, mo, d, h, mi, 0}; }

// 2027-06-01 12:00 UTC (the time zone of the manager's and the centre's tests).
constexpr platform::Ticks kJune1 = platform::kUnixEpochTicks + 1811851200LL * platform::kTicksPerSecond;

// ---------------------------------------------------------------------------------------------
// The fire-date walk

TEST(PushPlan, FireDatesAtDayBoundariesMonthEndsAndDaylightSavingChanges) {
  // Wall clock and real hours are both checked, because they part when the clocks change. In
  // Berlin 27 March 12:00 is 11:00 UTC and 28 March 12:00 is 10:00 UTC, so the same time of day
  // comes only 23 hours later. 02:30 does not exist that night and moves on by the missing hour to
  // 03:30, which is 01:30 UTC and so 14.5 hours ahead.
  struct Case {
    const char* name;
    const char* tz;
    int day;  // 0 = DayList1
    int hour, minute;
    LocalDateTime from;
    bool kept;
    LocalDateTime fire;  // local wall clock
    double hoursAhead;   // real time from `from` to the fire date
  };
  // OneEntry leaves MinMinutesToPushNotify alone, so the 10 minutes in these cases are the plan's
  // default. The limit itself is still too close.
  const Case cases[] = {
      // The starting day: only what lies ahead, and more than 10 minutes ahead.
      {"20:30 from 20:25 is too close", "UTC0", 0, 20, 30, At(2027, 5, 4, 20, 25), false, {}, 0},
      {"20:30 from 20:20 is exactly 10 minutes: too close", "UTC0", 0, 20, 30, At(2027, 5, 4, 20, 20), false, {}, 0},
      {"20:30 from 20:10 is kept", "UTC0", 0, 20, 30, At(2027, 5, 4, 20, 10), true, At(2027, 5, 4, 20, 30), 20.0 / 60},
      {"20:30 from 20:30 is not later in the day", "UTC0", 0, 20, 30, At(2027, 5, 4, 20, 30), false, {}, 0},
      {"09:00 of day 1 from 23:00 is gone", "UTC0", 0, 9, 0, At(2027, 5, 4, 23, 0), false, {}, 0},
      // Later days: every entry, on its calendar day.
      {"day 2 09:00 from 23:00 is the next morning", "UTC0", 1, 9, 0, At(2027, 5, 4, 23, 0), true, At(2027, 5, 5, 9, 0), 10},
      {"day 2 00:05 from 23:58 is 7 minutes: too close", "UTC0", 1, 0, 5, At(2027, 5, 4, 23, 58), false, {}, 0},
      {"day 2 from 31 January", "UTC0", 1, 9, 0, At(2027, 1, 31, 20, 0), true, At(2027, 2, 1, 9, 0), 13},
      {"day 2 from 28 February of a leap year", "UTC0", 1, 9, 0, At(2028, 2, 28, 20, 0), true, At(2028, 2, 29, 9, 0), 13},
      {"day 2 from 28 February of a common year", "UTC0", 1, 9, 0, At(2027, 2, 28, 20, 0), true, At(2027, 3, 1, 9, 0), 13},
      {"day 2 from New Year's Eve", "UTC0", 1, 9, 0, At(2027, 12, 31, 20, 0), true, At(2028, 1, 1, 9, 0), 13},
      {"day 7 across the year end", "UTC0", 6, 19, 0, At(2027, 12, 28, 19, 0), true, At(2028, 1, 3, 19, 0), 6 * 24},
      {"day 7 from 30 April", "UTC0", 6, 10, 30, At(2027, 4, 30, 8, 0), true, At(2027, 5, 6, 10, 30), 6 * 24 + 2.5},
      // Daylight saving: the wall clock is kept, so the day in between is shorter or longer.
      {"Berlin: the night the clock goes forward (23 hours)", kBerlin, 1, 12, 0, At(2027, 3, 27, 12, 0), true,
       At(2027, 3, 28, 12, 0), 23},
      {"Berlin: the night the clock goes back (25 hours)", kBerlin, 1, 12, 0, At(2027, 10, 30, 12, 0), true,
       At(2027, 10, 31, 12, 0), 25},
      {"Berlin: 02:30 is skipped that night and rings at 03:30", kBerlin, 1, 2, 30, At(2027, 3, 27, 12, 0), true,
       At(2027, 3, 28, 3, 30), 14.5},
      {"Berlin: a week across the change", kBerlin, 6, 19, 0, At(2027, 3, 25, 19, 0), true, At(2027, 3, 31, 19, 0),
       6 * 24 - 1},
      {"New York: the clock goes forward (23 hours)", kNewYork, 1, 20, 0, At(2027, 3, 13, 20, 0), true,
       At(2027, 3, 14, 20, 0), 23},
      {"Berlin, the starting day after the change", kBerlin, 0, 20, 0, At(2027, 3, 28, 12, 0), true,
       At(2027, 3, 28, 20, 0), 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Has to be in force before the dates are computed and until the end of the pass, because the
    // conversions to and from Unix time in the checks use the process's zone as well.
    ScopedTz tz(k.tz);
    const PushNotifiesSet plan = OneEntry(k.day, k.hour, k.minute);
    const std::vector<ScheduledPush> got = ScheduledPushesFrom(plan, k.from);
    if (!k.kept) {
      // The message is built only when the check fails, and then the list has a first element.
      EXPECT_TRUE(got.empty()) << got.front().fireLocal.ToString();
      continue;
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].fireLocal.ToString(), k.fire.ToString());
    EXPECT_EQ(got[0].day, k.day);
    // Both times are Unix seconds, so their difference is real time whatever the wall clock did in
    // between.
    EXPECT_DOUBLE_EQ((got[0].fireUnix - *k.from.ToUnix()) / 3600.0, k.hoursAhead);
    // The fire date read back through the local clock is the same moment.
    EXPECT_EQ(LocalDateTime::FromUnix(got[0].fireUnix).ToString(), k.fire.ToString());
  }
}

// Within a day the order of the list is kept, not the order of the times: d2_evening at 20:00
// comes before d2_noon at 12:00. d1_early at 08:00 is already past at the noon start and drops
// out.
TEST(PushPlan, AWeekComesDayByDayInListOrderAndMinutesComeFromThePlan) {
  ScopedTz tz("UTC0");
  PushNotifiesSet plan;
  plan.DayList1 = {Entry("d1_late", 21, 0), Entry("d1_early", 8, 0)};
  plan.DayList2 = {Entry("d2_evening", 20, 0), Entry("d2_noon", 12, 0)};
  plan.DayList4 = {Entry("d4", 10, 0)};
  plan.DayList7 = {Entry("d7", 9, 0)};
  std::vector<std::string> ids;
  for (const auto& p : ScheduledPushesFrom(plan, At(2027, 6, 1, 12, 0))) ids.push_back(p.notify->ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"d1_late", "d2_evening", "d2_noon", "d4", "d7"}));
  // A longer minimum gap drops what is too close, the rest stays.
  plan.MinMinutesToPushNotify = 9 * 60 + 1;
  // The gap is now 541 minutes and d1_late is 540 minutes ahead, so it is the one that goes. A gap
  // of exactly 540 would drop it too.
  ids.clear();
  for (const auto& p : ScheduledPushesFrom(plan, At(2027, 6, 1, 12, 0))) ids.push_back(p.notify->ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"d2_evening", "d2_noon", "d4", "d7"}));
}

// Markers may touch: "%level%%level%" becomes "77", so the closing sign of one is not taken for
// the opening of the next. A marker without its closing sign stays in the text.
TEST(PushPlan, LevelIsReplacedEverywhere) {
  EXPECT_EQ(ReplaceLevel("第%level%关，还是第%level%关", 12), "第12关，还是第12关");
  EXPECT_EQ(ReplaceLevel("no level here", 12), "no level here");
  EXPECT_EQ(ReplaceLevel("%level%%level%", 7), "77");
  EXPECT_EQ(ReplaceLevel("%level% and %level", 300), "300 and %level");
}

// There are two grades of failure. Broken text or a value of the wrong type refuses the whole plan
// and fills error. A number of the right type but out of range costs only its own entry or setting
// and adds a warning.
TEST(PushPlan, ReadingAPlan) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    size_t entries;
    size_t warnings;
  };
  // In the time of day case, hour 25 and minute 75 each lose an entry and add a warning. Entry "c"
  // gives no minutes and is kept, which makes 1 entry and 2 warnings.
  const Case cases[] = {
      {"a plan", R"({"MinMinutesToPushNotify": 5, "DayList1": [{"ID": "a", "StartTimeHour": 19, "StartTimeMinutes": 30}],
                     "DayList3": [{"ID": "b", "StartTimeHour": 9}]})",
       true, 2, 0},
      {"an empty object is an empty plan", "{}", true, 0, 0},
      {"broken text", R"({"DayList1": [)", false, 0, 0},
      {"a list that is not a list", R"({"DayList1": {"ID": "a"}})", false, 0, 0},
      {"an hour as text", R"({"DayList1": [{"ID": "a", "StartTimeHour": "19"}]})", false, 0, 0},
      {"a time of day that does not exist is left out", R"({"DayList1": [{"ID": "a", "StartTimeHour": 25},
          {"ID": "b", "StartTimeHour": 12, "StartTimeMinutes": 75}, {"ID": "c", "StartTimeHour": 12}]})",
       true, 1, 2},
      {"a negative gap is taken as none", R"({"MinMinutesToPushNotify": -3})", true, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string error;
    std::vector<std::string> warnings;
    auto plan = PushNotifiesSet::Parse(k.text, &error, &warnings);
    ASSERT_EQ(plan.has_value(), k.ok) << error;
    if (!k.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    // Count adds up the day lists: one entry in DayList1 and one in DayList3 make 2.
    EXPECT_EQ(plan->Count(), k.entries);
    EXPECT_EQ(warnings.size(), k.warnings);
    EXPECT_GE(plan->MinMinutesToPushNotify, 0);
  }
}

TEST(PushPlan, StoredDates) {
  ScopedTz tz("UTC0");
  const LocalDateTime d = At(2026, 12, 26, 19, 5);
  // Five numbers without padding and without seconds; reading the text back sets the seconds to 0.
  EXPECT_EQ(d.ToStoredText(), "2026;12;26;19;5");
  ASSERT_TRUE(LocalDateTime::ParseStored("2026;12;26;19;5"));
  EXPECT_EQ(LocalDateTime::ParseStored("2026;12;26;19;5")->ToString(), "2026-12-26 19:05:00");
  // The stored form is read strictly: exactly five numbers, a day that exists in its month, an
  // hour below 24, and nothing before or after them.
  for (const char* bad : {"", "2026;12;26;19", "2026;12;26;19;5;0", "2026;13;1;0;0", "2026;2;30;0;0", "2026;12;26;24;0",
                          "a;b;c;d;e", "2026;12;26;19;5x", " 2026;12;26;19;5"})
    EXPECT_FALSE(LocalDateTime::ParseStored(bad)) << bad;
}

// ---------------------------------------------------------------------------------------------
// The manager: when it schedules and cancels

struct FakeCenter : platform::ComponentT<FakeCenter>, IPushNotifyCenter {
  struct Sent {
    std::string title, descr, id;
    int64_t fire;
  };
  // The schedule as it stands, not a history: SendNotify adds to it and CancelAllNotify empties
  // it. How often it was emptied is kept in cancels.
  std::vector<Sent> sent;
  int cancels = 0;
  // Init only stores the callback, so the test decides when the centre answers and with what.
  std::function<void(bool)> pending;
  void Init(std::function<void(bool)> complete) override { pending = std::move(complete); }
  void ScheduleTest() override {}
  void SendNotify(const std::string& t, const std::string& d, const std::string& id, int64_t f) override {
    sent.push_back({t, d, id, f});
  }
  void CancelAllNotify() override {
    ++cancels;
    sent.clear();
  }
  std::string GetOpenedPushData() override { return "fake"; }
  void RemapReferences(const platform::CloneMap&) override {}
};

class PushManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StaticState::ResetAll();
    platform::Log::StartCapture();
    std::filesystem::create_directories(data.str());
  }
  void TearDown() override {
    // The app goes first, because the manager in it uses the services for its preferences and the
    // clock.
    t.reset();
    services.reset();
    platform::Log::StopCapture();
    platform::StaticState::ResetAll();
  }
  void Put(const std::string& rel, const std::string& text) { std::ofstream(data / rel) << text; }
  static constexpr platform::Ticks kNow = kJune1;
  // A second call in one test acts as the next start of the game. The old app and services are
  // torn down, but the data and save folders stay, so what was saved carries over. The plan file
  // has to be written with Put before the manager reads it.
  PushNotifyManager* Make(platform::Ticks now = kNow) {
    t.reset();
    services.reset();
    // The old centre went with its app; the pointer stays null until the new manager makes
    // another.
    center = nullptr;
    platform::ServicesConfig cfg;
    cfg.dataDir = data.str();
    cfg.saveDir = save.str();
    auto clock = std::make_unique<platform::ManualClock>(now);
    clockPtr = clock.get();
    services = std::make_unique<platform::Services>(cfg, std::move(clock));
    t = std::make_unique<TestApp>(0.05);
    auto* m = t->world().CreateObject("PushNotifyManager")->AddComponent<PushNotifyManager>();
    // Both hooks are set before any frame runs, so the manager finds them when it makes its
    // centre.
    m->levelSource = [] { return 12; };
    m->makeCenter = [this](platform::GameObject* holder) -> IPushNotifyCenter* {
      center = holder->AddComponent<FakeCenter>();
      return center;
    };
    return m;
  }
  // The first frames let the manager create its centre and call Init, the later ones let it act on
  // the answer. A failing ASSERT leaves only this method, not the test that called it.
  void Answer(bool ok = true) {
    t->Frames(2);
    ASSERT_NE(center, nullptr);
    ASSERT_TRUE(center->pending);
    center->pending(ok);
    t->Frames(2);
  }

  // Declared first, so the zone is set before the other members are built and restored after they
  // are destroyed.
  ScopedTz tz{"UTC0"};
  TempDir data, save;
  std::unique_ptr<platform::Services> services;
  platform::ManualClock* clockPtr = nullptr;
  std::unique_ptr<TestApp> t;
  FakeCenter* center = nullptr;
};

// One entry on each of the first three days, all more than 10 minutes after the noon start, so
// none is dropped for being too close.
constexpr const char* kPlan = R"({"MinMinutesToPushNotify": 10,
  "DayList1": [{"ID": "d1", "TitleText": "k_t1", "DescriptionText": "k_d1", "StartTimeHour": 19, "StartTimeMinutes": 30}],
  "DayList2": [{"ID": "d2", "TitleText": "k_t2", "DescriptionText": "k_d2", "StartTimeHour": 9, "StartTimeMinutes": 0}],
  "DayList3": [{"ID": "d3", "TitleText": "k_t3", "DescriptionText": "k_d3", "StartTimeHour": 9, "StartTimeMinutes": 0}]})";

// Scheduling hangs on the focus event: losing focus fills the centre and stores the moment,
// gaining it empties the centre again.
TEST_F(PushManagerTest, LeavingSchedulesTheWeekComingBackCancelsIt) {
  Put("pushNotifiesSets.json", kPlan);
  PushNotifyManager* m = Make();
  Answer();
  ASSERT_TRUE(m->Ready());
  EXPECT_EQ(center->cancels, 1) << "a start cancels whatever an earlier run left";
  EXPECT_TRUE(center->sent.empty()) << "nobody is disturbed while playing";

  t->app->OnApplicationFocus.Invoke(false);
  ASSERT_EQ(center->sent.size(), 3u);
  EXPECT_EQ(center->sent[0].id, "d1");
  // From 12:00 to 19:30 is 7.5 hours, or 27000 seconds, added to the start in Unix seconds.
  EXPECT_EQ(center->sent[0].fire, (kNow - platform::kUnixEpochTicks) / platform::kTicksPerSecond + 7 * 3600 + 1800);
  // The keys' texts (without a language table the key itself), the level put in.
  EXPECT_EQ(center->sent[1].title, korvix::localization::LocalizationManager::GetLoca("k_t2"));
  // The moment of leaving, in the stored form. The next start counts from it which reminders have
  // fired.
  EXPECT_EQ(services->prefs().GetString(PushNotifyManager::SAVE_LAST_UNFOCUSED_DATE), "2027;6;1;12;0");
  EXPECT_EQ(CountLines("[PushNotifyManager] added push for time: 2027-06-01 19:30:00"), 1);

  t->app->OnApplicationFocus.Invoke(true);
  EXPECT_TRUE(center->sent.empty());
  EXPECT_EQ(center->cancels, 3);  // start, the schedule's own fresh start, the return

  // Leaving and then closing keeps the schedule made when the player left.
  t->app->OnApplicationFocus.Invoke(false);
  const int cancels = center->cancels;
  t->app->OnApplicationQuit.Invoke();
  EXPECT_EQ(center->cancels, cancels);
  EXPECT_EQ(center->sent.size(), 3u);
}

TEST_F(PushManagerTest, ClosingTheGameSchedulesAndTheNextStartCountsWhatFired) {
  Put("pushNotifiesSets.json", kPlan);
  PushNotifyManager* m = Make();
  Answer();
  // Closing without losing focus first must schedule as well, or a player who quits directly would
  // get no reminders.
  t->app->OnApplicationQuit.Invoke();
  EXPECT_EQ(center->sent.size(), 3u);
  t.reset();

  // From the stored moment (1 June 12:00): d1 at 19:30 that day, d2 on 2 June 9:00, d3 on
  // 3 June 9:00. At 3 June 08:00 two of them have fired.
  m = Make(kNow + (44 * 3600LL) * platform::kTicksPerSecond);  // 2027-06-03 08:00
  Answer();
  // Worked out from the stored moment and the plan, since the new fake centre knows nothing of the
  // earlier run. d3 is due at 09:00, an hour ahead, and so is not counted.
  EXPECT_EQ(m->ShowedPushesCount(), 2);
  EXPECT_EQ(CountLines("[PushNotifyManager] clickedPush:fake; showed pushes cnt:2"), 1);
}

TEST_F(PushManagerTest, AMissingOrBrokenPlanOrStoredDateSchedulesNothingAndSaysSo) {
  struct Case {
    const char* name;
    const char* plan;  // nullptr: no file
    const char* logLine;
  };
  const Case cases[] = {
      {"missing", nullptr, "no plan \"pushNotifiesSets\""},
      {"broken", "{\"DayList1\": [", "plan \"pushNotifiesSets\" unreadable"},
      {"wrong type", "{\"MinMinutesToPushNotify\": \"ten\"}", "plan \"pushNotifiesSets\" unreadable"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The folder is shared by the cases, so the file of the last one has to go. Removing a file
    // that is not there is no error.
    std::filesystem::remove(data / "pushNotifiesSets.json");
    if (k.plan) Put("pushNotifiesSets.json", k.plan);
    // Drops the lines of the last case; two of them expect the same text exactly once.
    platform::Log::StartCapture();
    PushNotifyManager* m = Make();
    // The centre is made and answers even without a usable plan; the plan is then simply empty.
    Answer();
    EXPECT_EQ(CountLines(k.logLine), 1);
    EXPECT_EQ(m->Plan().Count(), 0u);
    t->app->OnApplicationFocus.Invoke(false);
    EXPECT_TRUE(center->sent.empty());
    // Ends the last case's app and services before the block below opens the same save folder with
    // services of its own.
    t.reset();
    services.reset();
    center = nullptr;
  }
  // A stored date a person broke: nothing counted, one line, the game goes on.
  Put("pushNotifiesSets.json", kPlan);
  platform::Log::StartCapture();
  {
    // A short-lived second set of services writes the bad date into the save folder and is gone at
    // the end of the block, so Make below reads it as left by an earlier run.
    platform::ServicesConfig cfg;
    cfg.saveDir = save.str();
    platform::Services s(cfg, std::make_unique<platform::ManualClock>(kNow));
    s.prefs().SetString(PushNotifyManager::SAVE_LAST_UNFOCUSED_DATE, "yesterday");
    s.prefs().Save();
  }
  PushNotifyManager* m = Make();
  Answer();
  EXPECT_EQ(m->ShowedPushesCount(), 0);
  EXPECT_EQ(CountLines("not a date: nothing counted"), 1);
  // A stored date that does not read costs only the count; the manager still gets ready to
  // schedule.
  EXPECT_TRUE(m->Ready());
}

// Covers both ways of having no usable centre: one that has not answered yet and one that answered
// false. Losing focus must send nothing in either.
TEST_F(PushManagerTest, NothingIsScheduledBeforeTheCentreAnswersOrWhenItFailed) {
  Put("pushNotifiesSets.json", kPlan);
  PushNotifyManager* m = Make();
  t->Frames(5);
  t->app->OnApplicationFocus.Invoke(false);
  ASSERT_NE(center, nullptr);
  EXPECT_TRUE(center->sent.empty());
  EXPECT_FALSE(m->Ready());
  center->pending(false);
  t->Frames(2);
  t->app->OnApplicationFocus.Invoke(false);
  EXPECT_TRUE(center->sent.empty()) << "a centre that could not start gets nothing";
}

// ---------------------------------------------------------------------------------------------
// The desktop centre

class DesktopCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StaticState::ResetAll();
    platform::Log::StartCapture();
    platform::ServicesConfig cfg;
    cfg.saveDir = save.str();
    auto clock = std::make_unique<platform::ManualClock>(kJune1);
    // Taken before the clock is moved into the services, which own it from then on. Tests move
    // time through it, and it is valid only until the services are reset.
    clockPtr = clock.get();
    services = std::make_unique<platform::Services>(cfg, std::move(clock));
  }
  void TearDown() override {
    t.reset();
    services.reset();
    platform::Log::StopCapture();
    platform::StaticState::ResetAll();
  }
  // The environment holds fixed paths and the runner only records, so the results do not depend on
  // what is installed and no timer is started. Both are set before Init, which picks between
  // timers and the file alone. Init answers before it returns: the tests read inited with no frame
  // in between. Several centres may be made in one test, all on the same save folder.
  PushNotifyCenterDesktop* Make(bool userManager, bool tests = false, bool headless = false) {
    auto* c = t->world().CreateObject("Center")->AddComponent<PushNotifyCenterDesktop>();
    PushNotifyCenterDesktop::Environment e;
    e.saveDir = save.str();
    e.userManager = userManager;
    e.systemdRun = "/usr/bin/systemd-run";
    e.systemctl = "/usr/bin/systemctl";
    e.notifySend = "/usr/bin/notify-send";
    e.dbusAddress = "unix:path=/run/user/1000/bus";
    e.tests = tests;
    e.headless = headless;
    c->environment = e;
    c->runner = [this](std::vector<std::string> argv) { runs.push_back(std::move(argv)); };
    c->Init([this](bool ok) { inited = ok; });
    return c;
  }
  std::string File() {
    return testing_support::ReadFile(save / PushNotifyCenterDesktop::FILE_NAME);
  }
  // Counts from noon on 1 June, not from the manual clock, so Unix(3600) is 13:00 even after a
  // test has moved the time.
  int64_t Unix(int64_t plusSecs = 0) const {
    return (kJune1 - platform::kUnixEpochTicks) / platform::kTicksPerSecond + plusSecs;
  }

  ScopedTz tz{"UTC0"};
  TempDir save;
  std::unique_ptr<platform::Services> services;
  platform::ManualClock* clockPtr = nullptr;
  std::unique_ptr<TestApp> t = std::make_unique<TestApp>(0.05);
  // One argument list for each program the centre asked to run, in order.
  std::vector<std::vector<std::string>> runs;
  bool inited = false;
};

TEST_F(DesktopCenterTest, EachReminderBecomesAUserTimerGivenAsAnArgumentList) {
  PushNotifyCenterDesktop* c = Make(true);
  ASSERT_TRUE(inited);
  ASSERT_TRUE(c->TimersOn());
  // A title and a text a shell would take apart: here they stay two plain arguments.
  const std::string title = "案子 \"$(rm -rf ~)\"; echo";
  const std::string text = "第12关\t`reboot` && --help";
  c->SendNotify(title, text, "d1 evening/../x", Unix(7 * 3600 + 1800));
  ASSERT_EQ(runs.size(), 1u);
  const std::vector<std::string>& a = runs[0];
  EXPECT_EQ(a[0], "/usr/bin/systemd-run");
  EXPECT_NE(std::find(a.begin(), a.end(), "--user"), a.end());
  // The id becomes part of a unit name, so the space, both slashes and both dots each turn into an
  // underscore. The prefix in front is what cancelling matches on.
  EXPECT_NE(std::find(a.begin(), a.end(), "--unit=" + c->UnitPrefix() + "-d1_evening____x"), a.end());
  // Noon plus 7.5 hours. The time zone is written out, so the timer does not depend on the zone
  // systemd works in.
  EXPECT_NE(std::find(a.begin(), a.end(), "--on-calendar=2027-06-01 19:30:00 UTC"), a.end());
  // A unit started by the user manager does not inherit the game's environment, so the bus address
  // is handed over for notify-send to reach the session.
  EXPECT_NE(std::find(a.begin(), a.end(), "--setenv=DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus"), a.end());
  // Guards the indexes below, which count back from the end.
  ASSERT_GE(a.size(), 3u);
  EXPECT_EQ(a[a.size() - 2], title);
  EXPECT_EQ(a[a.size() - 1], text);
  EXPECT_EQ(a[a.size() - 3], "--") << "the texts cannot be read as options of notify-send";
  EXPECT_NE(std::find(a.begin(), a.end(), "/usr/bin/notify-send"), a.end());

  // The schedule in the save folder, one line a reminder, texts on one line each.
  const std::string file = File();
  // The columns are the local time, the UTC time and the id, parted by tabs. The id stands here as
  // given, not in the form used for the unit name.
  EXPECT_NE(file.find("2027-06-01 19:30:00\t2027-06-01T19:30:00Z\td1 evening/../x\t"), std::string::npos) << file;
  EXPECT_NE(file.find("第12关 `reboot`"), std::string::npos) << "a tab in the text is a space in the file";

  // Cancelling stops every timer of this save folder and empties the schedule.
  c->CancelAllNotify();
  ASSERT_EQ(runs.size(), 2u);
  // The star reaches systemctl as it is, because no shell expands it, and systemctl matches it
  // against its units. Timers need not be known to this centre object to be stopped.
  EXPECT_EQ(runs[1], (std::vector<std::string>{"/usr/bin/systemctl", "--user", "stop", c->UnitPrefix() + "-*.timer"}));
  EXPECT_EQ(File().find("19:30"), std::string::npos);
  EXPECT_EQ(c->GetOpenedPushData(), "none");
}

TEST_F(DesktopCenterTest, TheNextStartReportsWhatFired) {
  PushNotifyCenterDesktop* c = Make(true);
  c->SendNotify("a", "b", "first", Unix(3600));
  c->SendNotify("a", "b", "second", Unix(2 * 86400));
  EXPECT_EQ(c->GetOpenedPushData(), "none");
  // Moves to 14:00. The first reminder was due at 13:00, the second is still almost two days off.
  clockPtr->Set(kJune1 + 2 * 3600 * platform::kTicksPerSecond);
  auto* next = Make(true);  // a new run reads the same folder
  // That it fired is concluded from the file and the clock: its time has passed and timers were
  // on.
  EXPECT_EQ(next->GetOpenedPushData(), "fired while away: first at 2027-06-01 13:00:00");
}

// Any one of the three conditions turns the timers off, even with the programs' paths given. The
// file is still kept, so a reminder that came due can be reported, but worded as due and not as
// fired.
TEST_F(DesktopCenterTest, WithoutAUserSessionManagerTheFileIsTheWholeSchedule) {
  struct Case {
    const char* name;
    bool userManager, tests, headless;
    const char* log;
  };
  const Case cases[] = {{"no user session manager", false, false, false, "no user session manager runs"},
                        {"tests", true, true, false, "under tests the desktop is not touched"},
                        {"no window", true, false, true, "without a window the desktop is not touched"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    runs.clear();
    platform::Log::StartCapture();
    PushNotifyCenterDesktop* c = Make(k.userManager, k.tests, k.headless);
    EXPECT_TRUE(inited);
    EXPECT_FALSE(c->TimersOn());
    EXPECT_EQ(CountLines(k.log), 1);
    c->SendNotify("a", "b", "x", Unix(3600));
    // Cancelling between the two shows that the file follows it: x is gone and only y remains.
    c->CancelAllNotify();
    c->SendNotify("a", "b", "y", Unix(60));
    EXPECT_TRUE(runs.empty());
    EXPECT_NE(File().find("\ty\t"), std::string::npos);
    EXPECT_EQ(File().find("\tx\t"), std::string::npos);
    // Two minutes on, y at 12:01 is due. The same centre sees it without a new start.
    clockPtr->Set(kJune1 + 120 * platform::kTicksPerSecond);
    EXPECT_EQ(c->GetOpenedPushData(), "due while away (no desktop timers to show them): y at 2027-06-01 12:01:00");
    // Noon again and an empty file, because the next case's centre uses the same clock and the
    // same folder.
    clockPtr->Set(kJune1);
    c->CancelAllNotify();
  }
}

TEST_F(DesktopCenterTest, ABrokenLineInTheFileIsLeftOut) {
  PushNotifyCenterDesktop* c = Make(false);
  c->SendNotify("a", "b", "kept", Unix(60));
  // One line has its tabs but no readable time, the other too few fields; neither may hide the
  // good entry. The temporary stream closes at the end of the statement, so both lines are in the
  // file before it is asked for.
  std::ofstream(save / PushNotifyCenterDesktop::FILE_NAME, std::ios::app) << "garbage\tnot a time\tz\t\t\nhalf a line\n";
  clockPtr->Set(kJune1 + 120 * platform::kTicksPerSecond);
  EXPECT_EQ(c->GetOpenedPushData(), "due while away (no desktop timers to show them): kept at 2027-06-01 12:01:00");
}

// ---------------------------------------------------------------------------------------------
// Running programs

TEST(Programs, RunWithoutAShellAndWithinTheirTime) {
  EXPECT_TRUE(platform::RunProgram({"true"}).Ok());
  // Starting and succeeding are separate answers: this program runs and exits with 1, so started
  // is true and Ok is false. One that cannot be found is not started and leaves an error text.
  auto f = platform::RunProgram({"false"});
  EXPECT_TRUE(f.started);
  EXPECT_EQ(f.exitCode, 1);
  EXPECT_FALSE(f.Ok());
  auto missing = platform::RunProgram({"seekwell-no-such-program"});
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
  // Arguments arrive as given: no word splitting, no substitution.
  EXPECT_TRUE(platform::RunProgram({"test", "$(echo a) ; b", "=", "$(echo a) ; b"}).Ok());
  const auto start = std::chrono::steady_clock::now();
  auto slow = platform::RunProgram({"sleep", "5"}, 0.2);
  EXPECT_TRUE(slow.timedOut);
  // The limit is 0.2 seconds and the program would sleep for 5. The bound of 2 leaves room for a
  // slow machine and still shows that the sleep was cut short.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);

  platform::ProgramQueue q;
  q.Push({"true"});
  q.Push({"false"});
  q.Push({"seekwell-no-such-program"});
  // Waits for the queued programs, so the failures below are complete.
  q.Drain();
  // A non-zero exit and a program that cannot start both count as failures. Taking them empties
  // the list, so the second call finds none.
  EXPECT_EQ(q.TakeFailures().size(), 2u);
  EXPECT_TRUE(q.TakeFailures().empty());
  EXPECT_FALSE(platform::FindProgram("sh").empty());
  // An unknown name gives an empty result, not an error.
  EXPECT_TRUE(platform::FindProgram("seekwell-no-such-program").empty());
}

}  // namespace
