#pragma once
// Bringing the store up (Init): session marks, the configuration and catalogue, the version
// check, the cohort, the start parameters, the saved counters and the level record, then the
// lives clock. Also the session tests (install, update) and the application's version.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Task.h"

namespace korvix {

class StoreStartUp {
 public:
  static constexpr const char* SESSIONS_COUNTER = "korvix_sessions_counter";  // int, written by the main flow
  static constexpr const char* SAVEDATA_GAMEPLAY_SHOWED = "savedata_gameplay_showed";
  static constexpr const char* APP_VER = "korvix_seekwell_app_ver";  // text
  static constexpr const char* CONFIG_VER = "korvix_seekwell_ver";   // int
  static constexpr const char* SAVEDATA_INSTALL_DATE = "savedata_install_date";
  static constexpr const char* SAVEDATA_LAST_DAY_SESSION = "savedata_last_day_session";
  static constexpr const char* SAVEDATA_DAY1_RETENTION_SENDED = "savedata_day1_retention_sended";

  // Starts the initialisation task and returns at once; completeCallback runs once the store
  // is ready (configuration, cohort, start parameters and saved counters in place, lives clock
  // running).
  static void Init(std::function<void()> completeCallback);
  static bool IsInited() { return sInited; }
  // A level to start this run at (the command line's --level), applied at the end of Init over
  // the saved one; coins, lives and hints stay as saved. 0 = the saved level.
  static void SetStartLevel(int32_t level) { sStartLevel = level; }

  static int32_t SessionsCount();
  // True until Init has stored an application version once.
  static bool IsInstallSession();
  static bool IsUpdateSession();
  // The running application's version text.
  static const std::string& ApplicationVersion();
  static void SetApplicationVersion(std::string version);

  static void ResetStartUp();

 private:
  static platform::Task initTask(std::function<void()> completeCallback, std::shared_ptr<int> token);
  static void stopTasks();

  static bool sInited;
  static int32_t sStartLevel;
  static std::string sAppVersion;
  static platform::TaskHandle sInitTask;
  static std::shared_ptr<int> sInitToken;
};

}  // namespace korvix
