// The ways a session ends besides a close (SIGTERM, SIGINT, SIGHUP), each turned into an
// ordinary quit of the frame loop, and the lock that keeps a second copy of the game off a save
// folder that one copy is playing on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include "TestApp.h"
#include "platform/SessionEnd.h"
#include "platform/StaticState.h"
#include "platform/TempDir.h"

namespace {

using platform::SaveFolderLock;
using testing_support::TestApp;

// The handlers for one test, and the defaults back afterwards (a test run must still stop on ^C).
struct SignalsInstalled {
  SignalsInstalled() {
    platform::StaticState::ResetAll();
    platform::InstallSessionEndSignals();
  }
  ~SignalsInstalled() {
    platform::RestoreSessionEndSignals();
    platform::StaticState::ResetAll();
  }
};

TEST(SessionEnd, EachSignalThatEndsASessionQuitsTheFrameLoopAsACloseDoes) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SignalsInstalled installed;
    TestApp t;
    int quits = 0;
    t.app->OnApplicationQuit.Add(&quits, [&quits] { ++quits; });
    EXPECT_TRUE(t.app->Step()) << sig;
    ASSERT_EQ(std::raise(sig), 0);
    // The frame the signal is seen in still runs to its end, then the quit is announced once.
    EXPECT_FALSE(t.app->Step()) << sig;
    EXPECT_EQ(quits, 1) << sig;
    EXPECT_EQ(t.app->ExitCode(), 0) << sig;
    EXPECT_EQ(platform::TakeSessionEndSignal(), 0) << "taken once: " << sig;
  }
}

TEST(SessionEnd, WithoutASignalTheLoopRunsOn) {
  SignalsInstalled installed;
  TestApp t;
  t.Frames(5);
  EXPECT_FALSE(t.app->QuitRequested());
}

TEST(SaveFolderLock, ASecondHolderIsToldWhoHoldsTheFolderUntilTheFirstLetsGo) {
  testing_support::TempDir dir;
  SaveFolderLock::Result r = SaveFolderLock::Result::Unlocked;
  auto first = SaveFolderLock::Acquire(dir.path(), &r);
  ASSERT_EQ(r, SaveFolderLock::Result::Held);
  ASSERT_NE(first, nullptr);

  long pid = 0;
  auto second = SaveFolderLock::Acquire(dir.path(), &r, &pid);
  EXPECT_EQ(r, SaveFolderLock::Result::Busy);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(pid, static_cast<long>(getpid()));

  first.reset();
  auto third = SaveFolderLock::Acquire(dir.path(), &r);
  EXPECT_EQ(r, SaveFolderLock::Result::Held);
  EXPECT_NE(third, nullptr);
}

TEST(SaveFolderLock, AFolderThatIsNotThereLeavesTheGameUnguardedNotStopped) {
  testing_support::TempDir dir;
  SaveFolderLock::Result r = SaveFolderLock::Result::Held;
  auto lock = SaveFolderLock::Acquire(dir / "missing/sub", &r);
  EXPECT_EQ(r, SaveFolderLock::Result::Unlocked);
  EXPECT_EQ(lock, nullptr);
}

}  // namespace
