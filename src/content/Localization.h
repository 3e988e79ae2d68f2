#pragma once
// Localisation: one key -> text table loaded from the shipped JSON resource "loca/zh_s", and
// the language-id table "loca/lang_ids" that picks the entry matching the device locale (its
// terms-of-service flag decides whether the consent screen is shown).
//
// The table is loaded once per run (Init at start-up, or the first lookup). A missing key
// answers "key_not_found: <key>" - never an empty text - and is logged once per key.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korvix::localization {

class LocaleIDsManager {
 public:
  static constexpr const char* SAVEDATA_LANGUAGE_CODE = "savedata_editor_lang_code";
  static constexpr const char* SAVEDATA_REGION_CODE = "savedata_editor_region_code";
  static constexpr const char* SAVEDATA_SCRIPT_CODE = "savedata_editor_script_code";
  static constexpr const char* LANG_IDS_PATH = "loca/lang_ids";

  struct DeviceLocaleData {
    std::string LangCode, ScriptCode, RegionCode;
  };
  struct LangData {
    std::string language_code, region_code, script_code, localization_file;
    int32_t is_default = 0;
    int32_t tos = 0;
  };
  struct LangIds {
    std::vector<LangData> IDS;
  };

  void Init();
  void LoadCfg();
  void GetDeviceLocaleData();
  // Initialises on first use.
  std::string GetLocalizationFileName();
  // Before initialisation these log "[LocaleIDsManager] Not Initialized!!!". The terms flag
  // then answers true, as it does when no entry matched: showing the consent screen once too
  // often is harmless, skipping it where it applies is not.
  bool TOSisActive();
  std::string GetDeviceLanguageCode();
  std::string GetDeviceRegionCode();
  std::string GetDeviceScriptCode();
  bool IsInited() const { return mInited; }

  // The entry for a device locale (texts compared in lower case): language, region and script
  // equal; else language equal with any region and the device's script; else language equal
  // with any region and script; else the first default entry. Null when none fits.
  static const LangData* GetLangData(const LangIds& ids, const DeviceLocaleData& device);

 private:
  bool mInited = false;
  std::string mCurLocalizationFileName;
  LangIds mLangIDs;
  std::optional<LangData> mCurLangData;
  DeviceLocaleData mDeviceLocaleData;
};

class LocalizationManager {
 public:
  static constexpr const char* not_found_key_string = "key_not_found: {0}";
  static constexpr const char* LOCA_PATH_PATTERN = "loca/{0}";
  static constexpr const char* LOADED_TABLE = "zh_s";

  struct LocaValues {
    std::string key, value;
  };
  struct LocaKeys {
    std::vector<LocaValues> Keys;
  };

  static void Init();
  static std::string GetLoca(const std::string& needKey);
  static bool IsLoaded();

  static bool TOSisActiveForCurLocale();
  static std::string DeviceLanguageCode();
  static std::string DeviceRegionCode();
  static std::string DeviceScriptCode();
  static std::string SelectedLanguageFileName();
  static LocaleIDsManager& LocaleIds();

  // Where text resources come from; by default the current platform::Services resources.
  using TextSource = std::function<std::optional<std::string>(const std::string& path)>;
  static void SetTextSource(TextSource source);
  // Back to the unloaded state with a fresh locale manager (and the default text source).
  static void Reset();

  // Reads a table text (newline runs removed first). Bad entries are skipped and reported in
  // *problems; a text that is not a table gives nullopt.
  static std::optional<LocaKeys> ParseKeys(const std::string& text, std::vector<std::string>* problems);
  static std::optional<LocaleIDsManager::LangIds> ParseLangIds(const std::string& text, std::vector<std::string>* problems);

 private:
  static void init();
};

// Fills "{0}", "{1}", ... with the given values; other braces stay as they are.
std::string FormatLoca(const std::string& text, const std::vector<std::string>& args);
// Removes every run of newline characters.
std::string StripNewlines(const std::string& text);

}  // namespace korvix::localization
