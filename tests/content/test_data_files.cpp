// Checks the shipped data folder: the configuration, the purchase catalogue, the language
// tables, the notification plan and the sounds. Every file is read the way the game reads it
// (runs of newlines removed before the JSON is parsed), and every failure names its file and
// field so that a broken edit of the data is found here and not on a player's phone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string kDataDir = SEEKWELL_DATA_DIR;
// The key list lives in the source tree beside the data tools.
const std::string kKeyList = std::string(SEEKWELL_SOURCE_DIR) + "/tools/data/loca_keys.txt";

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Parses a data file as the game does: runs of '\n' are removed first, so a file that only
// parses with its line breaks (a raw line break inside a string, for example) fails here too.
json LoadGameJson(const std::string& relPath) {
  auto text = ReadFile(kDataDir + "/" + relPath);
  if (!text) {
    ADD_FAILURE() << relPath << ": missing";
    return json();
  }
  std::string flat = std::regex_replace(*text, std::regex("\n+"), "");
  json j = json::parse(flat, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) ADD_FAILURE() << relPath << ": not valid JSON once newlines are removed";
  return j;
}

struct LocaKey {
  std::string key;
  std::string args;  // "0", "1" or "level"
};

std::vector<LocaKey> ReadKeyList() {
  std::vector<LocaKey> keys;
  std::ifstream in(kKeyList);
  EXPECT_TRUE(in) << kKeyList << ": missing";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    LocaKey k;
    std::getline(fields, k.key, '\t');
    std::getline(fields, k.args, '\t');
    keys.push_back(k);
  }
  return keys;
}

std::map<std::string, std::string> LoadLocaTable() {
  std::map<std::string, std::string> table;
  json j = LoadGameJson("loca/zh_s.json");
  if (!j.contains("Keys") || !j["Keys"].is_array()) {
    ADD_FAILURE() << "loca/zh_s: no Keys array";
    return table;
  }
  for (const auto& e : j["Keys"]) {
    if (!e.is_object() || !e.contains("key") || !e["key"].is_string() || !e.contains("value") ||
        !e["value"].is_string()) {
      ADD_FAILURE() << "loca/zh_s: entry without text key/value: " << e.dump();
      continue;
    }
    std::string key = e["key"];
    // The game keeps the first of two equal keys and drops the second without a word, so a
    // duplicate is always an editing mistake.
    EXPECT_TRUE(table.emplace(key, e["value"].get<std::string>()).second)
        << "loca/zh_s: duplicate key " << key;
  }
  return table;
}

// ---------------------------------------------------------------------------------------------
// Configuration

struct ConfigField {
  const char* name;
  double min, max;
  bool variants;  // has _B and _C siblings
  bool fraction;  // a JSON number that may have a fraction (otherwise an integer)
};

