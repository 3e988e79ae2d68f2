// Preferences: values survive a reopen exactly, every commit survives a kill -9, an unreadable
// file is kept aside and replaced, a failed save keeps its changes, and rows a person edits
// with the sqlite3 shell are read by their kind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/TempDir.h"

namespace {

using platform::Prefs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Runs SQL on a database file through a separate connection, as a person with the shell would.
void RawSql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

TEST(Prefs, ValuesOfEveryKindSurviveAReopenExactly) {
  TempDir dir;
  const std::string nul("a\0b", 3);
  const std::string injection = "'); DROP TABLE prefs; --";
  {
    Prefs p(dir.path());
    p.SetInt("min", std::numeric_limits<int32_t>::min());
    p.SetInt("max", std::numeric_limits<int32_t>::max());
    p.SetFloat("third", 1.0f / 3.0f);
    p.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    p.SetFloat("inf", -std::numeric_limits<float>::infinity());
    p.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    p.SetString("empty", "");
    p.SetString("chinese", "找到物品");
    p.SetString("nul", nul);
    p.SetString(injection, injection);
    p.SetString("overwritten", "first");
    p.SetInt("overwritten", 7);  // a later set of another kind replaces the kind too
    EXPECT_TRUE(p.Save());
  }
  Prefs p(dir.path());
  EXPECT_FALSE(p.RecoveredFromCorruption());
  EXPECT_EQ(p.Count(), 11u);
  EXPECT_EQ(p.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(p.GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(p.GetFloat("third"), 1.0f / 3.0f);
  EXPECT_EQ(p.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(p.GetFloat("inf"), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(p.GetFloat("nan")));
  EXPECT_TRUE(p.HasKey("empty"));
  EXPECT_EQ(p.GetString("empty", "default"), "");
  EXPECT_EQ(p.GetString("chinese"), "找到物品");
  EXPECT_EQ(p.GetString("nul"), nul);
  EXPECT_EQ(p.GetString(injection), injection);
  EXPECT_EQ(p.GetInt("overwritten"), 7);
  EXPECT_EQ(p.GetString("overwritten", "d"), "d");
}

TEST(Prefs, AValueReadAsAnotherKindGivesTheDefault) {
  Prefs p("");
  p.SetInt("i", 5);
  p.SetFloat("f", 2.5f);
  p.SetString("s", "12");
  EXPECT_EQ(p.GetFloat("i", -1), -1);
  EXPECT_EQ(p.GetString("i", "d"), "d");
  EXPECT_EQ(p.GetInt("f", -1), -1);
  EXPECT_EQ(p.GetString("f", "d"), "d");
  EXPECT_EQ(p.GetInt("s", -1), -1);
  EXPECT_EQ(p.GetFloat("s", -1), -1);
  EXPECT_EQ(p.GetInt("missing", 42), 42);
  EXPECT_TRUE(p.HasKey("s"));
  EXPECT_FALSE(p.HasKey("missing"));
}

TEST(Prefs, DeletionsAreSavedLikeAnyOtherChange) {
  TempDir dir;
  {
    Prefs p(dir.path());
    p.SetInt("a", 1);
    p.SetInt("b", 2);
    p.SetInt("c", 3);
    ASSERT_TRUE(p.Save());
    p.DeleteKey("a");
    p.DeleteKey("never-there");
    ASSERT_TRUE(p.Save());
  }
  {
    Prefs p(dir.path());
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_EQ(p.GetInt("b"), 2);
    p.DeleteAll();
    EXPECT_FALSE(p.HasKey("b"));
    p.SetInt("after", 9);  // set after the wipe, in the same save
    ASSERT_TRUE(p.Save());
  }
  Prefs p(dir.path());
  EXPECT_EQ(p.Count(), 1u);
  EXPECT_EQ(p.GetInt("after"), 9);
}

TEST(Prefs, MemoryOnlyPrefsNeverTouchTheDisk) {
  Prefs p("");
  p.SetInt("k", 1);
  EXPECT_TRUE(p.Save());
  EXPECT_FALSE(p.IsPersistent());
  EXPECT_EQ(p.Path(), "");
  EXPECT_EQ(p.GetInt("k"), 1);
}

TEST(Prefs, ThePersonReadableTableHoldsKindsAndValues) {
  TempDir dir;
  {
    Prefs p(dir.path());
    p.SetInt("lives", 3);
    p.SetFloat("volume", 0.5f);
    p.SetString("scene", "kitchen");
    ASSERT_TRUE(p.Save());
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, kind, typeof(value), value FROM prefs ORDER BY key", -1, &st, nullptr),
            SQLITE_OK);
  std::string rows;
  while (sqlite3_step(st) == SQLITE_ROW)
    for (int c = 0; c < 4; ++c) rows += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c))) + (c < 3 ? " " : "\n");
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(rows, "lives int integer 3\nscene text text kitchen\nvolume float real 0.5\n");
}

TEST(Prefs, RowsEditedByHandAreReadByTheirKind) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  { Prefs p(dir.path()); }
  RawSql(path,
         "INSERT INTO prefs VALUES"
         "('int_as_text', 'int', '42'), ('int_as_real', 'int', 7.0), ('float_as_int', 'float', 3),"
         "('text_as_int', 'text', 5), ('bad_int', 'int', 'abc'), ('too_big', 'int', 4294967296),"
         "('half_int', 'int', 2.5), ('unknown_kind', 'blob', 1), ('null_text', 'text', NULL)");
  platform::Log::StartCapture();
  Prefs p(dir.path());
  const auto lines = platform::Log::StopCapture();
  EXPECT_FALSE(p.RecoveredFromCorruption());
  EXPECT_EQ(p.GetInt("int_as_text"), 42);
  EXPECT_EQ(p.GetInt("int_as_real"), 7);
  EXPECT_EQ(p.GetFloat("float_as_int"), 3.0f);
  EXPECT_EQ(p.GetString("text_as_int"), "5");
  for (const char* bad : {"bad_int", "too_big", "half_int", "unknown_kind", "null_text"})
    EXPECT_FALSE(p.HasKey(bad)) << bad;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("5 row(s)"), std::string::npos) << lines[0];
}

