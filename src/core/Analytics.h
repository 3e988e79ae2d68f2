#pragma once
// The analytics sample (whether this user's statistics are sent) and the level of the last
// level start (the cold-start level).
#include <cstdint>

namespace korvix {

class Analytics {
 public:
  static constexpr const char* SAVEDATA_CAN_SEND_AMPLITUDE = "savedata_can_send_amplitude";          // int 1/0
  static constexpr const char* SAVEDATA_COLDSTART_LEVEL_NUMBER = "savedata_coldstart_level_number";  // int

  // Read from the preferences once, then served from the cache.
  static bool CanSendToAmplitude();
  // On a clean sample or the install session, draws whether this user is in the sample and
  // stores it; otherwise the stored decision stands.
  static void checkAmplitude();
  static int32_t ColdStartLevelNumber();
  static void UpdateColdStartLevelNumber();

  static void ResetAnalytics();

 private:
  static int32_t mCanSendAmplitude;  // -1 = not yet read, 1 = may send
};

}  // namespace korvix
