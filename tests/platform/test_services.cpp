// One Services object per run: current while it lives, the previous one back after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/Services.h"
#include "platform/TempDir.h"

namespace {

using namespace platform;

TEST(Services, TheNewestIsCurrentAndDestructionRestoresThePrevious) {
  EXPECT_EQ(Services::Get(), nullptr);
  {
    Services outer(ServicesConfig{"", "", 5});
    EXPECT_EQ(Services::Get(), &outer);
    {
      Services inner(ServicesConfig{"", "", 6});
      EXPECT_EQ(Services::Get(), &inner);
    }
    EXPECT_EQ(Services::Get(), &outer);
  }
  EXPECT_EQ(Services::Get(), nullptr);
}

TEST(Services, OwnsPrefsResourcesRandomAndClockForTheRun) {
  testing_support::TempDir save;
  testing_support::TempDir data;
  testing_support::WriteFile(data / "hello.txt", "hi");
  const Ticks moment = ParseIso8601("2027-01-31T12:00:00Z").value();
  {
    Services s(ServicesConfig{data.path(), save.path(), 0, true}, std::make_unique<ManualClock>(moment));
    EXPECT_EQ(s.clock().Now(), moment);
    EXPECT_EQ(s.resources().LoadText("hello"), "hi");
    EXPECT_EQ(s.Seed(), 0u);  // --seed 0 is a seed like any other
    Random same(0);
    EXPECT_EQ(s.random().Range(0, 1 << 30), same.Range(0, 1 << 30));
    s.prefs().SetInt("coins", 12);
  }
  Services again(ServicesConfig{data.path(), save.path()});
  EXPECT_EQ(again.prefs().GetInt("coins"), 12);  // saved when the run ended
  EXPECT_NE(again.Seed(), 0u);                  // no seed given: one from the clock
  EXPECT_NE(dynamic_cast<SystemClock*>(&again.clock()), nullptr);
}

TEST(Services, TheSaveAndLogFoldersFollowTheXdgConventions) {
  struct Env {
    const char* xdg;
    const char* home;
    std::string data, state;  // the persistent folder with XDG_DATA_HOME=xdg, the log's with XDG_STATE_HOME=xdg
  };
  const char* oldHome = std::getenv("HOME");
  const std::string keepHome = oldHome ? oldHome : "";
  for (const char* var : {"XDG_DATA_HOME", "XDG_STATE_HOME"}) {
    const char* old = std::getenv(var);
    const std::string keep = old ? old : "";
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_STATE_HOME");
    for (const auto& e :
         {Env{"/x/data", "/h", "/x/data/seekwell", "/x/data/seekwell"},
          Env{nullptr, "/h", "/h/.local/share/seekwell", "/h/.local/state/seekwell"},
          Env{"", "/h", "/h/.local/share/seekwell", "/h/.local/state/seekwell"},
          Env{"relative/dir", "/h", "/h/.local/share/seekwell", "/h/.local/state/seekwell"}}) {
      if (e.xdg) setenv(var, e.xdg, 1);
      else unsetenv(var);
      setenv("HOME", e.home, 1);
      const bool data = std::string(var) == "XDG_DATA_HOME";
      // Each folder reads its own variable only.
      EXPECT_EQ(DefaultPersistentDataPath(), data ? e.data : "/h/.local/share/seekwell") << var << "=" << (e.xdg ? e.xdg : "(unset)");
      EXPECT_EQ(DefaultStateDirectory(), data ? "/h/.local/state/seekwell" : e.state) << var << "=" << (e.xdg ? e.xdg : "(unset)");
    }
    if (old) setenv(var, keep.c_str(), 1);
    else unsetenv(var);
  }
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
  else unsetenv("HOME");
}

// The data folder of an executable: "data" beside it in a build folder, share/seekwell in an
// installed or unpacked tree wherever that is, "data" when there is neither.
TEST(Services, TheDataFolderIsFoundFromTheExecutablesFolder) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  const std::string root = dir.path();
  fs::create_directories(root + "/build/data");
  fs::create_directories(root + "/both/bin/data");
  fs::create_directories(root + "/both/share/seekwell");
  fs::create_directories(root + "/opt/games/usr/bin");
  fs::create_directories(root + "/opt/games/usr/share/seekwell");
  fs::create_directories(root + "/bare/bin");
  testing_support::WriteFile(root + "/file/bin/data", "not a folder");
  fs::create_directories(root + "/file/share/seekwell");
  struct Case {
    std::string exeDir, expected;
  };
  for (const auto& c : {Case{root + "/build", root + "/build/data"},
                        Case{root + "/both/bin", root + "/both/bin/data"},
                        Case{root + "/opt/games/usr/bin", root + "/opt/games/usr/share/seekwell"},
                        Case{root + "/opt/games/usr/bin/", root + "/opt/games/usr/share/seekwell"},
                        Case{root + "/file/bin", root + "/file/share/seekwell"},
                        Case{root + "/bare/bin", root + "/bare/bin/data"}})
    EXPECT_EQ(DefaultDataDirectory(c.exeDir), c.expected) << c.exeDir;
}

// An older version's log beside the preferences moves to the log folder once; nothing is lost
// when the new folder already has a log of that name.
TEST(Services, AnOldLogMovesOverOnceAndIsNeverLost) {
  using testing_support::ReadFile;
  using testing_support::WriteFile;
  namespace fs = std::filesystem;
  {
    testing_support::TempDir save, state;
    WriteFile(save / "output.log", "old log\n");
    WriteFile(save / "output.1.log", "older log\n");
    WriteFile(save / "prefs.db", "prefs");
    EXPECT_EQ(MoveOldLogFiles(save.path(), state / "seekwell"), 2);
    EXPECT_EQ(ReadFile(state / "seekwell/output.log"), "old log\n");
    EXPECT_EQ(ReadFile(state / "seekwell/output.1.log"), "older log\n");
    EXPECT_FALSE(fs::exists(save / "output.log"));
    EXPECT_TRUE(fs::exists(save / "prefs.db"));  // only the log moves
    EXPECT_EQ(MoveOldLogFiles(save.path(), state / "seekwell"), 0);  // once
    EXPECT_EQ(ReadFile(state / "seekwell/output.log"), "old log\n");
  }
  {
    testing_support::TempDir save, state;
    WriteFile(save / "output.log", "old\n");
    WriteFile(state / "output.log", "new\n");
    EXPECT_EQ(MoveOldLogFiles(save.path(), state.path()), 1);
    EXPECT_EQ(ReadFile(state / "output.log"), "new\n");
    EXPECT_EQ(ReadFile(state / "output.old.log"), "old\n");
    // A third one with both names taken stays where it is.
    WriteFile(save / "output.log", "third\n");
    EXPECT_EQ(MoveOldLogFiles(save.path(), state.path()), 0);
    EXPECT_EQ(ReadFile(save / "output.log"), "third\n");
    EXPECT_EQ(ReadFile(state / "output.old.log"), "old\n");
  }
  {
    // The same folder (--save-dir) or a log folder that cannot be made: nothing moves.
    testing_support::TempDir save;
    WriteFile(save / "output.log", "log\n");
    WriteFile(save / "blocker", "x");
    EXPECT_EQ(MoveOldLogFiles(save.path(), save.path()), 0);
    EXPECT_EQ(MoveOldLogFiles(save.path(), save / "blocker/sub"), 0);
    EXPECT_EQ(ReadFile(save / "output.log"), "log\n");
  }
}

}  // namespace
