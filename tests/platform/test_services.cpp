// One Services object per run: current while it lives, the previous one back after it.
#include <gtest/gtest.h>

#include <cstdlib>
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

TEST(Services, ThePersistentFolderFollowsTheDataHomeConvention) {
  struct Env {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string keepXdg = oldXdg ? oldXdg : "", keepHome = oldHome ? oldHome : "";
  for (const auto& e : {Env{"/x/data", "/h", "/x/data/seekwell"}, Env{nullptr, "/h", "/h/.local/share/seekwell"},
                        Env{"", "/h", "/h/.local/share/seekwell"},
                        Env{"relative/dir", "/h", "/h/.local/share/seekwell"}}) {
    if (e.xdg) setenv("XDG_DATA_HOME", e.xdg, 1);
    else unsetenv("XDG_DATA_HOME");
    setenv("HOME", e.home, 1);
    EXPECT_EQ(DefaultPersistentDataPath(), e.expected) << (e.xdg ? e.xdg : "(unset)");
  }
  if (oldXdg) setenv("XDG_DATA_HOME", keepXdg.c_str(), 1);
  else unsetenv("XDG_DATA_HOME");
  if (oldHome) setenv("HOME", keepHome.c_str(), 1);
  else unsetenv("HOME");
}

}  // namespace
