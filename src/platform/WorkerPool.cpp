#include "platform/WorkerPool.h"

#include <algorithm>

#if defined(__linux__)
#include <sched.h>
#endif

namespace platform {

WorkerPool::WorkerPool(int threads) {
  threads = std::clamp(threads, 1, 64);
  mThreads.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) mThreads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
  mStopping.store(true, std::memory_order_release);
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
    mJobs.clear();
  }
  mWake.notify_all();
  for (auto& t : mThreads) t.join();
}

void WorkerPool::Post(std::function<void()> job) {
  if (!job) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStop) return;
    mJobs.push_back(std::move(job));
  }
  mWake.notify_one();
}

size_t WorkerPool::Queued() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mJobs.size();
}

int WorkerPool::DefaultThreads() {
#ifdef __EMSCRIPTEN__
  // The browser build has no threads (they would need a cross-origin isolated page).
  return 0;
#endif
  int cores = static_cast<int>(std::thread::hardware_concurrency());
#if defined(__linux__)
  // The cores this process may run on (taskset, a container's share), not all the machine's.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) cores = CPU_COUNT(&allowed);
#endif
  // On one or two cores every core decodes (the main thread only uploads between frames);
  // beyond that one is left to the main thread and the driver.
  return std::clamp(cores <= 2 ? cores : cores - 1, 1, 4);
}

void WorkerPool::Run() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mWake.wait(lock, [this] { return mStop || !mJobs.empty(); });
      if (mStop) return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
    }
    // A job must not take the thread (and the game) down. The log is the main thread's: the
    // owner reads the count and reports it.
    try {
      job();
    } catch (...) {
      mFailed.fetch_add(1, std::memory_order_relaxed);
    }
  }
}

}  // namespace platform