// What was in place of the database, and how to make it.
struct BadFile {
  const char* name;
  void (*make)(const std::string& path);
};

void MakeGarbage(const std::string& path) { WriteFile(path, std::string(5000, '\x5a') + "not a database"); }

void MakeTruncated(const std::string& path) {
  {
    Prefs p(fs::path(path).parent_path().string());
    for (int i = 0; i < 400; ++i) p.SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    ASSERT_TRUE(p.Save());
  }
  fs::resize_file(path, fs::file_size(path) / 2);
}

void MakeWrongShape(const std::string& path) { RawSql(path, "CREATE TABLE prefs(name TEXT, data BLOB)"); }
void MakeView(const std::string& path) { RawSql(path, "CREATE VIEW prefs AS SELECT 1 AS key, 2 AS kind, 3 AS value"); }
void MakeDirectory(const std::string& path) { fs::create_directories(path + "/inside"); }

class PrefsUnreadableFile : public testing::TestWithParam<BadFile> {};

TEST_P(PrefsUnreadableFile, IsMovedAsideKeptAndReplacedByAFreshDatabase) {
  TempDir dir;
  const std::string path = dir / "prefs.db";
  GetParam().make(path);
  const bool wasFile = fs::is_regular_file(path);
  const std::string before = wasFile ? ReadFile(path) : "";

  platform::Log::StartCapture();
  std::string moved;
  {
    Prefs p(dir.path());
    const auto lines = platform::Log::StopCapture();
    EXPECT_TRUE(p.RecoveredFromCorruption());
    EXPECT_TRUE(p.IsPersistent());
    EXPECT_EQ(p.Count(), 0u);
    moved = p.MovedAsidePath();
    EXPECT_EQ(moved, path + ".corrupt-1");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(moved), std::string::npos) << lines[0];
    p.SetInt("fresh", 1);
    EXPECT_TRUE(p.Save());
  }
  // The unreadable file is kept exactly as it was.
  ASSERT_TRUE(fs::exists(moved));
  if (wasFile) EXPECT_EQ(ReadFile(moved), before);
  else EXPECT_TRUE(fs::is_directory(moved + "/inside"));
  Prefs again(dir.path());
  EXPECT_FALSE(again.RecoveredFromCorruption());
  EXPECT_EQ(again.GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrefsUnreadableFile,
                         testing::Values(BadFile{"Garbage", MakeGarbage}, BadFile{"Truncated", MakeTruncated},
                                         BadFile{"WrongShape", MakeWrongShape}, BadFile{"View", MakeView},
                                         BadFile{"Directory", MakeDirectory}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Prefs, ASecondCorruptionGetsTheNextFreeName) {
  TempDir dir;
  MakeGarbage(dir / "prefs.db");
  { Prefs p(dir.path()); }
  MakeGarbage(dir / "prefs.db");
  Prefs p(dir.path());
  EXPECT_EQ(p.MovedAsidePath(), dir / "prefs.db.corrupt-2");
  EXPECT_TRUE(fs::exists(dir / "prefs.db.corrupt-1"));
}

TEST(Prefs, AFailedSaveKeepsItsChangesForTheNextSave) {
  TempDir dir;
  Prefs p(dir.path());
  p.SetInt("coins", 10);
  ASSERT_TRUE(p.Save());

  // Another process holds the write lock: the commit cannot happen.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  p.SetInt("coins", 25);
  p.DeleteKey("coins");
  p.SetInt("coins", 30);
  platform::Log::StartCapture();
  EXPECT_FALSE(p.Save());
  EXPECT_FALSE(p.Save());
  EXPECT_EQ(platform::Log::StopCapture().size(), 1u);  // one line for a run of failures
  EXPECT_TRUE(p.HasPendingChanges());
  EXPECT_EQ(p.GetInt("coins"), 30);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  EXPECT_TRUE(p.Save());
  EXPECT_FALSE(p.HasPendingChanges());
  Prefs reopened(dir.path());
  EXPECT_EQ(reopened.GetInt("coins"), 30);
}

TEST(Prefs, AFolderThatCannotBeMadeKeepsPrefsInMemoryAndSaveSaysSo) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  platform::Log::StartCapture();
  Prefs p(dir / "file/sub");
  EXPECT_EQ(platform::Log::StopCapture().size(), 1u);
  EXPECT_FALSE(p.IsPersistent());
  p.SetInt("k", 3);
  EXPECT_EQ(p.GetInt("k"), 3);
  EXPECT_FALSE(p.Save());
  EXPECT_TRUE(p.HasPendingChanges());
}

