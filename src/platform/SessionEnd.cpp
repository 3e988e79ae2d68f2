/*
 * Turns SIGTERM, SIGINT and SIGHUP into a flag to be polled, and guards a save folder with an
 * flock on a file inside it. The handler only notes the signal number; TakeSessionEndSignal()
 * hands it over once and clears it, so the reaction runs in ordinary code. Install and restore
 * work as a pair around the saved earlier handlers. The lock lasts as long as the SaveFolderLock
 * that Acquire() returns.
 */
#include "platform/SessionEnd.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/Log.h"
#include "platform/StaticState.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t gPending = 0;
struct sigaction gPrevious[std::size(kSignals)];
bool gInstalled = false;

// Only stores to a volatile sig_atomic_t, since a handler can interrupt almost anything, even
// malloc or the log.
extern "C" void OnSessionEndSignal(int sig) { gPending = sig; }

void ClearPending() { gPending = 0; }
const StaticState::Registration kReset{"SessionEndSignals", &ClearPending};

}  // namespace

void InstallSessionEndSignals() {
  // A second install would save this handler itself as the previous one, and the restore would
  // then put it back.
  if (gInstalled) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction sa {};
    sa.sa_handler = &OnSessionEndSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(kSignals[i], &sa, &gPrevious[i]);
  }
  gInstalled = true;
}

void RestoreSessionEndSignals() {
  if (!gInstalled) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &gPrevious[i], nullptr);
  gInstalled = false;
}

int TakeSessionEndSignal() {
  const int sig = gPending;
  if (sig != 0) gPending = 0;
  return sig;
}

std::unique_ptr<SaveFolderLock> SaveFolderLock::Acquire(const std::string& dir, Result* result, long* otherPid) {
  if (otherPid) *otherPid = 0;
  const std::string path = (std::filesystem::path(dir) / "seekwell.lock").string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A folder the game cannot write still has a lock to take if the file is there already.
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Log::Warn("[Seekwell] cannot make the lock file " + path + " (" + std::strerror(errno) +
              "): a second copy of the game on this folder would not be noticed");
    *result = Result::Unlocked;
    return nullptr;
  }
  // flock belongs to the open file, not to the process, so a second Acquire() on the same folder
  // within this process also ends as Busy.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      if (otherPid) {
        // The last byte stays zero, so strtol finds an end: a file holding 4242 and a newline
        // gives 4242, an empty one gives 0.
        char buf[32] = {};
        const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        if (n > 0) *otherPid = std::strtol(buf, nullptr, 10);
      }
      ::close(fd);
      *result = Result::Busy;
      return nullptr;
    }
    Log::Warn("[Seekwell] cannot lock " + path + " (" + std::strerror(err) +
              "): a second copy of the game on this folder would not be noticed");
    ::close(fd);
    *result = Result::Unlocked;
    return nullptr;
  }
  // Who holds it, for the message the next copy gives (best effort: a read-only file keeps
  // the lock without the number).
  const std::string pid = std::to_string(static_cast<long>(::getpid())) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t w = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  *result = Result::Held;
  return std::unique_ptr<SaveFolderLock>(new SaveFolderLock(fd));
}

SaveFolderLock::~SaveFolderLock() {
  if (mFd >= 0) ::close(mFd);
}

}  // namespace platform
