#pragma once
// A few worker threads for work that must stay off the frame (decoding pictures). Jobs run in
// the order they were posted; whoever posts them hands their results back to the main thread
// itself (jobs never touch the scene, the renderer or the store). The pool belongs to one
// owner: destroying it drops the jobs not yet started, lets the running ones finish and joins
// every thread.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class WorkerPool {
 public:
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Threads() const { return static_cast<int>(mThreads.size()); }
  void Post(std::function<void()> job);
  // Jobs posted and not yet started.
  size_t Queued() const;
  // Jobs that ended with an exception (they are dropped; the owner logs what it lost).
  int FailedJobs() const { return mFailed.load(std::memory_order_relaxed); }

  // True once the pool is being destroyed: a job that waits for something the main thread
  // would give should stop waiting then (the pool is joining).
  bool Stopping() const { return mStopping.load(std::memory_order_acquire); }

  // Threads for loading on the cores this process may use: all of one or two, else one fewer
  // (left to the main thread), at most four.
  static int DefaultThreads();

 private:
  void Run();

  mutable std::mutex mMutex;
  std::condition_variable mWake;
  std::deque<std::function<void()>> mJobs;
  bool mStop = false;
  std::atomic<bool> mStopping{false};
  std::atomic<int> mFailed{0};
  std::vector<std::thread> mThreads;
};

}  // namespace platform