// A player's save (level 17, 1234 coins) in a file this run cannot write. Each way below
// makes the file unwritable, then lets it go again.
struct UnwritableSave {
  const char* name;
  std::function<void(const TempDir&)> block;
  std::function<void()> release;
};

TEST(Prefs, ASaveThatCanBeReadButNotWrittenIsPlayedOnAndWrittenOnceItCanBe) {
  sqlite3* locker = nullptr;
  rlimit limit{};
  const std::vector<UnwritableSave> cases = {
      {"locked by another process",
       [&](const TempDir& dir) {
         ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &locker), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(locker, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                        "UPDATE prefs SET value = 0 WHERE key = 'level';",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
       },
       [&] {
         sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
         sqlite3_close(locker);
         locker = nullptr;
       }},
      // No file may grow, as on a full disk (the tests may run as root, whom file modes and
      // read-only folders do not stop).
      {"disk full",
       [&](const TempDir&) {
         std::signal(SIGXFSZ, SIG_IGN);
         ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
         rlimit full = limit;
         full.rlim_cur = 0;
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
       },
       [&] {
         setrlimit(RLIMIT_FSIZE, &limit);
         std::signal(SIGXFSZ, SIG_DFL);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      Prefs p(dir.path());
      p.SetInt("level", 17);
      p.SetInt("coins", 1234);
      p.SetString("untouched", "kept");
      ASSERT_TRUE(p.Save());
    }
    c.block(dir);
    {
      platform::Log::StartCapture();
      Prefs p(dir.path());
      const auto lines = platform::Log::StopCapture();
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find("cannot write"), std::string::npos) << lines[0];
      // Played on as the player's own save, not as a stranger's.
      EXPECT_EQ(p.GetInt("level"), 17);
      EXPECT_EQ(p.GetInt("coins"), 1234);
      EXPECT_TRUE(p.SavingFails());

      // Earned while the file could not be written: kept in memory, the save says it failed.
      p.SetInt("coins", 1300);
      p.DeleteKey("level");
      p.SetInt("level", 18);
      EXPECT_FALSE(p.Save());
      EXPECT_TRUE(p.SavingFails());
      EXPECT_EQ(p.GetInt("coins"), 1300);

      c.release();
      EXPECT_TRUE(p.Save());
      EXPECT_FALSE(p.SavingFails());
      EXPECT_FALSE(p.HasPendingChanges());
    }
    Prefs reopened(dir.path());
    EXPECT_EQ(reopened.GetInt("coins"), 1300);
    EXPECT_EQ(reopened.GetInt("level"), 18);
    EXPECT_EQ(reopened.GetString("untouched"), "kept");
    EXPECT_FALSE(reopened.SavingFails());
  }
}

