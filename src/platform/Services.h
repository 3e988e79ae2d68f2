#pragma once
// The process-wide services an App run uses (preferences, resources, random, clock). One
// Services object exists per game run; tests make their own and throw it away, so nothing
// leaks between tests. Services::Get() is the current one (or nullptr): constructing one makes
// it current, destroying it brings back the one that was current before.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Resources.h"

namespace platform {

struct ServicesConfig {
  std::string dataDir;      // shipped data
  std::string saveDir;      // persistent data folder ("" = memory only)
  uint64_t seed = 0;        // 0 = from the clock, unless fixedSeed
  bool fixedSeed = false;   // use `seed` even when it is 0 (--seed 0)
  int loadThreads = -1;     // threads decoding a level's pictures: -1 = a few (by cores), 0 = none
};

class Services {
 public:
  // A null clock means the system clock.
  explicit Services(ServicesConfig cfg, std::unique_ptr<UtcClock> clock = nullptr);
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
  // The seed the generator started from (logged, so a run can be replayed with --seed).
  uint64_t Seed() const { return mSeed; }

 private:
  ServicesConfig mCfg;
  std::unique_ptr<UtcClock> mClock;
  std::unique_ptr<Prefs> mPrefs;
  std::unique_ptr<Resources> mResources;
  uint64_t mSeed = 0;
  Random mRandom;
  Services* mPrevious = nullptr;
};

// The persistent data folder by the platform's convention: $XDG_DATA_HOME/seekwell when that
// is an absolute path, else $HOME/.local/share/seekwell (else ./seekwell-data).
std::string DefaultPersistentDataPath();
// The folder for the log by the platform's convention: $XDG_STATE_HOME/seekwell when that is
// an absolute path, else $HOME/.local/state/seekwell (else ./seekwell-data, as above).
std::string DefaultStateDirectory();
// The folder of the running executable ("." when it cannot be found).
std::string ExecutableDirectory();
// The shipped data folder for an executable in exeDir: "data" beside it (a build folder), else
// "../share/seekwell" from it (an installed or unpacked package, wherever it was put), else
// "data" beside it all the same (then reported missing where the data is read).
std::string DefaultDataDirectory(const std::string& exeDir);
// Moves the log files (output.log and its rotated copy) that an older version kept in fromDir
// over to toDir, once: a file whose name is taken in toDir is moved in as "*.old.log" instead,
// and one that cannot be moved at all stays where it was. Returns how many files were moved.
int MoveOldLogFiles(const std::string& fromDir, const std::string& toDir);
// Creates a folder and its parents; false (with a reason) when it cannot be made.
bool EnsureDirectory(const std::string& dir, std::string* error = nullptr);

}  // namespace platform
