// JSON onto records: defaults for missing keys, unknown keys ignored, every type error named
// by its field path, and a failed mapping never leaks a half-filled record.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Json.h"

namespace jsontest {

// The fixed 32-bit underlying type sets the range the mode test relies on: 4294967296 is 2^32, so
// cutting it down to 32 bits would give 0 and pass silently as standart. It has to be refused as
// out of range instead.
enum class Mode : int32_t { standart = 0, bomb = 1, silhouette = 2 };

// Most defaults differ from zero or empty on purpose, so a field that kept its default can be told
// from one that was merely zeroed: "none", -1 and 1.5 are what the tests look for after missing or
// null keys.
struct Diff {
  std::string scene = "none";
  int32_t time = -1;
  float koeff = 1.5f;
  bool tutor = false;
  Mode mode = Mode::standart;
};
// The names listed here serve as the JSON keys and as the path parts in errors, so renaming a
// field changes both the accepted text and the expected messages.
SEEKWELL_JSON_FIELDS(Diff, scene, time, koeff, tutor, mode)

struct Table {
  int32_t version = 0;
  int64_t stamp = 0;
  double ratio = 0;
  uint8_t small = 0;
  std::vector<Diff> LevelsDiff;
  std::map<std::string, int32_t> prices;
  std::optional<std::string> note;
  std::vector<std::vector<int>> grid;
};
SEEKWELL_JSON_FIELDS(Table, version, stamp, ratio, small, LevelsDiff, prices, note, grid)

class Hidden {
 public:
  int32_t Secret() const { return secret; }

 private:
  int32_t secret = 1;
  // Placed inside the class so that the mapping can reach the private field; the getter is there
  // only for the test to read it back.
  SEEKWELL_JSON_FIELDS_IN_CLASS(Hidden, secret)
};

}  // namespace jsontest

namespace {

using jsontest::Diff;
using jsontest::Mode;
using jsontest::Table;
using platform::FromJson;
using platform::FromJsonInto;
using platform::ToJson;

TEST(Json, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  auto r = FromJson<Diff>(R"({"scene": "kitchen", "extra": [1, {"deep": true}], "time": null})");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value.scene, "kitchen");
  EXPECT_EQ(r.value.time, -1);  // null keeps the default
  EXPECT_EQ(r.value.koeff, 1.5f);
}

TEST(Json, NestedRecordsListsMapsAndOptionals) {
  auto r = FromJson<Table>(R"({
    "version": 3, "stamp": 638000000000000000, "ratio": 2, "small": 255,
    "LevelsDiff": [{"scene": "a", "time": 60, "koeff": 0.25, "tutor": true, "mode": 1}, null, {}],
    "prices": {"gold": 10, "hint": null}, "note": "hi", "grid": [[1, 2], []]})");
  ASSERT_TRUE(r.ok) << r.error;
  const Table& t = r.value;
  EXPECT_EQ(t.stamp, 638000000000000000LL);
  EXPECT_EQ(t.ratio, 2.0);  // an integer in a floating field is fine
  EXPECT_EQ(t.small, 255);
  // Stops the test here on a wrong size, since the indexing below would otherwise read past the
  // end.
  ASSERT_EQ(t.LevelsDiff.size(), 3u);
  EXPECT_EQ(t.LevelsDiff[0].time, 60);
  EXPECT_EQ(t.LevelsDiff[0].koeff, 0.25f);
  EXPECT_TRUE(t.LevelsDiff[0].tutor);
  EXPECT_EQ(t.LevelsDiff[0].mode, Mode::bomb);
  EXPECT_EQ(t.LevelsDiff[1].scene, "none");  // a null element is a default record
  EXPECT_EQ(t.LevelsDiff[2].time, -1);
  EXPECT_EQ(t.prices.at("gold"), 10);
  // A null map value still creates its key, with a zero value; at() would throw if the entry had
  // been dropped.
  EXPECT_EQ(t.prices.at("hint"), 0);
  EXPECT_EQ(t.note, "hi");
  EXPECT_EQ(t.grid, (std::vector<std::vector<int>>{{1, 2}, {}}));
}

