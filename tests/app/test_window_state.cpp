// The remembered window: its one-line file, and what a damaged or missing one gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/WindowState.h"
#include "platform/Log.h"
#include "platform/TempDir.h"

namespace {

using seekwell::FormatWindowState;
using seekwell::LoadWindowState;
using seekwell::ParseWindowState;
using seekwell::SaveWindowState;
using seekwell::WindowState;

TEST(WindowState, TextRoundTripsAndBadTextIsRefused) {
  // The second and third states sit on the accepted edges: 320 by 240 and 16384 by 16384 in size,
  // 65536 and -65536 in place. The table of bad texts steps just past them with 319, 239, 16385
  // and 65537.
  for (const WindowState s : {WindowState{80, 60, 1280, 720, false}, WindowState{-1920, 0, 320, 240, true},
                              WindowState{65536, -65536, 16384, 16384, false}}) {
    const auto back = ParseWindowState(FormatWindowState(s));
    ASSERT_TRUE(back) << FormatWindowState(s);
    EXPECT_EQ(*back, s);
  }
  // Runs of spaces, a tab and trailing newlines all count as separators, and a last field of 1
  // reads as true.
  EXPECT_EQ(ParseWindowState("  10 20\t800 600 1\n\n"), (WindowState{10, 20, 800, 600, true}));
  struct Bad {
    const char* text;
    const char* why;
  };
  // Each row breaks one rule, and the expected reason tells which check must catch it. Four fields
  // and six are both a wrong count. "800x" and "1e3" must not pass as the numbers they begin with,
  // and the twenty-digit value must fail as a place even though it overflows an integer.
  for (const Bad b : {Bad{"", "not five numbers"}, Bad{"10 20 800 600", "not five numbers"},
                      Bad{"10 20 800 600 0 7", "not five numbers"}, Bad{"10 20 319 600 0", "bad size"},
                      Bad{"10 20 800 239 0", "bad size"}, Bad{"10 20 16385 600 0", "bad size"},
                      Bad{"10 20 800x 600 0", "bad size"}, Bad{"65537 20 800 600 0", "bad place"},
                      Bad{"1e3 20 800 600 0", "bad place"}, Bad{"10 20 800 600 2", "bad full-screen flag"},
                      Bad{"10 20 800 600 yes", "bad full-screen flag"},
                      Bad{"99999999999999999999 0 800 600 0", "bad place"}}) {
    // Fresh for each row, so a reason left by the row before cannot satisfy the check.
    std::string why;
    EXPECT_FALSE(ParseWindowState(b.text, &why)) << b.text;
    EXPECT_EQ(why, b.why) << b.text;
  }
}

TEST(WindowState, SavedStateComesBackAndADamagedFileIsReportedAndIgnored) {
  testing_support::TempDir dir;
  EXPECT_FALSE(LoadWindowState(dir.path())) << "nothing saved yet";
  ASSERT_TRUE(SaveWindowState(dir.path(), {100, 50, 1024, 640, true}));
  EXPECT_EQ(LoadWindowState(dir.path()), (WindowState{100, 50, 1024, 640, true}));
  // A successful save leaves no temporary file beside the real one.
  EXPECT_FALSE(std::filesystem::exists(dir / "window.txt.tmp"));

  // Overwrites the good state with one endless field, so the load below must refuse the text and
  // not give back what was saved before.
  testing_support::WriteFile(dir / "window.txt", std::string(100000, '7'));
  platform::Log::StartCapture();
  EXPECT_FALSE(LoadWindowState(dir.path()));
  EXPECT_TRUE(platform::Log::CapturedContains("ignored"));
  platform::Log::StopCapture();
  // A folder that cannot be written: false, nothing thrown.
  EXPECT_FALSE(SaveWindowState(dir / "window.txt/sub", {0, 0, 800, 600, false}));
  EXPECT_FALSE(SaveWindowState("", {0, 0, 800, 600, false}));
}

}  // namespace