TEST(Prefs, SavesNeverFoldTheJournalBackButQuietMomentsAndItsBoundDo) {
  TempDir dir;
  Prefs p(dir.path());
  int round = 0;
  auto saveRound = [&] {
    // Different bytes each round: SQLite skips rewriting pages whose content is unchanged.
    p.SetString("blob" + std::to_string(round % 2), std::string(300 * 1024, static_cast<char>('a' + round % 26)));
    ++round;
    return p.Save();
  };
  auto wal = [&] { return fs::exists(dir / "prefs.db-wal") ? fs::file_size(dir / "prefs.db-wal") : 0u; };

  // Saves in play: six commits of 300 KiB stay in the journal (folding it back would stall one).
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(saveRound());
  EXPECT_GT(wal(), 1536u * 1024u);

  // A quiet moment empties it, and everything committed is in the file.
  EXPECT_TRUE(p.Checkpoint());
  EXPECT_EQ(wal(), 0u);
  EXPECT_TRUE(p.Checkpoint());  // nothing to fold: fine
  {
    Prefs other(dir.path());
    EXPECT_EQ(other.GetString("blob1"), std::string(300 * 1024, 'f'));
  }

  // Without any quiet moment the journal still stays bounded (a few MiB, never the sum of
  // every commit: 40 rounds are 12 MiB).
  uintmax_t largest = 0;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(saveRound());
    largest = std::max(largest, wal());
  }
  EXPECT_GT(largest, 4u << 20);
  EXPECT_LT(largest, 9u << 20);
  EXPECT_LT(wal(), 9u << 20);
}

// A child process commits rounds of values and reports each finished Save() through a pipe;
// the parent kills it at a random moment while it runs on (ahead of what the parent has read,
// so usually in the middle of a later commit). Every reported round must be there, and the
// keys must all come from one round (a commit is all-or-nothing).
TEST(Prefs, EverySavedRoundSurvivesAKillAtAnyMoment) {
  constexpr int kKeys = 20;
  std::mt19937 rng(12345);
  for (int trial = 0; trial < 5; ++trial) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      platform::Log::SetConsole(false);
      Prefs p(dir.path());
      for (int32_t round = 1;; ++round) {
        for (int k = 0; k < kKeys; ++k) p.SetInt("k" + std::to_string(k), round);
        p.SetString("round", std::to_string(round));
        const char mark = p.Save() ? 'S' : 'F';
        if (write(fds[1], &mark, 1) != 1) _exit(1);
      }
    }
    close(fds[1]);
    const int rounds = 1 + static_cast<int>(rng() % 40);
    int saved = 0;
    char mark = 0;
    bool allSaved = true;
    while (saved < rounds && read(fds[0], &mark, 1) == 1) {
      allSaved = allSaved && mark == 'S';
      ++saved;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(fds[0]);
    ASSERT_TRUE(allSaved);
    ASSERT_EQ(saved, rounds);

    Prefs p(dir.path());
    EXPECT_FALSE(p.RecoveredFromCorruption());
    const int32_t found = p.GetInt("k0", -1);
    EXPECT_GE(found, saved) << "trial " << trial;
    for (int k = 0; k < kKeys; ++k) EXPECT_EQ(p.GetInt("k" + std::to_string(k), -1), found) << "key " << k;
    EXPECT_EQ(p.GetString("round"), std::to_string(found));
  }
}

TEST(Prefs, UnsavedChangesAreCommittedWhenThePrefsCloseNormally) {
  TempDir dir;
  {
    Prefs p(dir.path());
    p.SetInt("quit", 1);
  }
  Prefs p(dir.path());
  EXPECT_EQ(p.GetInt("quit"), 1);
}

}  // namespace
