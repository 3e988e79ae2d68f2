#pragma once
// Running other programs, never through a shell: the program and its arguments go as a list
// (argv), so nothing in them - a title, a text - is ever read as a command.
//
// RunProgram waits for the program (bounded by a time-out, after which it is killed) and
// gives its exit code; its output goes nowhere. FindProgram looks a name up in $PATH.
// ProgramQueue runs programs one after another on a worker thread of its own, in the order
// they were queued, so the main thread never waits for them; destroying the queue lets the
// queued programs finish (each bounded by its time-out) and joins the worker.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct ProgramResult {
  bool started = false;   // the program could be started at all
  bool timedOut = false;  // killed after the time-out
  int exitCode = -1;      // its exit status (-1 when it did not exit normally)
  std::string error;      // why it failed, for the log; empty on exit code 0

  bool Ok() const { return started && !timedOut && exitCode == 0; }
};

ProgramResult RunProgram(const std::vector<std::string>& argv, double timeoutSecs = 5.0);

// The full path of an executable named `name` in $PATH, or "" (a name with a '/' is taken as
// a path and checked as it is).
std::string FindProgram(const std::string& name);

// Something (a file, a folder, a socket) is at `path`.
bool PathExists(const std::string& path);

class ProgramQueue {
 public:
  ProgramQueue() = default;
  ~ProgramQueue();
  ProgramQueue(const ProgramQueue&) = delete;
  ProgramQueue& operator=(const ProgramQueue&) = delete;

  void Push(std::vector<std::string> argv, double timeoutSecs = 5.0);
  // Waits until every queued program has run.
  void Drain();
  // Lines about programs that failed since the last call, for the main thread to log.
  std::vector<std::string> TakeFailures();

 private:
  struct Job {
    std::vector<std::string> argv;
    double timeout = 5.0;
  };
  void work();
  std::mutex mMutex;
  std::condition_variable mWake, mIdle;
  std::deque<Job> mJobs;
  std::vector<std::string> mFailures;
  bool mRunning = false;  // a job is being run
  bool mStop = false;
  std::thread mWorker;
};

}  // namespace platform
