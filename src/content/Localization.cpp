/*
 * Turns keys into text from a JSON table loaded on first use, and picks the language entry that
 * fits the device's locale. LocalizationManager::init first makes the LocaleIDsManager load its
 * list, read the device's codes and choose an entry, then loads the table named by LOADED_TABLE,
 * whichever entry was chosen. Both tables go through ReadTableEntries, which skips bad entries and
 * collects problems for the callers to log. Everything loaded sits in one State, which Reset
 * replaces as a whole.
 */
#include "content/Localization.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"
#include "platform/Text.h"
#include "util/BrixTools.h"

namespace korvix::localization {

SEEKWELL_JSON_FIELDS(LocalizationManager::LocaValues, key, value)
SEEKWELL_JSON_FIELDS(LocaleIDsManager::LangData, language_code, region_code, script_code, localization_file, is_default,
                     tos)

using nlohmann::json;
using platform::Log;

namespace {

struct State {
  bool loaded = false;
  std::map<std::string, LocalizationManager::LocaValues> keys;
  // Keys already warned about, so that a text asked for again and again fills one log line, not
  // hundreds.
  std::set<std::string> reportedMissing;
  std::unique_ptr<LocaleIDsManager> localeIds = std::make_unique<LocaleIDsManager>();
  LocalizationManager::TextSource source;
};

State& S() {
  static State s;
  return s;
}

std::optional<std::string> LoadResource(const std::string& path) {
  // A source that is set is the only one asked: when it has no text, the shipped resources are not
  // tried instead.
  if (S().source) return S().source(path);
  if (auto* sv = platform::Services::Get()) return sv->resources().LoadText(path);
  return std::nullopt;
}

using platform::Lower;

// The entries of the array under `key` of a table, each mapped onto a T by the typed reader.
// An entry that does not map is left out with a problem naming it; the rest of the table
// stays. Null when the text is not a table with that array.
template <class T>
std::optional<std::vector<T>> ReadTableEntries(const std::string& text, const char* key,
                                               std::vector<std::string>* problems) {
  // The last argument turns exceptions off: bad syntax gives a discarded value, which the next
  // test catches. Taking newlines out also lets a string with a raw line break in it parse, since
  // JSON forbids one there; the break itself is lost.
  json root = json::parse(StripNewlines(text), nullptr, false);
  if (root.is_discarded()) {
    if (problems) problems->push_back("is not valid JSON");
    return std::nullopt;
  }
  if (!root.is_object()) {
    if (problems) problems->push_back("not a JSON object");
    return std::nullopt;
  }
  auto arr = root.find(key);
  if (arr == root.end() || !arr->is_array()) {
    if (problems) problems->push_back(std::string(key) + ": expected an array");
    return std::nullopt;
  }
  std::vector<T> out;
  for (size_t i = 0; i < arr->size(); ++i) {
    auto entry = platform::FromJsonValue<T>((*arr)[i]);
    if (entry.ok) {
      out.push_back(std::move(entry.value));
    } else if (problems) {
      const std::string at = std::string(key) + "[" + std::to_string(i) + "]";
      // An error that begins with "expected" is about the entry itself and reads "Keys[2]:
      // expected ..."; other errors are joined with a dot, as in "Keys[2].value...", so that the
      // field follows the index.
      problems->push_back(entry.error.rfind("expected", 0) == 0 ? at + ": " + entry.error : at + "." + entry.error);
    }
  }
  return out;
}

}  // namespace

// Only the newline character goes; a carriage return stays, and so does a backslash followed by
// 'n', which the JSON reader later turns into a line break.
std::string StripNewlines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\n') out.push_back(c);
  return out;
}

