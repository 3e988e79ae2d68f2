#pragma once
// Mapping of the core's JSON texts (configuration, level tables, base table, scene contents)
// onto their records. A missing key keeps the record's default, unknown keys are ignored, and
// a value of the wrong type (or broken text) fails the whole mapping with a message naming
// the field, so a half-read record is never taken for a good one.
#include <string>

namespace korvix {

class GameConfig;
class LevelSettings;
class LevelSettingsBase;
struct SceneContents;

// Removes every run of newline characters (the tables are written with line breaks that the
// readers of the game never needed).
std::string StripNewlineRuns(const std::string& text);

bool MapConfigJson(const std::string& text, GameConfig& out, std::string* error = nullptr);
// The configuration as the game reads its file: `out` holds the built-in values, and each field
// the text gives in a usable form replaces its value. A field that is missing (variants `_B` and
// `_C` aside: absent means "as base") or unusable keeps the built-in value, with one log line
// naming `file` and the field. False only when the text is not a JSON object at all.
bool MapConfigJsonFieldwise(const std::string& text, const std::string& file, GameConfig& out);
bool MapLevelSettingsJson(const std::string& text, LevelSettings& out, std::string* error = nullptr);
bool MapLevelSettingsBaseJson(const std::string& text, LevelSettingsBase& out, std::string* error = nullptr);
bool MapSceneContentsJson(const std::string& text, SceneContents& out, std::string& error);

}  // namespace korvix
