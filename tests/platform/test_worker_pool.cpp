#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/WorkerPool.h"

using platform::WorkerPool;

namespace {
// Waits (at most a few seconds) until `pred` holds.
template <class P>
bool WaitFor(P pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
}  // namespace

TEST(WorkerPool, RunsEveryJobOnItsThreads) {
  WorkerPool pool(3);
  EXPECT_EQ(pool.Threads(), 3);
  std::atomic<int> done{0};
  std::mutex m;
  std::set<std::thread::id> ids;
  for (int i = 0; i < 200; ++i)
    pool.Post([&] {
      {
        std::lock_guard<std::mutex> lock(m);
        ids.insert(std::this_thread::get_id());
      }
      done.fetch_add(1);
    });
  ASSERT_TRUE(WaitFor([&] { return done.load() == 200; }));
  std::lock_guard<std::mutex> lock(m);
  EXPECT_EQ(ids.count(std::this_thread::get_id()), 0u);  // never on the caller's thread
  EXPECT_LE(ids.size(), 3u);
}

// Destroying the pool drops what has not started, tells the running job that it is stopping
// (a job waiting on the main thread gives up then) and joins: nothing runs afterwards.
TEST(WorkerPool, DestroyingDropsQueuedJobsAndJoins) {
  std::atomic<int> ran{0};
  std::atomic<bool> started{false};
  {
    WorkerPool pool(1);
    pool.Post([&] {
      started = true;
      while (!pool.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ran.fetch_add(1);
    });
    for (int i = 0; i < 50; ++i) pool.Post([&] { ran.fetch_add(1); });
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    EXPECT_EQ(pool.Queued(), 50u);
  }
  EXPECT_EQ(ran.load(), 1);
}

TEST(WorkerPool, AJobThatThrowsIsCountedAndTheThreadGoesOn) {
  WorkerPool pool(1);
  std::atomic<int> after{0};
  pool.Post([] { throw std::runtime_error("bad picture"); });
  pool.Post([&] { after = 1; });
  ASSERT_TRUE(WaitFor([&] { return after.load() == 1; }));
  EXPECT_EQ(pool.FailedJobs(), 1);
}
