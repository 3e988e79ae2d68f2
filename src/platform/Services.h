#pragma once
// The process-wide services an App run uses (preferences, resources, random, clock). One
// Services object exists per game run; tests make their own and throw it away, so nothing
// leaks between tests. Services::Get() is the current one (or nullptr).
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"

namespace platform {

struct ServicesConfig {
  std::string dataDir;   // shipped data
  std::string saveDir;   // persistent data folder ("" = memory only)
  uint64_t seed = 0;     // 0 = from the clock
};

class Services {
 public:
  Services(ServicesConfig cfg, std::unique_ptr<UtcClock> clock);
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  static Services* Get();

  Prefs& prefs() { return *mPrefs; }
  Resources& resources() { return *mResources; }
  Random& random() { return mRandom; }
  UtcClock& clock() { return *mClock; }
  const ServicesConfig& config() const { return mCfg; }
  const std::string& PersistentDataPath() const { return mCfg.saveDir; }

 private:
  ServicesConfig mCfg;
  std::unique_ptr<UtcClock> mClock;
  std::unique_ptr<Prefs> mPrefs;
  std::unique_ptr<Resources> mResources;
  Random mRandom;
  Services* mPrevious = nullptr;
};

}  // namespace platform
