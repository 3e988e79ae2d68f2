#pragma once
// Local reminders that invite a player back.
//
// The weekly plan (data "pushNotifiesSets"): up to seven day lists, each entry a time of day
// and the language keys of its title and text. From a starting moment the plan becomes
// concrete fire dates: day 1 is the starting day (only entries later in that day), days 2-7
// follow; a date is kept only when it lies more than MinMinutesToPushNotify minutes after the
// start. Dates are calendar dates and wall-clock times of the local time zone, so a reminder
// set for 19:00 rings at 19:00 on its day also across a daylight-saving change (that day is 23
// or 25 hours long); a time the clock skips (02:30 on the night it jumps forward) rings when
// the clock reads that time after the jump (03:30).
//
// When the game schedules and cancels them (PushNotifyManager):
//  - the player leaves (the window loses the focus, or the game is closed): the week's
//    reminders are scheduled from that moment, and the moment is stored under
//    SAVE_LAST_UNFOCUSED_DATE, the starting point of that schedule;
//  - the player comes back (focus again) or starts the game: every reminder is cancelled, so
//    nobody who plays is disturbed; at start the reminders of the stored schedule whose time
//    has passed are counted and logged with what the centre reports of them.
//
// IPushNotifyCenter is the platform's side: schedule one notification, cancel all, report what
// fired while the game was away. PushNotifyCenterDesktop is the desktop's.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"

namespace korvix::push {

struct PushNotify {
  std::string ID;
  std::string TitleText;        // language key of the title
  std::string DescriptionText;  // language key of the text; "%level%" becomes the level number
  int32_t StartTimeHour = 0;    // local time of day
  int32_t StartTimeMinutes = 0;
};

struct PushNotifiesSet {
  static constexpr const char* RESOURCE = "pushNotifiesSets";
  int32_t MinMinutesToPushNotify = 10;
  std::vector<PushNotify> DayList1, DayList2, DayList3, DayList4, DayList5, DayList6, DayList7;

  // Day list d (0 = DayList1 ... 6 = DayList7).
  const std::vector<PushNotify>& Day(int d) const;
  size_t Count() const;

  // Reads a plan. Broken text or a wrong type is an error (nothing read); an entry whose time
  // of day does not exist (25:00, 12:75) is dropped with a warning in `warnings`.
  static std::optional<PushNotifiesSet> Parse(const std::string& text, std::string* error,
                                              std::vector<std::string>* warnings = nullptr);
};

// A moment as the local clock shows it.
struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;

  // Seconds since 1970-01-01 UTC as the local time zone shows them.
  static LocalDateTime FromUnix(int64_t unixSeconds);
  // Back to seconds since 1970 UTC (a skipped wall-clock time is taken after the jump);
  // nullopt for a date the C library cannot represent.
  std::optional<int64_t> ToUnix() const;
  // "2026-12-26 19:30:00".
  std::string ToString() const;
  // The stored form: year, month, day, hour and minute in decimal, separated by ";".
  std::string ToStoredText() const;
  // nullopt when the text is not five numbers of a real date and time.
  static std::optional<LocalDateTime> ParseStored(const std::string& text);
};

struct ScheduledPush {
  const PushNotify* notify = nullptr;  // the plan's entry
  int day = 0;                         // 0 = the starting day
  int64_t fireUnix = 0;
  LocalDateTime fireLocal;
};

// The fire dates of the plan from the moment `from`, in plan order (day by day, each day's
// list in its order).
std::vector<ScheduledPush> ScheduledPushesFrom(const PushNotifiesSet& plan, const LocalDateTime& from);

// Every "%level%" in `text` replaced by the level number.
std::string ReplaceLevel(std::string text, int32_t level);

class IPushNotifyCenter {
 public:
  virtual ~IPushNotifyCenter() = default;
  // complete(success), now or on a later frame.
  virtual void Init(std::function<void(bool)> complete) = 0;
  // A reminder a minute from now, to try the centre.
  virtual void ScheduleTest() = 0;
  virtual void SendNotify(const std::string& title, const std::string& descr, const std::string& id,
                          int64_t fireUnix) = 0;
  virtual void CancelAllNotify() = 0;
  // What fired of the last schedule while the game was away ("none" when nothing did).
  virtual std::string GetOpenedPushData() = 0;
};

class PushNotifyManager : public platform::ComponentT<PushNotifyManager> {
 public:
  static constexpr const char* SAVE_LAST_UNFOCUSED_DATE = "korvix_pairvo_last_unfocused_date";
  static constexpr const char* CENTER_OBJECT = "PushNotifyCenter_Desktop";

  // The level the texts name (set by the game's assembly; level 1 without it).
  std::function<int32_t()> levelSource;
  // Makes the centre on the child object (tests hand in their own); without it the desktop
  // centre.
  std::function<IPushNotifyCenter*(platform::GameObject* holder)> makeCenter;

  // The operations of the plan.
  void scheduleNotifies();
  void removeNotifies();
  void scheduleTest();
  void checkOpenByPush();
  std::vector<ScheduledPush> getScheduledPushesDatesForDate(const LocalDateTime& dt) const;

  bool Ready() const { return mReady; }
  bool NotifyCenterInited() const { return mNotifyCenterInited; }
  int32_t ShowedPushesCount() const { return mShowedPushesCount; }
  bool Scheduled() const { return mScheduled; }
  const PushNotifiesSet& Plan() const { return mPushNotifiesSet; }
  IPushNotifyCenter* Center() const { return curNotifyCenter; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap&) override {}

 private:
  platform::Task init();
  void loadPlan();
  void onFocus(bool gained);
  void onQuit();
  int64_t nowUnix() const;

  PushNotifiesSet mPushNotifiesSet;
  IPushNotifyCenter* curNotifyCenter = nullptr;  // a component on the child object
  platform::Handle<platform::Component> mCenterComponent;
  bool mNotifyCenterInited = false;
  bool mInitAnswered = false;
  bool mReady = false;
  bool mScheduled = false;
  bool mHooked = false;
  int32_t mShowedPushesCount = 0;
};

}  // namespace korvix::push
