// The command line: every option, its errors, and the real program's exit codes and log file.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/WindowState.h"
#include "platform/TempDir.h"
#include "platform/Version.h"

namespace {

using seekwell::ParseCommandLine;
using seekwell::ResolveChannel;

// The second argument is the program's own folder, and the default data folder is that path with
// "/data" added. The optional fields stay empty rather than zero, so "not given" can be told apart
// from a value such as seed 0.
TEST(CommandLine, DefaultsWithoutArguments) {
  auto r = ParseCommandLine({}, "/opt/seekwell");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.options.dataDir, "/opt/seekwell/data");
  EXPECT_FALSE(r.options.saveDir.has_value());
  EXPECT_FALSE(r.options.seed.has_value());
  EXPECT_FALSE(r.options.frames.has_value());
  EXPECT_FALSE(r.options.now.has_value());
  EXPECT_FALSE(r.options.headless || r.options.help || r.options.fullscreen || r.options.demo ||
               r.options.autoplay);
}

TEST(CommandLine, EveryOptionIsStored) {
  // Both spellings are mixed on purpose: "--seed N" as two arguments and "--window=800x600" as
  // one. The seed is 2^64 - 1, the largest unsigned 64-bit value, so a parser that went through a
  // signed or narrower type would fail here.
  auto r = ParseCommandLine({"--data", "/d", "--save-dir=/s", "--seed", "18446744073709551615", "--headless",
                             "--frames", "1", "--now", "2027-01-31T12:00:00Z", "--screenshot", "shot.png",
                             "--window=800x600", "--fullscreen", "--demo", "--level", "12", "-h", "--version"},
                            "/x");
  ASSERT_TRUE(r.ok) << r.error;
  const auto& o = r.options;
  EXPECT_EQ(o.dataDir, "/d");
  EXPECT_EQ(o.saveDir, "/s");
  EXPECT_EQ(o.seed, 18446744073709551615ULL);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 1);
  // The expected time comes from platform::ParseIso8601, so this checks that the option agrees
  // with that function, not that the function converts correctly.
  EXPECT_EQ(o.now, platform::ParseIso8601("2027-01-31T12:00:00Z"));
  EXPECT_EQ(o.screenshot, "shot.png");
  EXPECT_EQ(o.windowWidth, 800);
  EXPECT_EQ(o.windowHeight, 600);
  // dataDirGiven tells a folder named with --data from the default one. dataDir is filled in
  // either way, so the path alone could not show it; the next line checks the default side.
  EXPECT_TRUE(o.fullscreen && o.demo && o.help && o.version && o.dataDirGiven);
  EXPECT_FALSE(ParseCommandLine({}, "/x").options.dataDirGiven);
  EXPECT_EQ(o.level, 12);
  // A repeated option: the last one counts.
  EXPECT_EQ(ParseCommandLine({"--seed", "1", "--seed", "2"}, "").options.seed, 2u);
  // Each mode on its own (two at once are refused, below).
  EXPECT_TRUE(ParseCommandLine({"--autoplay", "3"}, "").options.autoplay);
  EXPECT_EQ(ParseCommandLine({"--autoplay", "3"}, "").options.autoplayLevels, 3);
  EXPECT_FALSE(ParseCommandLine({"--autoplay", "3"}, "").options.botSave);
  EXPECT_TRUE(ParseCommandLine({"--autoplay", "3", "--bot-save"}, "").options.botSave);
  EXPECT_TRUE(ParseCommandLine({"--demo-ui"}, "").options.demoUi);
  EXPECT_EQ(ParseCommandLine({"--demo-scene", "office"}, "").options.demoScene, "office");
  EXPECT_EQ(ParseCommandLine({"--demo-rescue=bomb"}, "").options.demoRescue, "bomb");
  // The same mode twice is still one mode.
  EXPECT_TRUE(ParseCommandLine({"--demo", "--demo"}, "").ok);
}

