/*
 * Runs external programs directly, without a shell, and reports how each one ended. RunProgram
 * blocks its caller until the program exits or its time-out passes. ProgramQueue moves that wait
 * to one worker thread: Push queues a job, work() runs the jobs one at a time in the order they
 * came, and error texts gather until TakeFailures collects them. The queue's state is shared under
 * mMutex.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// A directory can pass the X_OK test too, so the regular-file test is what rules it out.
bool IsExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string Describe(const std::vector<std::string>& argv) { return argv.empty() ? std::string("(nothing)") : argv[0]; }

}  // namespace

// Accepts a directory as well as a file; stat follows links, so a link to a missing target counts
// as absent.
bool PathExists(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return "";
  // A name with a slash is taken as a path and PATH is not searched.
  if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : "";
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  // Empty entries are skipped: "/a::/b" gives "/a" (start 0), an empty piece (start 3) and "/b"
  // (start 4), then start becomes 7, past the size of 6, and the loop ends.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/" + name;
      if (IsExecutableFile(candidate)) return candidate;
    }
    start = end + 1;
  }
  return "";
}

ProgramResult RunProgram(const std::vector<std::string>& argv, double timeoutSecs) {
  ProgramResult r;
  if (argv.empty() || argv[0].empty()) {
    r.error = "no program given";
    return r;
  }
  const std::string exe = FindProgram(argv[0]);
  if (exe.empty()) {
    r.error = argv[0] + ": not found";
    return r;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // These pointers borrow the text of argv, which outlives the spawn; the null entry marks the end
  // of the list.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Its standard input and output are /dev/null: nothing it prints reaches the game's console.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself, so errno is not consulted here.
  if (rc != 0) {
    r.error = argv[0] + ": cannot start (" + std::strerror(rc) + ")";
    return r;
  }
  r.started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSecs);
  int status = 0;
  while (true) {
    // Polled before the deadline is looked at, so a program that has already ended is reported by
    // its own status even when time is up.
    const pid_t w = ::waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) {
      r.error = argv[0] + ": lost track of it (" + std::strerror(errno) + ")";
      return r;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      r.timedOut = true;
      r.error = argv[0] + ": no answer within the time-out; stopped";
      return r;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) {
    r.exitCode = WEXITSTATUS(status);
    if (r.exitCode != 0) r.error = argv[0] + ": exit code " + std::to_string(r.exitCode);
  } else {
    r.error = argv[0] + ": ended by a signal";
  }
  return r;
}

// --- ProgramQueue ----------------------------------------------------------------------------

ProgramQueue::~ProgramQueue() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mWake.notify_all();
  // Joining waits for every job still queued, each for up to its time-out. A queue that never got
  // a job has no thread to join.
  if (mWorker.joinable()) mWorker.join();
}

void ProgramQueue::Push(std::vector<std::string> argv, double timeoutSecs) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJobs.push_back({std::move(argv), timeoutSecs});
    // The thread starts with the first job; doing this under the lock keeps two callers from both
    // starting one.
    if (!mWorker.joinable()) mWorker = std::thread([this] { work(); });
  }
  mWake.notify_one();
}

void ProgramQueue::Drain() {
  std::unique_lock<std::mutex> lock(mMutex);
  // An empty queue is not enough, since the last job leaves mJobs before it runs.
  mIdle.wait(lock, [this] { return mJobs.empty() && !mRunning; });
}

std::vector<std::string> ProgramQueue::TakeFailures() {
  std::lock_guard<std::mutex> lock(mMutex);
  std::vector<std::string> out;
  out.swap(mFailures);
  return out;
}

void ProgramQueue::work() {
  std::unique_lock<std::mutex> lock(mMutex);
  while (true) {
    mWake.wait(lock, [this] { return mStop || !mJobs.empty(); });
    // Queued programs still run when the queue is being destroyed: they are the last
    // scheduling of a game that is closing.
    if (mJobs.empty()) {
      if (mStop) return;
      continue;
    }
    Job job = std::move(mJobs.front());
    mJobs.pop_front();
    mRunning = true;
    // Released during the run so that Push and TakeFailures need not wait for the program.
    lock.unlock();
    ProgramResult r = RunProgram(job.argv, job.timeout);
    lock.lock();
    mRunning = false;
    // Recorded before Drain can wake, so a caller that drains first finds the last job's failure
    // too.
    if (!r.Ok()) mFailures.push_back(r.error.empty() ? Describe(job.argv) + ": failed" : r.error);
    if (mJobs.empty()) mIdle.notify_all();
  }
}

}  // namespace platform
