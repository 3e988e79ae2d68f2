/*
 * Drives the LocalizationManager's static calls with small JSON tables and checks the texts, the
 * log lines and the number of reads that result. The fixture installs a text source that counts
 * each request and maps a resource path to a fixture file, so a test picks its tables with Use
 * before the first lookup or Init loads them. Loaded tables outlive a test, which is why the
 * static state is reset on both sides of each fixture test. The last two tests, on placeholder
 * filling and on parsing language entries, need no source.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "content/Localization.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

using namespace korvix::localization;
using LangData = LocaleIDsManager::LangData;

namespace {

// A file that cannot be opened gives nullopt, which the text source passes on as "no such
// resource"; an empty file gives an empty string instead. Binary mode hands the bytes over
// unchanged, so newline handling is left to the code under test.
std::optional<std::string> ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::StaticState::ResetAll();
    platform::Log::StartCapture();
    // A later call of Use replaces the whole mapping, so it has to list each resource the test
    // still needs.
    Use({{"loca/zh_s", "loca/zh_s.json"}, {"loca/lang_ids", "loca/lang_ids.json"}});
  }
  void TearDown() override {
    platform::Log::StopCapture();
    platform::StaticState::ResetAll();
  }
  // Resource path -> fixture file under tests/fixtures/content.
  void Use(std::map<std::string, std::string> files) {
    // The source copies files but holds a pointer to the fixture, because the counts have to land
    // in its reads map.
    LocalizationManager::SetTextSource([this, files](const std::string& path) -> std::optional<std::string> {
      // Counted before the lookup, so asking for a resource that does not exist is a read too. The
      // test without tables needs this to show that only one attempt is made.
      reads[path]++;
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return ReadText(std::string(SEEKWELL_TEST_FIXTURES) + "/content/" + it->second);
    });
  }
  // Counts captured lines that contain needle; a line with several matches still adds 1.
  int Lines(const std::string& needle) {
    int n = 0;
    for (const auto& l : platform::Log::Captured()) n += l.find(needle) != std::string::npos;
    return n;
  }
  // Requests by resource path. Use does not clear it, and a path that was never asked for reads as
  // 0.
  std::map<std::string, int> reads;
};

}  // namespace

TEST_F(LocalizationTest, LookupLoadsTheTableOnTheSpot) {
  // SetUp only installs the source, so nothing is loaded until the lookup on the next line.
  EXPECT_FALSE(LocalizationManager::IsLoaded());
  EXPECT_EQ(LocalizationManager::GetLoca("key_continue_btn"), "继续");
  EXPECT_TRUE(LocalizationManager::IsLoaded());
  // A value split over lines in the file is one text once newline runs are removed.
  EXPECT_EQ(LocalizationManager::GetLoca("key_startscreen_play_btn"), "开始第{0}关");
  // The escaped line break inside the JSON string stays a line break.
  EXPECT_EQ(LocalizationManager::GetLoca("key_two_lines"), "第一行\n第二行");
  // The first of a duplicated key wins.
  EXPECT_EQ(LocalizationManager::GetLoca("key_life_full"), "已满");
  // Bad entries are skipped, the rest of the table stays.
  EXPECT_EQ(LocalizationManager::GetLoca("key_after_bad"), "还在");
  // An entry with a bad value is dropped whole, so its key behaves like one that was never in the
  // table.
  EXPECT_EQ(LocalizationManager::GetLoca("key_bad_value"), "key_not_found: key_bad_value");
  // The number is the place in the JSON array counted from 0. Skipped entries keep their number,
  // so the bad entry right after Keys[5] is reported as Keys[6].
  EXPECT_EQ(Lines("Keys[5].value: expected string, got integer"), 1);
  EXPECT_EQ(Lines("Keys[6]: expected object, got string"), 1);
  LocalizationManager::Init();  // already loaded: nothing is read again
  EXPECT_EQ(reads["loca/zh_s"], 1);
  EXPECT_EQ(reads["loca/lang_ids"], 1);
  EXPECT_EQ(Lines("[LocalizationManager inited] DeviceLangCode:ru; DeviceRegionCode:; DeviceScriptCode:; LoadedFile:file_a"), 1);
  EXPECT_EQ(Lines("init:file_a"), 1);
}

TEST_F(LocalizationTest, MissingKeyShowsTheKeyAndIsLoggedOnce) {
  LocalizationManager::Init();
  EXPECT_EQ(LocalizationManager::GetLoca("key_nope"), "key_not_found: key_nope");
  EXPECT_EQ(LocalizationManager::GetLoca("key_nope"), "key_not_found: key_nope");
  // An empty key is treated like an unknown one, so the result is the prefix with nothing behind
  // it.
  EXPECT_EQ(LocalizationManager::GetLoca(""), "key_not_found: ");
  EXPECT_EQ(Lines("no text for the key \"key_nope\""), 1);
}

TEST_F(LocalizationTest, MissingOrBrokenTableNeverGivesAnEmptyText) {
  // Comes before any lookup, so the first GetLoca already meets the missing files.
  Use({});  // neither resource exists
  EXPECT_EQ(LocalizationManager::GetLoca("key_continue_btn"), "key_not_found: key_continue_btn");
  EXPECT_EQ(LocalizationManager::GetLoca("key_life_full"), "key_not_found: key_life_full");
  EXPECT_EQ(reads["loca/zh_s"], 1);  // tried once per run, not at every lookup
  EXPECT_EQ(Lines("loca/zh_s is missing"), 1);
  EXPECT_EQ(LocalizationManager::SelectedLanguageFileName(), "");
  EXPECT_TRUE(LocalizationManager::TOSisActiveForCurLocale());  // no entry: the consent screen shows

  // Text cut short, an array at the top and a Keys member that is no list are each refused. Each
  // adds one line to the same vector without clearing it, hence 3.
  std::vector<std::string> problems;
  EXPECT_FALSE(LocalizationManager::ParseKeys("{\"Keys\": [", &problems));
  EXPECT_FALSE(LocalizationManager::ParseKeys("[1, 2]", &problems));
  EXPECT_FALSE(LocalizationManager::ParseKeys("{\"Keys\": 3}", &problems));
  EXPECT_EQ(problems.size(), 3u);
}

// The fields of an entry are language, region, script, file and the default mark, then one that
// plays no part in these choices. For a zh device with script Hant in HK, an entry with script
// hant and no region beats the plain zh entry. An entry for region cn does not fit HK, so there
// the plain one wins. Defaults count only when no language entry fits.
TEST_F(LocalizationTest, LanguageEntrySelection) {
  struct Case {
    const char* name;
    std::vector<LangData> ids;
    LocaleIDsManager::DeviceLocaleData device;
    std::string file;  // "" = nothing fits
  } cases[] = {
      {"language entry beats the default", {{"ru", "", "", "A", 0, 1}, {"en", "", "", "B", 1, 0}}, {.LangCode = "ru", .ScriptCode = "", .RegionCode = ""}, "A"},
      {"default when the language is absent", {{"en", "", "", "B", 1, 0}}, {.LangCode = "ru", .ScriptCode = "", .RegionCode = ""}, "B"},
      {"compared without case", {{"RU", "", "", "A", 0, 1}}, {.LangCode = "ru", .ScriptCode = "", .RegionCode = ""}, "A"},
      {"exact region and script first", {{"zh", "", "", "S", 0, 0}, {"zh", "tw", "hant", "T", 0, 0}}, {.LangCode = "zh", .ScriptCode = "Hant", .RegionCode = "TW"}, "T"},
      {"script with any region", {{"zh", "", "", "S", 0, 0}, {"zh", "", "hant", "T", 0, 0}}, {.LangCode = "zh", .ScriptCode = "Hant", .RegionCode = "HK"}, "T"},
      {"plain language entry", {{"zh", "cn", "", "X", 0, 0}, {"zh", "", "", "S", 0, 0}}, {.LangCode = "zh", .ScriptCode = "Hant", .RegionCode = "HK"}, "S"},
      {"first default of several", {{"de", "", "", "D", 1, 0}, {"en", "", "", "E", 1, 0}}, {.LangCode = "ru", .ScriptCode = "", .RegionCode = ""}, "D"},
      {"nothing fits", {{"en", "", "", "E", 0, 0}}, {.LangCode = "ru", .ScriptCode = "", .RegionCode = ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocaleIDsManager::LangIds ids{c.ids};
    // No fitting entry gives a null pointer, which the check turns into "" to match the table.
    const LangData* got = LocaleIDsManager::GetLangData(ids, c.device);
    EXPECT_EQ(got ? got->localization_file : std::string(), c.file);
  }
}

TEST_F(LocalizationTest, TermsFlagFollowsTheChosenEntry) {
  EXPECT_TRUE(LocalizationManager::LocaleIds().TOSisActive());  // before initialisation
  EXPECT_EQ(Lines("[LocaleIDsManager] Not Initialized!!!"), 1);
  LocalizationManager::Init();
  EXPECT_EQ(LocalizationManager::SelectedLanguageFileName(), "file_a");
  EXPECT_TRUE(LocalizationManager::TOSisActiveForCurLocale());
  EXPECT_EQ(LocalizationManager::DeviceLanguageCode(), "ru");

  // Without this reset the second Init would find the tables loaded and read nothing, and file_a
  // would stay selected.
  platform::StaticState::ResetAll();
  Use({{"loca/zh_s", "loca/zh_s.json"}, {"loca/lang_ids", "loca/lang_ids_no_ru.json"}});
  LocalizationManager::Init();
  EXPECT_EQ(LocalizationManager::SelectedLanguageFileName(), "file_b");
  EXPECT_FALSE(LocalizationManager::TOSisActiveForCurLocale());
  // The table loaded is the Chinese one whatever the entry names.
  EXPECT_EQ(LocalizationManager::GetLoca("key_continue_btn"), "继续");
}

TEST_F(LocalizationTest, ShippedTablesLoad) {
  // Takes the place of the counting source and reads the data directory: loca/zh_s becomes
  // loca/zh_s.json there.
  LocalizationManager::SetTextSource([](const std::string& path) {
    return ReadText(std::string(SEEKWELL_DATA_DIR) + "/" + path + ".json");
  });
  EXPECT_EQ(LocalizationManager::GetLoca("key_continue_btn"), "继续");
  EXPECT_TRUE(LocalizationManager::TOSisActiveForCurLocale());
  // The closing bracket and the space matter: the normal start line begins with
  // "[LocalizationManager inited]" and so does not match.
  EXPECT_EQ(Lines("[LocalizationManager] "), 0);  // no problem reported for the shipped files
}

// Only a plain number in braces that has a value in args is replaced, as often as it occurs:
// "{0}-{1}-{0}" with a and b gives "a-b-a". Format suffixes, names, empty braces and a lone brace
// stay as written.
TEST(FormatLoca, FillsNumberedPlaces) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"第{0}关", {"12"}, "第12关"},
      {"{0}-{1}-{0}", {"a", "b"}, "a-b-a"},
      {"{1}", {"a"}, "{1}"},  // no such value: left visible
      {"{x} {0:D2} {}", {"a"}, "{x} {0:D2} {}"},
      {"{", {"a"}, "{"},
      {"", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLoca(c.text, c.args), c.out) << c.text;
}

TEST(LocalizationTables, BadLanguageEntriesAreSkippedOneByOne) {
  std::vector<std::string> problems;
  // Three entries fail on one field each: 1.5 is no integer, 18446744073709551615 is beyond a
  // signed 64-bit integer, and 7 is no string. That leaves "c" and "d" and three problems. An
  // unknown field such as "extra" is no problem.
  auto ids = LocalizationManager::ParseLangIds(R"({"IDS": [
      {"language_code": "ru", "localization_file": "a", "tos": 1.5},
      {"language_code": "ru", "localization_file": "b", "is_default": 18446744073709551615},
      {"language_code": 7},
      {"language_code": "ru", "localization_file": "c", "tos": 1, "extra": "ignored"},
      {"localization_file": "d"}
    ]})", &problems);
  ASSERT_TRUE(ids);
  ASSERT_EQ(ids->IDS.size(), 2u);
  EXPECT_EQ(ids->IDS[0].localization_file, "c");
  EXPECT_EQ(ids->IDS[0].tos, 1);
  EXPECT_EQ(ids->IDS[1].language_code, "");  // a missing field keeps its default
  EXPECT_EQ(problems.size(), 3u);
}