// Every field of the configuration record with the range a sensible value lies in.
const ConfigField kTopFields[] = {
    {"RatePopupShowLevel", 1, 100, true, false},
    {"RatePopupShowInFirstSession", 0, 1, true, false},
    {"AdShowIntervalInterstitial", 0, 3600, true, false},
    {"AdShowIntervalInterstitialByRewarded", 0, 3600, true, false},
    {"BannerAdsShowAtLevel", 0, 1000, true, false},
    {"TutorEnabled", 0, 1, true, false},
    {"LevelsConfig", 0, 1, true, false},
    {"WinpopupCloseButtonDelay", 0, 1, true, false},
    {"ComboScale", 0, 1, true, false},
    {"AdGameNextLevelBeforeIsActive", 0, 1, false, false},
    {"CohortAllTypes_UsersPercentage", 0, 100, false, false},
    {"CohortMainParamsCount", 0, 2, false, false},  // only cohorts B (0) and C (1) exist
    {"StarsCoeff", 0.01, 100, false, true},
    {"TimeCoeff", 0.01, 100, false, true},
    {"CoinsForReward", 1, 100000, false, false},
    {"FinishRewardMultiplierKoeff", 1, 10, false, false},
    {"Amplitude_UsersPercentage", 0, 100, false, false},
    {"Amplitude_Clean", 0, 1, false, false},
    {"VibroMistakeMS", 0, 1000, false, false},
    {"VibroItemFoundMS", 0, 1000, false, false},
    {"VibroItemPreviewFinisAnimMS", 0, 1000, false, false},
    {"ConfigVersion", 0, 1e9, false, false},
};
const ConfigField kStartFields[] = {
    // 0 bomb seconds would blow the bomb up at once; 0 life seconds would refill instantly.
    {"bombSecs", 5, 600, true, false},
    {"tutorBombSecs", 5, 600, true, false},
    {"missClickPenalty", 0, 60, true, false},
    {"hintCount", 0, 100, true, false},
    {"rewardTime_standartMode", 5, 600, true, false},
    {"rewardHint_standartMode", 0, 20, true, false},
    {"rewardTime_bombMode", 5, 600, true, false},
    {"rewardHint_bombMode", 0, 20, true, false},
    {"LifeCount", 1, 100, true, false},
    {"NextLifeSecs", 30, 86400, true, false},
    {"MaxLifeCount", 1, 100, true, false},
    {"CoinsOnStart", 0, 1000000, true, false},
};
const ConfigField kInterstitialFields[] = {
    {"ADStartShowOnLevel_PauseResumeRestart", 0, 1000, true, false},
    {"ADStartShowOnLevel_GameNextLevel", 0, 1000, true, false},
    {"ADStartShowOnLevel_GameRestart", 0, 1000, true, false},
    {"ADStartShowOnLevel_StartLevelStart", 0, 1000, true, false},
};
// Fallback level seconds per mode; 0 would silently make those levels untimed.
const ConfigField kModeFields[] = {
    {"standart_time", 30, 1800, true, false},
    {"silhouette_time", 30, 1800, true, false},
    {"bomb_time", 30, 1800, true, false},
};

template <size_t N>
void CheckFields(const json& obj, const std::string& where, const ConfigField (&fields)[N]) {
  for (const auto& f : fields) {
    std::vector<std::string> names{f.name};
    if (f.variants) {
      names.push_back(std::string(f.name) + "_B");
      names.push_back(std::string(f.name) + "_C");
    }
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string field = where + names[i];
      if (!obj.contains(names[i])) {
        ADD_FAILURE() << "GameConfig.config: " << field << " missing";
        continue;
      }
      const json& v = obj[names[i]];
      if (f.fraction ? !v.is_number() : !v.is_number_integer()) {
        ADD_FAILURE() << "GameConfig.config: " << field << " has the wrong type: " << v.dump();
        continue;
      }
      double d = v.get<double>();
      if (i > 0 && d == -1) continue;  // a variant of -1 means "same as the base value"
      EXPECT_TRUE(d >= f.min && d <= f.max)
          << "GameConfig.config: " << field << " = " << d << " outside " << f.min << ".." << f.max;
    }
  }
}

int IntOr(const json& obj, const std::string& name, int def) {
  return obj.contains(name) && obj[name].is_number_integer() ? obj[name].get<int>() : def;
}

TEST(DataFiles, GameConfigHasEveryFieldWithSaneValues) {
  json cfg = LoadGameJson("GameConfig.config");
  ASSERT_TRUE(cfg.is_object());
  CheckFields(cfg, "", kTopFields);
  for (const char* nested : {"ParamsOnStart", "InterstitialsLevelStart", "ModesTime"})
    ASSERT_TRUE(cfg.contains(nested) && cfg[nested].is_object()) << "GameConfig.config: " << nested;
  CheckFields(cfg["ParamsOnStart"], "ParamsOnStart.", kStartFields);
  CheckFields(cfg["InterstitialsLevelStart"], "InterstitialsLevelStart.", kInterstitialFields);
  CheckFields(cfg["ModesTime"], "ModesTime.", kModeFields);

  // Every cohort variant must keep the start lives within the cap, and the tutorial bomb must
  // never be harder than an ordinary one.
  const json& p = cfg["ParamsOnStart"];
  for (const char* suffix : {"", "_B", "_C"}) {
    auto pick = [&](const char* name) {
      int v = IntOr(p, std::string(name) + suffix, -1);
      return v == -1 ? IntOr(p, name, -1) : v;
    };
    SCOPED_TRACE(std::string("cohort variant '") + suffix + "'");
    EXPECT_LE(pick("LifeCount"), pick("MaxLifeCount"));
    EXPECT_GE(pick("tutorBombSecs"), pick("bombSecs"));
  }
}