// The store channel comes from --channel, else from SEEKWELL_CHANNEL when that is a channel
// name, else it is the desktop's.
TEST(CommandLine, TheStoreChannelComesFromTheOptionThenTheEnvironment) {
  EXPECT_EQ(ParseCommandLine({"--channel", "oppo"}, "").options.channel, "oppo");
  EXPECT_EQ(ParseCommandLine({"--channel=vivo"}, "").options.channel, "vivo");
  EXPECT_FALSE(ParseCommandLine({}, "").options.channel.has_value());
  // The environment value is passed in as an argument, so the cases run without touching the test
  // process's own variables. A null env means the variable is not set, which differs from set but
  // empty; both end at "desktop".
  struct Case {
    std::optional<std::string> option;
    const char* env;
    const char* channel;
  };
  // The first case has both sources and the option wins. The last has capitals, a semicolon and a
  // space, so it is no channel name and falls back to "desktop" without an error; the same kind of
  // bad name given through --channel is refused (see the 'Oppo' case in the next test).
  const Case cases[] = {
      {"oppo", "vivo", "oppo"},       {std::nullopt, "vivo", "vivo"},   {std::nullopt, nullptr, "desktop"},
      {std::nullopt, "", "desktop"},  {std::nullopt, "OPPO; rm", "desktop"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveChannel(c.option, c.env), c.channel) << c.option.value_or("-") << " / " << (c.env ? c.env : "null");
}

TEST(CommandLine, UnknownAndMalformedArgumentsAreErrors) {
  // The error is compared as a whole, so a change of wording in the parser needs the same change
  // in this table.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  // An argument that starts with two dashes is not taken as a value: "--level --demo" reports an
  // empty value, while "--seed -1" reports '-1'. The seed ending in 616 is one past the 64-bit
  // maximum and must be refused, not wrapped round to 0. February 30 has the right form but is no
  // real date. With several modes the message names the first two in the order given, so
  // --demo-ui, --demo-rescue, --demo names the first pair and leaves out the third.
  const Case cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--data"}, "option --data needs a non-empty value"},
      {{"--data="}, "option --data needs a non-empty value"},
      {{"--data", "--headless"}, "option --data needs a non-empty value"},
      {{"--level", "--demo"}, "option --level needs a level number from 1, got ''"},
      {{"--save-dir"}, "option --save-dir needs a non-empty value"},
      {{"--seed", "-1"}, "option --seed needs a whole number from 0 to 18446744073709551615, got '-1'"},
      {{"--seed", "18446744073709551616"}, "option --seed needs a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
      {{"--seed"}, "option --seed needs a whole number from 0 to 18446744073709551615, got ''"},
      {{"--frames", "ten"}, "option --frames needs a whole number of 1 or more, got 'ten'"},
      {{"--frames", "-3"}, "option --frames needs a whole number of 1 or more, got '-3'"},
      {{"--frames", "1.5"}, "option --frames needs a whole number of 1 or more, got '1.5'"},
      {{"--frames", "0"}, "option --frames needs a whole number of 1 or more, got '0'"},
      {{"--level", "0"}, "option --level needs a level number from 1, got '0'"},
      {{"--now", "tomorrow"}, "option --now needs a UTC time like 2027-01-31T12:00:00Z, got 'tomorrow'"},
      {{"--now", "2027-02-30T00:00:00Z"}, "option --now needs a UTC time like 2027-01-31T12:00:00Z, got '2027-02-30T00:00:00Z'"},
      {{"--window", "800"}, "option --window needs WIDTHxHEIGHT (at least 320x240) like 1280x720, got '800'"},
      {{"--window", "0x600"}, "option --window needs WIDTHxHEIGHT (at least 320x240) like 1280x720, got '0x600'"},
      {{"--window", "800x200"}, "option --window needs WIDTHxHEIGHT (at least 320x240) like 1280x720, got '800x200'"},
      {{"--window", "800x600x2"}, "option --window needs WIDTHxHEIGHT (at least 320x240) like 1280x720, got '800x600x2'"},
      {{"--headless=yes"}, "option --headless takes no value"},
      // Two modes would each build their own world into one window.
      {{"--demo", "--demo-ui"}, "--demo and --demo-ui are different modes; give one of them"},
      {{"--autoplay", "1", "--demo"}, "--autoplay and --demo are different modes; give one of them"},
      {{"--demo-scene", "office", "--autoplay"}, "--demo-scene and --autoplay are different modes; give one of them"},
      {{"--demo-rescue", "bomb", "--demo-scene=kitchen"},
       "--demo-rescue and --demo-scene are different modes; give one of them"},
      {{"--demo-ui", "--demo-rescue", "bomb", "--demo"}, "--demo-ui and --demo-rescue are different modes; give one of them"},
      {{"--version=2"}, "option --version takes no value"},
      {{"--channel"}, "option --channel needs a name of a-z, 0-9, - and _ (e.g. oppo), got ''"},
      {{"--channel", "Oppo"}, "option --channel needs a name of a-z, 0-9, - and _ (e.g. oppo), got 'Oppo'"},
      {{"--channel", "../x"}, "option --channel needs a name of a-z, 0-9, - and _ (e.g. oppo), got '../x'"},
      // The bot's save switch alone would leave a player wondering what it did.
      {{"--bot-save"}, "option --bot-save goes with --autoplay"},
      {{"--autoplay", "--bot-save=1"}, "option --bot-save takes no value"},
  };
  for (const auto& c : cases) {
    auto r = ParseCommandLine(c.args, "/x");
    EXPECT_FALSE(r.ok) << c.args[0];
    EXPECT_EQ(r.error, c.error);
  }
}

// Runs the built game with arguments (after an optional environment for it); returns its exit
// code and what it printed.
int RunProgram(const std::string& args, std::string* output = nullptr, const std::string& env = "") {
  // The command goes through a shell. The program path is quoted here, but args and env are pasted
  // in as they are, so callers must quote their own paths. env may hold both "-u NAME" to remove a
  // variable and "NAME=value" to set one, for this run alone. The closing 2>&1 puts error messages
  // into the same output the tests search.
  const std::string cmd = (env.empty() ? "" : "env " + env + " ") + "'" + SEEKWELL_EXE + "' " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  std::string out;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // The output is read to its end before this wait; otherwise a program that prints more than the
  // pipe holds would block on writing while the test waits for it to finish.
  const int status = pclose(p);
  if (output) *output = out;
  // WEXITSTATUS has a meaning only after a normal exit. A real exit code lies between 0 and 255,
  // so -1 cannot be mistaken for one; it also stands for a popen that failed.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLine, TheProgramRunsItsFramesAndWritesItsLogInTheSaveFolder) {
  testing_support::TempDir save;
  std::string out;
  EXPECT_EQ(RunProgram("--headless --frames 3 --seed 7 --now 2027-01-31T12:00:00Z --save-dir '" + save.path() + "'",
                       &out),
            0)
      << out;
  // RunProgram returns after the program has ended, so the log is complete when it is read here.
  const std::string log = testing_support::ReadFile(save / "output.log");
  EXPECT_NE(log.find("running 3 headless frames"), std::string::npos) << log;
  EXPECT_NE(log.find("seed: 7"), std::string::npos) << log;
  // The seconds are left out of the match, so a clock that has moved on a little since the start
  // still passes.
  EXPECT_NE(log.find("now: 2027-01-31T12:00:"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(save / "prefs.db"));
}

TEST(CommandLine, TheGameStartsAtTheLevelAsked) {
  testing_support::TempDir save;
  std::string out;
  // The line looked for below comes from the start screen, so the run needs enough frames to get
  // there; the two or three frames of the other runs are meant only for startup.
  EXPECT_EQ(RunProgram("--headless --frames 240 --level 5 --save-dir '" + save.path() + "'", &out), 0) << out;
  const std::string log = testing_support::ReadFile(save / "output.log");
  // The start screen names the level it offers.
  EXPECT_NE(log.find("当前关卡:5"), std::string::npos) << log;
}

TEST(CommandLine, ASaveFolderThatCannotBeMadeIsReportedAndTheGameRunsOn) {
  testing_support::TempDir dir;
  // "file" is an ordinary file, so no folder can be made beneath it, whatever rights the test runs
  // with. Taking away write permission would not stop a test run as root.
  testing_support::WriteFile(dir / "file", "x");
  std::string out;
  EXPECT_EQ(RunProgram("--headless --frames 2 --save-dir '" + dir.path() + "/file/sub'", &out), 0) << out;
  // The messages are looked for in the printed output because there is no save folder to hold a
  // log.
  EXPECT_NE(out.find("cannot use the save folder"), std::string::npos) << out;
  EXPECT_NE(out.find("running 2 headless frames"), std::string::npos) << out;
}

TEST(CommandLine, TheProgramExitsWithTwoOnBadArgumentsAndZeroOnHelp) {
  std::string out;
  EXPECT_EQ(RunProgram("--frames nope", &out), 2);
  EXPECT_NE(out.find("seekwell: option --frames needs a whole number"), std::string::npos) << out;
  EXPECT_EQ(RunProgram("--help", &out), 0);
  // rfind with position 0 can match only at the very start, so this means "begins with". The log
  // check in the state folder test uses it the same way.
  EXPECT_EQ(out.rfind("Usage: seekwell", 0), 0u) << out;
  EXPECT_EQ(RunProgram("--headless --frames 1 --demo --demo-ui", &out), 2);
  EXPECT_NE(out.find("seekwell: --demo and --demo-ui are different modes"), std::string::npos) << out;
  EXPECT_EQ(RunProgram("--version", &out), 0);
  // The whole output is compared, error stream included, so --version must print this one line and
  // nothing else, not even a log line.
  EXPECT_EQ(out, std::string("seekwell ") + platform::GameVersion() + "\n");
}

// Without a display (and without --headless) the game says it needs one and stops, instead of
// running unseen; --headless still runs.
TEST(CommandLine, WithoutADisplayTheProgramSaysItNeedsOneUnlessHeadless) {
  testing_support::TempDir save;
  // Naming the x11 driver keeps SDL from choosing one that works without a display, such as
  // offscreen, which would let the windowed run succeed.
  const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11";
  std::string out;
  const int rc = RunProgram("--frames 2 --save-dir '" + save.path() + "'", &out, noDisplay);
  EXPECT_NE(rc, 0) << out;
  EXPECT_NE(rc, -1) << "it exits, it does not crash: " << out;
  EXPECT_NE(out.find("the game needs a display"), std::string::npos) << out;
  EXPECT_NE(out.find("--headless"), std::string::npos) << out;
  // "headless frames" is part of the line a headless run logs, so its absence shows that the
  // program did not quietly carry on without a window.
  EXPECT_EQ(out.find("headless frames"), std::string::npos) << out;
  EXPECT_EQ(RunProgram("--headless --frames 2 --save-dir '" + save.path() + "'", &out, noDisplay), 0) << out;
}

// Without --save-dir the preferences go to the XDG data folder and the log to the XDG state
// folder; a log an older version left beside the preferences is carried over, not lost.
TEST(CommandLine, WithoutASaveFolderTheLogGoesToTheStateFolderAndTheOldOneComesAlong) {
  testing_support::TempDir home;
  testing_support::WriteFile(home / ".local/share/seekwell/output.log", "a line from an older run\n");
  std::string out;
  // With both XDG variables removed, the folders follow from HOME as .local/share and
  // .local/state. Left set, they would send the run to the folders of whoever runs the tests.
  EXPECT_EQ(RunProgram("--headless --frames 2 --seed 3", &out,
                       "-u XDG_DATA_HOME -u XDG_STATE_HOME HOME='" + home.path() + "'"),
            0)
      << out;
  const std::string log = testing_support::ReadFile(home / ".local/state/seekwell/output.log");
  // The old text must come first, with the new run's lines after it. Together with the check that
  // the old file is gone, this shows a move and not a copy.
  EXPECT_EQ(log.rfind("a line from an older run\n", 0), 0u) << log;
  EXPECT_NE(log.find("running 2 headless frames"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(home / ".local/share/seekwell/output.log"));
  EXPECT_TRUE(std::filesystem::exists(home / ".local/share/seekwell/prefs.db"));
}

// A real window (offscreen video) remembers its size between runs in the state folder; a run
// that sets the window itself leaves the remembered state alone.
TEST(CommandLine, TheWindowComesBackAsItWasLeft) {
  testing_support::TempDir save;
  const std::string common = "--frames 3 --seed 1 --save-dir '" + save.path() + "'";
  // These drivers let a run without --headless open its window and sound on a machine that has
  // neither a display nor an audio device.
  const std::string env = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
  std::string out;
  ASSERT_EQ(RunProgram(common, &out, env), 0) << out;
  auto first = seekwell::LoadWindowState(save.path());
  ASSERT_TRUE(first) << out;
  EXPECT_EQ(first->width, 1280);
  EXPECT_EQ(first->height, 720);
  EXPECT_FALSE(first->fullscreen);

  // 900x600 differs from the 1280x720 default, so finding it in the next run's output proves that
  // the size was read from this state and not made up anew.
  ASSERT_TRUE(seekwell::SaveWindowState(save.path(), {40, 30, 900, 600, false}));
  ASSERT_EQ(RunProgram(common, &out, env), 0) << out;
  EXPECT_NE(out.find("[Window] 900x600"), std::string::npos) << out;
  auto second = seekwell::LoadWindowState(save.path());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->width, 900);
  EXPECT_EQ(second->height, 600);

  ASSERT_EQ(RunProgram(common + " --window 640x480", &out, env), 0) << out;
  EXPECT_NE(out.find("[Window] 640x480"), std::string::npos) << out;
  // The state must still say 900, not 640, after a run whose window was 640 wide.
  EXPECT_EQ(seekwell::LoadWindowState(save.path())->width, 900) << "a run with --window is its own";

  // A state file that cannot be read is reported and the window falls back to the default
  // 1280x720; it must not stop the game, hence the exit code 0.
  testing_support::WriteFile(save / "window.txt", "garbage");
  ASSERT_EQ(RunProgram(common, &out, env), 0) << out;
  EXPECT_NE(out.find("window.txt ignored"), std::string::npos) << out;
  EXPECT_NE(out.find("[Window] 1280x720"), std::string::npos) << out;
}


// The game started in the background on a save folder, stopped (SIGKILL) should a test leave
// it running.
struct RunningGame {
  // Above 0 while there is a child to stop and collect, -1 otherwise. The guard in the destructor
  // matters because kill with pid -1 signals every process the user may signal.
  pid_t pid = -1;
  explicit RunningGame(const std::string& saveDir) {
    std::vector<std::string> args = {SEEKWELL_EXE, "--headless", "--frames", "100000000", "--save-dir", saveDir};
    // argv points into the strings of args, so args must be complete before this loop and stay
    // unchanged until the spawn; a growing vector could move them. The list has to end with a null
    // pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // No shell stands in between, so pid is the game's own: signals reach it directly and it
    // matches the process number the second copy prints. posix_spawn returns an error number on
    // failure and leaves pid unspecified, so it is put back to -1.
    if (posix_spawn(&pid, SEEKWELL_EXE, &quiet, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~RunningGame() {
    if (pid > 0) {
      // SIGKILL cannot be caught or ignored, so the wait that follows comes to an end, and it
      // collects the child so that no zombie stays behind.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Exit code once it ended (-1 when a signal killed it or it did not end within the time).
  int WaitForExit(std::chrono::seconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      // With WNOHANG the call returns 0 while the child still runs and its pid once it has ended.
      // That also collects it, so pid is cleared: the system may give the number to another
      // process, which the destructor must not kill.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // On a timeout pid stays set, so the destructor still stops the game.
    return -1;
  }
};

// Reads the whole log again every 20 ms until the text turns up, and returns false when the time
// runs out. The line may be just a part of a log line.
bool WaitForLogLine(const std::string& logPath, const std::string& line, std::chrono::seconds within) {
  const auto end = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < end) {
    if (testing_support::ReadFile(logPath).find(line) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A double click on the launcher starts a second copy on the same save: it stops at once with a
// message and leaves the first one playing. Then the session ends by a hang-up (a closed
// terminal, a logout): the first copy saves as on a close and exits normally.
TEST(CommandLine, OneGamePerSaveFolderAndAHangUpEndsItAsACloseDoes) {
  testing_support::TempDir save;
  // Declared after save, so it is destroyed first: the game is stopped before its folder goes
  // away, even when an ASSERT leaves the test early.
  RunningGame first(save.path());
  ASSERT_GT(first.pid, 0);
  // The first copy must be up and running on the folder before the second starts; otherwise the
  // second could get there first and the roles would be swapped.
  ASSERT_TRUE(WaitForLogLine(save / "output.log", "headless frames", std::chrono::seconds(60)))
      << testing_support::ReadFile(save / "output.log");

  std::string out;
  // Exit code 1 sets a folder in use apart from bad arguments, which give 2.
  EXPECT_EQ(RunProgram("--headless --frames 2 --save-dir '" + save.path() + "'", &out), 1) << out;
  EXPECT_NE(out.find("already running on the save folder"), std::string::npos) << out;
  EXPECT_NE(out.find("process " + std::to_string(first.pid)), std::string::npos) << out;
  // 0 from waitpid with WNOHANG means that the child exists and has not ended.
  EXPECT_EQ(waitpid(first.pid, nullptr, WNOHANG), 0) << "the first copy plays on";

  ASSERT_EQ(kill(first.pid, SIGHUP), 0);
  EXPECT_EQ(first.WaitForExit(std::chrono::seconds(60)), 0);
  const std::string log = testing_support::ReadFile(save / "output.log");
  // Signal 1 is SIGHUP. The exit code 0 above already shows that the signal was handled, since its
  // default action would have killed the process and WaitForExit would have returned -1.
  EXPECT_NE(log.find("signal 1 received: quitting"), std::string::npos) << log;
  EXPECT_NE(log.find("application quit: saving"), std::string::npos) << log;

  // The folder is free again once the first copy has gone.
  EXPECT_EQ(RunProgram("--headless --frames 2 --save-dir '" + save.path() + "'", &out), 0) << out;
}

}  // namespace