// Every failure names the field path and what was expected.
TEST(Json, WrongTypesAndBrokenTextAreReportedWithTheFieldPath) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Paths join record fields and map keys with a dot and add list positions in brackets, counted
  // from 0; an error at the root has no path in front. Whole floats such as 3.0 are refused for
  // integers too. The range cases sit just past a limit: 2147483648 is 2^31, 256 is one above
  // uint8_t, 9223372036854775808 is 2^63. 1e300 fits a double but not a float.
  const Case cases[] = {
      {R"({"LevelsDiff": [{}, {}, {}, {"time": 2.5}]})", "LevelsDiff[3].time: expected integer, got float"},
      {R"({"LevelsDiff": [{"time": 3.0}]})", "LevelsDiff[0].time: expected integer, got float"},
      {R"({"LevelsDiff": [{"time": "60"}]})", "LevelsDiff[0].time: expected integer, got string"},
      {R"({"LevelsDiff": [{"tutor": 1}]})", "LevelsDiff[0].tutor: expected true or false, got integer"},
      {R"({"LevelsDiff": [{"scene": 5}]})", "LevelsDiff[0].scene: expected string, got integer"},
      {R"({"LevelsDiff": [{"koeff": "x"}]})", "LevelsDiff[0].koeff: expected number, got string"},
      {R"({"LevelsDiff": [{"koeff": 1e300}]})", "LevelsDiff[0].koeff: number out of range"},
      {R"({"LevelsDiff": [{"mode": 4294967296}]})", "LevelsDiff[0].mode: integer out of range"},
      {R"({"LevelsDiff": {"a": 1}})", "LevelsDiff: expected array, got object"},
      {R"({"LevelsDiff": [5]})", "LevelsDiff[0]: expected object, got integer"},
      {R"({"version": 2147483648})", "version: integer out of range"},
      {R"({"version": true})", "version: expected integer, got boolean"},
      {R"({"small": 256})", "small: integer out of range"},
      {R"({"small": -1})", "small: integer out of range"},
      {R"({"stamp": 9223372036854775808})", "stamp: integer out of range"},
      {R"({"prices": {"gold": "ten"}})", "prices.gold: expected integer, got string"},
      {R"({"prices": []})", "prices: expected object, got array"},
      {R"({"grid": [[1], [2, "x"]]})", "grid[1][1]: expected integer, got string"},
      {R"({"note": 1})", "note: expected string, got integer"},
      {R"([1, 2])", "expected object, got array"},
      {R"("text")", "expected object, got string"},
  };
  for (const auto& c : cases) {
    auto r = FromJson<Table>(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
  // In turn: empty text, an unclosed object, a trailing comma, a byte that is not valid UTF-8, a
  // cut-off literal and a second value after the first.
  for (const char* broken : {"", "{", R"({"version": 1,})", "{\"a\": \"\xff\"}", "nul", "{} {}"}) {
    auto r = FromJson<Table>(broken);
    EXPECT_FALSE(r.ok) << broken;
    // rfind with position 0 tests for a prefix only, so the byte offset and whatever follows it
    // stay free to vary.
    EXPECT_EQ(r.error.rfind("broken JSON at byte", 0), 0u) << r.error;
  }
}

TEST(Json, AFailedMappingLeavesTheRecordUntouched) {
  Table t;
  t.version = 7;
  // One element here against an empty list in the text: a size still 1 afterwards shows that the
  // list was not replaced.
  t.LevelsDiff = {Diff{}};
  std::string error;
  // The first fields are fine, a later one is not: nothing of it may land in t.
  EXPECT_FALSE(FromJsonInto(R"({"version": 9, "LevelsDiff": [], "prices": {"a": 1}, "grid": "x"})", t, &error));
  EXPECT_EQ(error, "grid: expected array, got string");
  EXPECT_EQ(t.version, 7);
  EXPECT_EQ(t.LevelsDiff.size(), 1u);
  EXPECT_TRUE(t.prices.empty());
  // A good text over an existing record changes only what it names.
  EXPECT_TRUE(FromJsonInto(R"({"ratio": 0.5})", t));
  EXPECT_EQ(t.version, 7);
  EXPECT_EQ(t.ratio, 0.5);
}

TEST(Json, ToJsonRoundTripsAndNeverFailsOnOddValues) {
  Table t;
  t.version = -4;
  // The final 1 matters: doubles near this size are 128 apart, so a detour through floating point
  // would bring back 638000000000000000.
  t.stamp = 638000000000000001LL;
  t.ratio = 0.1;
  t.LevelsDiff = {Diff{"café", 30, 0.75f, true, Mode::silhouette}};
  t.prices = {{"gold", 3}};
  t.grid = {{1}, {2, 3}};
  auto back = FromJson<Table>(ToJson(t));
  ASSERT_TRUE(back.ok) << back.error;
  // Table has no equality operator, so the two records are compared through their text.
  EXPECT_EQ(ToJson(back.value), ToJson(t));
  EXPECT_EQ(back.value.LevelsDiff[0].scene, "café");
  EXPECT_EQ(back.value.LevelsDiff[0].mode, Mode::silhouette);
  EXPECT_EQ(back.value.stamp, t.stamp);
  EXPECT_FALSE(back.value.note.has_value());

  Diff odd;
  // The same stray byte makes parsing fail in the broken-text cases above, so the successful read
  // below shows that ToJson did not write it out raw.
  odd.scene = "bad\xff utf8";
  odd.koeff = std::numeric_limits<float>::quiet_NaN();
  const std::string text = ToJson(odd);
  // JSON has no way to write NaN, so null stands in for it.
  EXPECT_NE(text.find("\"koeff\":null"), std::string::npos) << text;
  auto r = FromJson<Diff>(text);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value.koeff, 1.5f);  // null read back keeps the default
}

TEST(Json, PrivateFieldsMapFromInsideTheClass) {
  auto r = FromJson<jsontest::Hidden>(R"({"secret": 42})");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.value.Secret(), 42);
  EXPECT_EQ(ToJson(r.value), R"({"secret":42})");
}

TEST(Json, DeeplyNestedTextIsHandledWithoutCrashing) {
  // The key is unknown, yet its value must still be parsed to find where it ends; one stack frame
  // per bracket could exhaust the stack at 100000 levels.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  auto r = FromJson<Table>(R"({"unknown": )" + deep + "}");
  EXPECT_TRUE(r.ok) << r.error;
}

TEST(Json, NewlineRunsAreRemoved) {
  EXPECT_EQ(platform::RemoveNewlineRuns("{\r\n\"a\":\n\n1}\n"), "{\"a\":1}");
  EXPECT_EQ(platform::RemoveNewlineRuns("no breaks"), "no breaks");
  EXPECT_EQ(platform::RemoveNewlineRuns("\n\r\n"), "");
}

}  // namespace