// A group takes part in the experiment only through its _B values. A _C value in a group
// without any _B value can never be seen by a player; a drawn percentage without any group
// would draw users into an experiment that changes nothing.
TEST(DataFiles, GameConfigCohortVariantsCanTakeEffect) {
  json cfg = LoadGameJson("GameConfig.config");
  ASSERT_TRUE(cfg.is_object());
  struct Group {
    const char* name;
    const json* obj;
    std::vector<std::string> fields;
  };
  const std::vector<Group> groups = {
      {"ParamsOnStart_group", &cfg["ParamsOnStart"],
       {"hintCount", "bombSecs", "missClickPenalty", "rewardHint_bombMode", "rewardHint_standartMode",
        "rewardTime_bombMode", "rewardTime_standartMode", "tutorBombSecs"}},
      {"ADStartShowOnLevelParams_group", &cfg["InterstitialsLevelStart"],
       {"ADStartShowOnLevel_PauseResumeRestart", "ADStartShowOnLevel_GameNextLevel",
        "ADStartShowOnLevel_GameRestart", "ADStartShowOnLevel_StartLevelStart"}},
      {"RatePopupShowLevel_group", &cfg, {"RatePopupShowLevel"}},
      {"RatePopupShowInFirstSession_group", &cfg, {"RatePopupShowInFirstSession"}},
      {"AdShowIntervalInterstitial_group", &cfg, {"AdShowIntervalInterstitial"}},
      {"AdShowIntervalInterstitialByRewarded_group", &cfg, {"AdShowIntervalInterstitialByRewarded"}},
      {"BannerAdsShowAtLevel_group", &cfg, {"BannerAdsShowAtLevel"}},
      {"ModesTime_group", &cfg["ModesTime"], {"bomb_time", "silhouette_time", "standart_time"}},
      {"WinpopupCloseButtonDelay_group", &cfg, {"WinpopupCloseButtonDelay"}},
      {"ComboScale_group", &cfg, {"ComboScale"}},
      {"TutorEnabled_group", &cfg, {"TutorEnabled"}},
      {"LevelsConfig_group", &cfg, {"LevelsConfig"}},
  };
  int available = 0;
  for (const auto& g : groups) {
    bool anyB = false, anyC = false;
    for (const auto& f : g.fields) {
      anyB |= IntOr(*g.obj, f + "_B", -1) >= 0;
      anyC |= IntOr(*g.obj, f + "_C", -1) >= 0;
    }
    available += anyB;
    EXPECT_TRUE(anyB || !anyC) << "GameConfig.config: " << g.name << " has _C values but no _B value";
  }
  // ParamsOnStart_group ignores these four _B values: a variant there would never apply alone.
  for (const char* f : {"LifeCount", "NextLifeSecs", "MaxLifeCount", "CoinsOnStart"})
    EXPECT_EQ(IntOr(cfg["ParamsOnStart"], std::string(f) + "_B", -1), -1)
        << "GameConfig.config: ParamsOnStart." << f << "_B is set but never makes a group available";
  if (IntOr(cfg, "CohortAllTypes_UsersPercentage", 0) > 0) {
    EXPECT_GT(available, 0) << "GameConfig.config: users are drawn but no group has variants";
    EXPECT_GT(IntOr(cfg, "CohortMainParamsCount", 0), 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Purchase catalogue

TEST(DataFiles, PurchaseCatalogueIsCompleteAndConsistent) {
  json cat = LoadGameJson("shop/purchase_items.json");
  auto loca = LoadLocaTable();
  ASSERT_TRUE(cat.is_object());
  ASSERT_TRUE(cat.contains("LocalItems") && cat["LocalItems"].is_array());
  ASSERT_TRUE(cat.contains("StoreItems") && cat["StoreItems"].is_array());

  std::set<int> ids;
  std::map<std::string, int> kinds;
  for (const auto& it : cat["LocalItems"]) {
    SCOPED_TRACE("shop/purchase_items LocalItems " + it.dump());
    for (const char* f : {"id", "amount", "price", "ad"}) ASSERT_TRUE(it.contains(f) && it[f].is_number_integer()) << f;
    ASSERT_TRUE(it.contains("product_type") && it["product_type"].is_string());
    int id = it["id"];
    std::string type = it["product_type"];
    EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
    EXPECT_TRUE(type == "hint" || type == "life") << "product_type " << type;
    EXPECT_GT(it["amount"].get<int>(), 0);
    EXPECT_GT(it["price"].get<int>(), 0);
    // The shop elements report ids 0..2 as life purchases and 3 and above as hint purchases.
    EXPECT_EQ(type, id < 3 ? "life" : "hint") << "id " << id;
    ++kinds[type];
    ASSERT_TRUE(it.contains("title_key") && it["title_key"].is_string());
    EXPECT_TRUE(loca.count(it["title_key"].get<std::string>())) << "title_key not in loca/zh_s";
  }
  EXPECT_GE(kinds["life"], 1);
  EXPECT_GE(kinds["hint"], 1);

  std::set<std::string> storeIds;
  int offers = 0;
  for (const auto& it : cat["StoreItems"]) {
    SCOPED_TRACE("shop/purchase_items StoreItems " + it.dump());
    for (const char* f : {"id", "length_hours", "reward_coins"}) ASSERT_TRUE(it.contains(f) && it[f].is_number_integer()) << f;
    for (const char* f : {"android_store_id", "ios_store_id", "type", "title_key"})
      ASSERT_TRUE(it.contains(f) && it[f].is_string()) << f;
    std::string type = it["type"];
    EXPECT_TRUE(type == "standard" || type == "offer" || type == "ad") << "type " << type;
    EXPECT_TRUE(ids.insert(it["id"].get<int>()).second) << "id shared with another item";
    EXPECT_GT(it["reward_coins"].get<int>(), 0);
    if (type != "ad") {
      std::string sid = it["android_store_id"];
      EXPECT_FALSE(sid.empty()) << "a store pack needs its product id";
      EXPECT_TRUE(storeIds.insert(sid).second) << "duplicate android_store_id " << sid;
    }
    if (type == "offer") {
      ++offers;
      EXPECT_GT(it["length_hours"].get<int>(), 0) << "an offer with no duration ends at once";
    }
    EXPECT_TRUE(loca.count(it["title_key"].get<std::string>())) << "title_key not in loca/zh_s";
  }
  EXPECT_EQ(offers, 1) << "all offers share one stored end date; ship exactly one";
}

// ---------------------------------------------------------------------------------------------
// Language tables

TEST(DataFiles, LanguageIdsSelectTheShippedTable) {
  json ids = LoadGameJson("loca/lang_ids.json");
  ASSERT_TRUE(ids.is_object() && ids.contains("IDS") && ids["IDS"].is_array());
  int defaults = 0;
  std::optional<std::string> chosenForDevice;  // language "ru", no region, no script
  std::optional<std::string> firstDefault;
  for (const auto& e : ids["IDS"]) {
    SCOPED_TRACE("loca/lang_ids " + e.dump());
    for (const char* f : {"language_code", "region_code", "script_code", "localization_file"})
      ASSERT_TRUE(e.contains(f) && e[f].is_string()) << f;
    for (const char* f : {"is_default", "tos"}) ASSERT_TRUE(e.contains(f) && e[f].is_number_integer()) << f;
    std::string file = e["localization_file"];
    EXPECT_TRUE(ReadFile(kDataDir + "/loca/" + file + ".json").has_value()) << "no loca/" << file;
    if (e["is_default"] == 1) {
      ++defaults;
      if (!firstDefault) firstDefault = file;
    }
    if (!chosenForDevice && e["language_code"] == "ru" && e["region_code"] == "" && e["script_code"] == "")
      chosenForDevice = file;
  }
  EXPECT_EQ(defaults, 1) << "loca/lang_ids needs exactly one default entry";
  std::string selected = chosenForDevice ? *chosenForDevice : firstDefault.value_or("");
  EXPECT_EQ(selected, "zh_s");
}

TEST(DataFiles, EveryKeyTheGameAsksForHasAChineseText) {
  auto table = LoadLocaTable();
  auto keys = ReadKeyList();
  ASSERT_GT(keys.size(), 20u);
  const std::regex brace(R"(\{[^}]*\})");
  for (const auto& k : keys) {
    SCOPED_TRACE("loca/zh_s key " + k.key);
    auto it = table.find(k.key);
    if (it == table.end()) {
      ADD_FAILURE() << "missing";
      continue;
    }
    const std::string& text = it->second;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\t"), std::string::npos) << "control character in the text";
    // Placeholders: a format key needs {0} and nothing else in braces (a {1} would make the
    // formatting fail at run time); a plain key must have no braces at all.
    std::set<std::string> found;
    for (auto m = std::sregex_iterator(text.begin(), text.end(), brace); m != std::sregex_iterator(); ++m)
      found.insert(m->str());
    if (k.args == "1")
      EXPECT_EQ(found, std::set<std::string>{"{0}"}) << text;
    else
      EXPECT_TRUE(found.empty()) << text;
    if (k.args != "level") {
      EXPECT_EQ(text.find("%level%"), std::string::npos) << text;
    }
  }
  // The start and pause screens compare the main button caption with this exact text.
  EXPECT_EQ(table["key_continue_btn"], "继续");
}

// ---------------------------------------------------------------------------------------------
// Notification plan

TEST(DataFiles, NotificationPlanIsAWeekOfValidEntries) {
  json plan = LoadGameJson("pushNotifiesSets.json");
  auto loca = LoadLocaTable();
  ASSERT_TRUE(plan.is_object());
  ASSERT_TRUE(plan.contains("MinMinutesToPushNotify") && plan["MinMinutesToPushNotify"].is_number_integer());
  EXPECT_GE(plan["MinMinutesToPushNotify"].get<int>(), 0);
  std::set<std::string> ids;
  int total = 0;
  for (int d = 1; d <= 7; ++d) {
    std::string list = "DayList" + std::to_string(d);
    ASSERT_TRUE(plan.contains(list) && plan[list].is_array()) << "pushNotifiesSets: " << list;
    for (const auto& e : plan[list]) {
      SCOPED_TRACE("pushNotifiesSets " + list + " " + e.dump());
      for (const char* f : {"ID", "TitleText", "DescriptionText"}) ASSERT_TRUE(e.contains(f) && e[f].is_string()) << f;
      for (const char* f : {"StartTimeHour", "StartTimeMinutes"}) ASSERT_TRUE(e.contains(f) && e[f].is_number_integer()) << f;
      int h = e["StartTimeHour"], m = e["StartTimeMinutes"];
      EXPECT_TRUE(h >= 0 && h <= 23 && m >= 0 && m <= 59) << "time of day " << h << ":" << m;
      // Reminders at night wake people up; keep them in waking hours.
      EXPECT_TRUE(h >= 9 && h <= 21) << "hour " << h;
      std::string id = e["ID"];
      EXPECT_FALSE(id.empty());
      EXPECT_TRUE(ids.insert(id).second) << "duplicate ID " << id;
      EXPECT_TRUE(loca.count(e["TitleText"].get<std::string>())) << "title key not in loca/zh_s";
      EXPECT_TRUE(loca.count(e["DescriptionText"].get<std::string>())) << "text key not in loca/zh_s";
      ++total;
    }
  }
  EXPECT_GE(total, 7);
}

// ---------------------------------------------------------------------------------------------
// Sounds

// What an Ogg Vorbis file says about itself: its sample rate (identification header of the first
// page) and its length (granule position of the last page). Read from the bytes, independent of
// the manifest that the sound tool writes.
struct OggInfo {
  bool ok = false;
  std::string error;
  uint32_t rate = 0;
  int channels = 0;
  double seconds = 0;
};

OggInfo ReadOggInfo(const std::string& bytes) {
  OggInfo info;
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  if (bytes.size() < 58 || bytes.compare(0, 4, "OggS") != 0) {
    info.error = "not an Ogg stream";
    return info;
  }
  size_t segments = static_cast<uint8_t>(bytes[26]);
  size_t packet = 27 + segments;
  if (packet + 16 > bytes.size() || bytes[packet] != 1 || bytes.compare(packet + 1, 6, "vorbis") != 0) {
    info.error = "first packet is not a Vorbis identification header";
    return info;
  }
  info.channels = static_cast<uint8_t>(bytes[packet + 11]);
  info.rate = u32(packet + 12);
  size_t last = bytes.rfind("OggS");
  if (last == std::string::npos || last + 14 > bytes.size() || info.rate == 0) {
    info.error = "no final page";
    return info;
  }
  uint64_t granule = u32(last + 6) | (static_cast<uint64_t>(u32(last + 10)) << 32);
  info.seconds = static_cast<double>(granule) / info.rate;
  info.ok = true;
  return info;
}

// WAV fallback (when the build machine had no Ogg encoder): the length from the data chunk.
OggInfo ReadWavInfo(const std::string& bytes) {
  OggInfo info;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    info.error = "not a WAV file";
    return info;
  }
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  info.channels = static_cast<uint8_t>(bytes[22]);
  info.rate = u32(24);
  uint32_t bytesPerFrame = static_cast<uint8_t>(bytes[32]);
  if (info.rate == 0 || bytesPerFrame == 0) {
    info.error = "bad WAV header";
    return info;
  }
  info.seconds = static_cast<double>(u32(40)) / bytesPerFrame / info.rate;
  info.ok = true;
  return info;
}

// Every sound id of the game, in the order of its numbers.
const char* const kAudioTypes[] = {"BGM",        "BUY_BTN",    "CLICK_BTN", "EXTRA_TIME",
                                   "GAME_BOOM",  "GAME_RIGHT", "GAME_TIPS", "GAME_WRONG",
                                   "GET_COIN",   "LEVEL_FAIL", "LEVEL_WIN"};

TEST(DataFiles, EveryAudioTypeHasAPlayableSound) {
  json manifest = LoadGameJson("sounds/manifest.json");
  ASSERT_TRUE(manifest.is_object() && manifest.contains("sounds") && manifest["sounds"].is_array());
  std::map<std::string, json> byType;
  for (const auto& e : manifest["sounds"]) {
    ASSERT_TRUE(e.contains("type") && e["type"].is_string()) << "sounds/manifest: " << e.dump();
    byType[e["type"].get<std::string>()] = e;
  }
  for (int id = 0; id < static_cast<int>(std::size(kAudioTypes)); ++id) {
    const std::string type = kAudioTypes[id];
    SCOPED_TRACE("sounds/manifest " + type);
    auto it = byType.find(type);
    if (it == byType.end()) {
      ADD_FAILURE() << "no sound";
      continue;
    }
    const json& e = it->second;
    ASSERT_TRUE(e.contains("id") && e["id"].is_number_integer() && e.contains("file") && e["file"].is_string());
    EXPECT_EQ(e["id"].get<int>(), id);
    const std::string file = e["file"];
    // The sound code opens "sounds/<file>": a path that climbs out of the folder is refused.
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_EQ(file.find(".."), std::string::npos);
    auto bytes = ReadFile(kDataDir + "/sounds/" + file);
    if (!bytes) {
      ADD_FAILURE() << "sounds/" << file << " missing";
      continue;
    }
    bool ogg = file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
    OggInfo info = ogg ? ReadOggInfo(*bytes) : ReadWavInfo(*bytes);
    ASSERT_TRUE(info.ok) << "sounds/" << file << ": " << info.error;
    EXPECT_EQ(info.rate, 44100u);
    EXPECT_GE(info.channels, 1);
    // The music loops for minutes and must not repeat too soon; an effect answers a tap and
    // must be over before the next one.
    if (type == "BGM") {
      EXPECT_TRUE(e.value("loop", false));
      EXPECT_TRUE(info.seconds >= 30.0 && info.seconds <= 60.0) << info.seconds << " s";
    } else {
      EXPECT_FALSE(e.value("loop", true));
      EXPECT_TRUE(info.seconds >= 0.04 && info.seconds <= 3.0) << info.seconds << " s";
    }
    ASSERT_TRUE(e.contains("peak_dbfs") && e["peak_dbfs"].is_number());
    EXPECT_LT(e["peak_dbfs"].get<double>(), -0.3) << "measured after decoding: the sound clips";
    EXPECT_NEAR(e["duration"].get<double>(), info.seconds, 0.05) << "manifest disagrees with the file";
  }
}

}  // namespace
