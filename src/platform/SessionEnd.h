#pragma once
// How a desktop session can end besides the window's close button: the signals a terminal, a
// session manager or `kill` sends (SIGTERM, SIGINT, SIGHUP). Once installed, each of them is
// turned into an ordinary quit of the frame loop, so the game saves exactly what it saves on a
// close, in the window and headless alike. A second such signal while the first is being
// handled is no different from the first.
//
// And one save folder, one game: a second copy of the game started on the same folder (a
// double click on the launcher) must not play on the first one's progress and overwrite it.
// The folder's lock file "seekwell.lock" is held (flock) for as long as the game runs; the
// system lets it go when the process ends, however it ends.
#include <memory>
#include <string>

namespace platform {

// Installs the handlers (for the game's own process; tests restore them afterwards).
void InstallSessionEndSignals();
// Puts back what was there before InstallSessionEndSignals().
void RestoreSessionEndSignals();
// The signal that asked the game to end since the last call (0 for none), and clears it.
int TakeSessionEndSignal();

class SaveFolderLock {
 public:
  enum class Result {
    Held,       // this process holds the folder
    Busy,       // another process holds it
    Unlocked,   // no lock could be made (a folder that cannot be read); the game runs unguarded
  };
  // Tries to take the lock of dir at once (it never waits). `otherPid` is the process
  // that holds it when Busy (0 when unknown).
  static std::unique_ptr<SaveFolderLock> Acquire(const std::string& dir, Result* result, long* otherPid = nullptr);
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

 private:
  explicit SaveFolderLock(int fd) : mFd(fd) {}
  int mFd = -1;
};

}  // namespace platform
