// Reminders in the game a player runs: leaving the window schedules the week's reminders into
// the save folder (with the player's level in their texts), coming back cancels them, closing
// the game schedules them again, and the next start counts those whose time has passed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/MainSceneTestSupport.h"
#include "content/PushNotify.h"
#include "content/PushNotifyCenterDesktop.h"
#include "platform/Log.h"
#include "platform/TempDir.h"

using korvix::push::PushNotifyCenterDesktop;
using korvix::push::PushNotifyManager;

namespace {

std::string Reminders(const testing_support::TempDir& save) {
  return testing_support::ReadFile(save / PushNotifyCenterDesktop::FILE_NAME);
}

int ReminderLines(const std::string& file) {
  int n = 0;
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find('\n', start);
    if (end == std::string::npos) end = file.size();
    if (end > start && file[start] != '#') ++n;
    start = end + 1;
  }
  return n;
}

TEST(RemindersGame, LeavingSchedulesTheWeekInTheSaveFolderAndComingBackCancelsIt) {
  setenv("SEEKWELL_TEST", "1", 0);  // run by hand too, the desktop's own timers stay untouched
  testing_support::TempDir save;
  int scheduled = 0;
  {
    mainscene_test::GameRun g(save.path());
    ASSERT_NE(g.info.push, nullptr);
    ASSERT_TRUE(g.Until([&] { return g.StartScreenLive() && g.info.push->Ready(); }));
    EXPECT_EQ(ReminderLines(Reminders(save)), 0) << "nothing while the player plays";

    auto* backend = dynamic_cast<platform::HeadlessBackend*>(&g.app->backend());
    ASSERT_NE(backend, nullptr);
    backend->SimulateFocus(false);
    g.Frames(2);
    const std::string file = Reminders(save);
    scheduled = ReminderLines(file);
    // From 12:00 on the first day: the whole shipped week but what is too close or gone.
    EXPECT_GE(scheduled, 7) << file;
    EXPECT_EQ(file.find("%level%"), std::string::npos);
    EXPECT_NE(file.find("第1关"), std::string::npos) << file;
    EXPECT_FALSE(g.prefs().GetString(PushNotifyManager::SAVE_LAST_UNFOCUSED_DATE).empty());

    backend->SimulateFocus(true);
    g.Frames(2);
    EXPECT_EQ(ReminderLines(Reminders(save)), 0) << "a player who is back is not disturbed";

    // Closing the game is leaving it too.
    g.app->Quit();
    g.app->Run(1);  // the app's own end: raises the quit
    EXPECT_EQ(ReminderLines(Reminders(save)), scheduled);
  }
  // Back two days later: what came due meanwhile is counted and the schedule is cancelled.
  {
    mainscene_test::GameRun g(save.path());
    auto* clock = dynamic_cast<platform::ManualClock*>(&g.services->clock());
    ASSERT_NE(clock, nullptr);
    clock->Set(mainscene_test::kNow + 2 * 86400 * platform::kTicksPerSecond);
    platform::Log::StartCapture();
    ASSERT_TRUE(g.Until([&] { return g.info.push->Ready(); }));
    EXPECT_GT(g.info.push->ShowedPushesCount(), 0);
    EXPECT_LT(g.info.push->ShowedPushesCount(), scheduled);
    EXPECT_TRUE(platform::Log::CapturedContains("[PushNotifyManager] clickedPush:due while away"));
    EXPECT_EQ(ReminderLines(Reminders(save)), 0);
    platform::Log::StopCapture();
  }
}

}  // namespace
