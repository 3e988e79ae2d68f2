#pragma once
// The desktop's notification centre.
//
// Every scheduled reminder is written to "reminders.txt" in the save folder, one line each:
// the local time, the same moment in UTC, its id, title and text (tab-separated, a person can
// read it). Where a user session manager (systemd --user) runs and notify-send is there, each
// one also becomes a transient per-user timer that shows it while the game is closed:
//   systemd-run --user --unit=seekwell-reminder-<save folder>-<id> --on-calendar=<UTC time>
//       -- notify-send --app-name=Seekwell --icon=seekwell -- <title> <text>
// run as an argument list, never through a shell. CancelAllNotify stops those timers (all of
// this save folder's, also those of an earlier run) and removes the file. Elsewhere (CI, a
// bare X server) the file is the whole schedule, and one log line says so. Tests and runs
// without a window (bots, benchmarks) never reach the user's desktop: their timers are off.
//
// GetOpenedPushData reports the reminders of the file whose time has passed: which fired while
// the game was away (or were due, where no timers could be set).
//
// Transient timers live as long as the user's session manager: a reboot or logout drops them.
// The programs run on a worker thread; the main thread never waits for them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/PushNotify.h"
#include "platform/Object.h"
#include "platform/Process.h"

namespace korvix::push {

class PushNotifyCenterDesktop : public platform::ComponentT<PushNotifyCenterDesktop>, public IPushNotifyCenter {
 public:
  static constexpr const char* FILE_NAME = "reminders.txt";
  static constexpr const char* APP_NAME = "Seekwell";
  static constexpr const char* ICON = "seekwell";  // the icon the package installs
  static constexpr const char* LARGE_ICON = "icon_0";
  static constexpr const char* SMALL_ICON = "icon_1";

  // Where timers can be set, found by Init; tests hand in their own.
  struct Environment {
    std::string saveDir;      // "" = no save folder: nothing is kept anywhere
    bool userManager = false;  // systemd --user reachable
    std::string systemdRun, systemctl, notifySend;  // full paths, "" when missing
    std::string dbusAddress, display;  // handed to the timers' programs
    bool tests = false;     // SEEKWELL_TEST: never touch the user's desktop
    bool headless = false;  // no window (a bot, a benchmark): nobody to invite back
  };
  static Environment DetectEnvironment();

  // Runs one program (by default on the worker queue); tests record the lists instead.
  std::function<void(std::vector<std::string>)> runner;
  // Overrides what Init detects.
  std::optional<Environment> environment;

  void Init(std::function<void(bool)> complete) override;
  void ScheduleTest() override;
  void SendNotify(const std::string& title, const std::string& descr, const std::string& id, int64_t fireUnix) override;
  void CancelAllNotify() override;
  std::string GetOpenedPushData() override;

  bool TimersOn() const { return mTimers; }
  std::string FilePath() const;
  // The unit names' prefix: "seekwell-reminder-" and a hash of the save folder.
  std::string UnitPrefix() const;
  // A plan id as a unit name part: letters, digits, "-" and "_" only.
  static std::string UnitSafe(const std::string& id);

  void Update() override;
  void OnDestroy() override;
  void RemapReferences(const platform::CloneMap&) override {}

 private:
  struct Line {
    std::string local, utc, id, title, text;
    int64_t fireUnix = 0;
  };
  std::vector<Line> readFile() const;
  void run(std::vector<std::string> argv);
  int64_t nowUnix() const;

  Environment mEnv;
  bool mInited = false;
  bool mTimers = false;
  std::shared_ptr<platform::ProgramQueue> mQueue;
};

}  // namespace korvix::push