// Replaces "{n}" with args[n]: "{0} of {1}" with "3" and "5" gives "3 of 5". Braces that are
// empty, hold something other than digits or name an argument that is not there are copied as they
// stand. Inserted text is not searched for further placeholders.
std::string FormatLoca(const std::string& text, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      size_t close = text.find('}', i);
      // A distance of at most 4 allows one to three digits, so the number always fits when it is
      // converted.
      if (close != std::string::npos && close > i + 1 && close - i <= 4) {
        std::string digits = text.substr(i + 1, close - i - 1);
        if (std::all_of(digits.begin(), digits.end(), ::isdigit)) {
          size_t idx = std::stoul(digits);
          if (idx < args.size()) {
            out += args[idx];
            // The loop's own step then moves past the closing brace.
            i = close;
            continue;
          }
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// ---- LocaleIDsManager --------------------------------------------------------------------

const LocaleIDsManager::LangData* LocaleIDsManager::GetLangData(const LangIds& ids, const DeviceLocaleData& device) {
  // Codes are compared in lower case on both sides, from the closest fit to the loosest. For a
  // device with zh, TW and Hant, and entries zh+Hant and plain zh, the first step finds nothing
  // and the second takes zh+Hant, even if plain zh stands earlier in the list.
  const std::string lang = Lower(device.LangCode), region = Lower(device.RegionCode), script = Lower(device.ScriptCode);
  // Gives the earliest match in list order, as a pointer into `ids` that is good only while that
  // list stays unchanged.
  auto first = [&](auto pred) -> const LangData* {
    for (const auto& e : ids.IDS)
      if (pred(e)) return &e;
    return nullptr;
  };
  if (auto* e = first([&](const LangData& d) {
        return Lower(d.language_code) == lang && Lower(d.region_code) == region && Lower(d.script_code) == script;
      }))
    return e;
  // The entry must leave its region empty: one made for another region of the same language is not
  // taken as a near fit.
  if (auto* e = first([&](const LangData& d) {
        return Lower(d.language_code) == lang && d.region_code.empty() && Lower(d.script_code) == script;
      }))
    return e;
  if (auto* e = first([&](const LangData& d) {
        return Lower(d.language_code) == lang && d.region_code.empty() && d.script_code.empty();
      }))
    return e;
  // Null when no entry is marked as the default; Init handles that case.
  return first([](const LangData& d) { return d.is_default == 1; });
}

void LocaleIDsManager::LoadCfg() {
  // Emptied first, so a missing or unusable file leaves no entries from an earlier load.
  mLangIDs = {};
  auto text = LoadResource(LANG_IDS_PATH);
  if (!text) {
    Log::Error(std::string("[LocaleIDsManager] ") + LANG_IDS_PATH + " is missing; no language entry can be chosen");
    return;
  }
  std::string stripped = StripNewlines(*text);
  Log::Info("got json loca:" + stripped);
  std::vector<std::string> problems;
  auto ids = LocalizationManager::ParseLangIds(stripped, &problems);
  for (const auto& p : problems) Log::Warn(std::string("[LocaleIDsManager] ") + LANG_IDS_PATH + " " + p);
  if (ids) mLangIDs = std::move(*ids);
}

void LocaleIDsManager::GetDeviceLocaleData() {
  auto d = brixtools::BrixTools::GetAndroidDeviceLanguageData();
  // A code the device does not give becomes "", which matches entries that leave the same field
  // empty.
  mDeviceLocaleData.LangCode = d.LangCode.value_or("");
  mDeviceLocaleData.RegionCode = d.RegionCode.value_or("");
  mDeviceLocaleData.ScriptCode = d.ScriptCode.value_or("");
}

void LocaleIDsManager::Init() {
  LoadCfg();
  GetDeviceLocaleData();
  const LangData* chosen = GetLangData(mLangIDs, mDeviceLocaleData);
  if (chosen) {
    // A copy, so the choice does not depend on the list it was found in.
    mCurLangData = *chosen;
    mCurLocalizationFileName = chosen->localization_file;
  } else {
    mCurLangData.reset();
    mCurLocalizationFileName.clear();
    Log::Warn("[LocaleIDsManager] no language entry fits the device locale \"" + mDeviceLocaleData.LangCode +
              "\" and none is the default");
  }
  // Set even when no entry fits, so the file is not read again at each request for the name.
  mInited = true;
}

// The one getter here that runs Init by itself. The others log an error when called too early and
// answer from the fields as they are.
std::string LocaleIDsManager::GetLocalizationFileName() {
  if (!mInited) Init();
  return mCurLocalizationFileName;
}

bool LocaleIDsManager::TOSisActive() {
  if (!mInited) {
    Log::Error("[LocaleIDsManager] Not Initialized!!!");
    return true;
  }
  // With no entry chosen the answer is true, the same as before Init.
  return mCurLangData ? mCurLangData->tos == 1 : true;
}

std::string LocaleIDsManager::GetDeviceLanguageCode() {
  if (!mInited) Log::Error("[LocaleIDsManager] Not Initialized!!!");
  return mDeviceLocaleData.LangCode;
}

std::string LocaleIDsManager::GetDeviceRegionCode() {
  if (!mInited) Log::Error("[LocaleIDsManager] Not Initialized!!!");
  return mDeviceLocaleData.RegionCode;
}

std::string LocaleIDsManager::GetDeviceScriptCode() {
  if (!mInited) Log::Error("[LocaleIDsManager] Not Initialized!!!");
  return mDeviceLocaleData.ScriptCode;
}

// ---- LocalizationManager -----------------------------------------------------------------

std::optional<LocalizationManager::LocaKeys> LocalizationManager::ParseKeys(const std::string& text,
                                                                            std::vector<std::string>* problems) {
  auto keys = ReadTableEntries<LocaValues>(text, "Keys", problems);
  if (!keys) return std::nullopt;
  LocaKeys out;
  // Null is kept for a table that is unusable as a whole; if only some entries are bad, the good
  // ones are returned and the others are listed in `problems`.
  out.Keys = std::move(*keys);
  return out;
}

std::optional<LocaleIDsManager::LangIds> LocalizationManager::ParseLangIds(const std::string& text,
                                                                           std::vector<std::string>* problems) {
  auto ids = ReadTableEntries<LocaleIDsManager::LangData>(text, "IDS", problems);
  if (!ids) return std::nullopt;
  LocaleIDsManager::LangIds out;
  out.IDS = std::move(*ids);
  return out;
}

void LocalizationManager::init() {
  State& s = S();
  // More than a log line: GetLocalizationFileName() is what initialises the locale manager, and
  // the code getters at the end of this method rely on it.
  Log::Info("init:" + s.localeIds->GetLocalizationFileName());
  std::string path = FormatLoca(LOCA_PATH_PATTERN, {LOADED_TABLE});
  s.keys.clear();
  s.loaded = true;  // once per run, even when the table is unusable
  auto text = LoadResource(path);
  if (!text) {
    Log::Error("[LocalizationManager] " + path + " is missing; every text shows its key");
  } else {
    std::string stripped = StripNewlines(*text);
    Log::Info("got json loca:" + stripped);
    std::vector<std::string> problems;
    auto table = ParseKeys(stripped, &problems);
    for (const auto& p : problems) Log::Warn("[LocalizationManager] " + path + " " + p);
    if (table)
      for (auto& v : table->Keys) s.keys.emplace(v.key, v);  // the first of a duplicate key wins
  }
  Log::Info("[LocalizationManager inited] DeviceLangCode:" + s.localeIds->GetDeviceLanguageCode() +
            "; DeviceRegionCode:" + s.localeIds->GetDeviceRegionCode() + "; DeviceScriptCode:" +
            s.localeIds->GetDeviceScriptCode() + "; LoadedFile:" + s.localeIds->GetLocalizationFileName());
}

void LocalizationManager::Init() {
  if (!S().loaded) init();
}

bool LocalizationManager::IsLoaded() { return S().loaded; }

std::string LocalizationManager::GetLoca(const std::string& needKey) {
  State& s = S();
  // The first lookup of a run therefore reads and parses the files before it returns.
  if (!s.loaded) init();
  auto it = s.keys.find(needKey);
  if (it != s.keys.end()) return it->second.value;
  // insert() reports true only for a key not seen before, which limits the warning to one per key.
  if (s.reportedMissing.insert(needKey).second) Log::Warn("[LocalizationManager] no text for the key \"" + needKey + "\"");
  return FormatLoca(not_found_key_string, {needKey});
}

// Does not load anything: before the locale manager is initialised this logs an error and answers
// true.
bool LocalizationManager::TOSisActiveForCurLocale() { return S().localeIds->TOSisActive(); }
std::string LocalizationManager::DeviceLanguageCode() { return S().localeIds->GetDeviceLanguageCode(); }
std::string LocalizationManager::DeviceRegionCode() { return S().localeIds->GetDeviceRegionCode(); }
std::string LocalizationManager::DeviceScriptCode() { return S().localeIds->GetDeviceScriptCode(); }
std::string LocalizationManager::SelectedLanguageFileName() { return S().localeIds->GetLocalizationFileName(); }
LocaleIDsManager& LocalizationManager::LocaleIds() { return *S().localeIds; }

// Affects later loads only; tables already read stay. Since Reset() drops the source too, set it
// after a reset and before the first lookup.
void LocalizationManager::SetTextSource(TextSource source) { S().source = std::move(source); }

// The old locale manager is destroyed with the rest, so a reference obtained from LocaleIds() must
// not be kept across this call.
void LocalizationManager::Reset() { S() = State{}; }

}  // namespace korvix::localization

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"LocalizationManager", &korvix::localization::LocalizationManager::Reset};
}  // namespace
