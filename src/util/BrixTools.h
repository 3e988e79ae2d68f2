#pragma once
// Small device and formatting tools shared by the whole game: the aspect class of the screen,
// the split of a wide screen between the scene camera and the items panel, the count form of
// a number for texts with three plural forms, the fixed device language, and number, time,
// price and geometry formatters.
//
// The screen size is taken from the current App's renderer; tests (and tools without an App)
// can inject a size with SetScreenSizeForTests. Everything cached here is reset by
// ResetForTests().
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Clock.h"
#include "platform/Math.h"

namespace brixtools {

// A span of time in 100-nanosecond ticks, with the components a clock face shows. Components
// are truncated towards zero, so a negative span has negative components.
struct TimeSpan {
  int64_t ticks = 0;
  static TimeSpan FromSeconds(double s);
  int64_t Days() const;
  int Hours() const;    // 0..23 (days dropped)
  int Minutes() const;  // 0..59
  int Seconds() const;  // 0..59
  int64_t TotalHoursWhole() const;  // days * 24 + hours
};

// A moment as UTC ticks (see platform/Clock.h).
struct DateTime {
  platform::Ticks ticks = 0;
};

// An image as raw RGBA8 pixels, row 0 being the bottom row (texture coordinates).
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

// Fields of a web form, in the order they were added.
struct WWWForm {
  std::vector<std::pair<std::string, std::string>> fields;
  void AddField(const std::string& name, const std::string& value) { fields.emplace_back(name, value); }
  // application/x-www-form-urlencoded body.
  std::string Encode() const;
};

class BrixTools {
 public:
  enum class RatioTypes : int32_t {
    None = 0,
    RATIO_4_X_3 = 1,
    RATIO_3_X_2 = 2,
    RATIO_16_X_10 = 3,
    RATIO_5_X_3 = 4,
    RATIO_17_X_10 = 5,
    RATIO_16_X_9 = 6,
    RATIO_18_5_X_9 = 7,
    RATIO_19_5_X_10 = 8,
    RATIO_18_X_9 = 9,
    RATIO_18_7_X_9 = 10,
    RATIO_19_X_9 = 11,
    RATIO_19_3_X_9 = 12,
    RATIO_19_5_X_9 = 13,
  };

  struct GameSizeSettings {
    float CamOrthoSize = 0;      // half the visible height of the scene camera, scene units
    float CamRectWidth = 1;      // fraction of the screen width given to the scene camera
    int32_t GameScreenWidth = 0;        // pixels of the scene area
    int32_t ItemsPanelScreenWidth = 0;  // pixels left for the items panel
    bool IsCustomAspect = false;
  };

  struct DeviceLanguageData {
    std::optional<std::string> LangCode;
    std::optional<std::string> RegionCode;
    std::optional<std::string> ScriptCode;
  };

  // Aspect thresholds (screen width / height).
  static constexpr float a19_5__10 = 1.94f;
  static constexpr float a18__9 = 1.99f;
  static constexpr float a18_5__9 = 2.04f;
  static constexpr float a18_7__9 = 2.06f;
  static constexpr float a19__9 = 2.1f;
  static constexpr float a19_3__9 = 2.13f;
  static constexpr float a19_5__9 = 2.15f;
  static constexpr char baseDelim = ' ';
  static constexpr const char* formatTimerStr = "{0:D2}:{1:D2}:{2:D2}";
  static constexpr const char* formatTimerWithoutSecsStr = "{0:D2}:{1:D2}";
  static constexpr const char* formatTimerMaxRoundStr = "{0} {1}";
  static constexpr const char* day_loca_key = "key_day_";
  static constexpr const char* shortday_loca_key = "key_short_day";
  static constexpr const char* shorthour_loca_key = "key_short_hour";
  static constexpr const char* shortminute_loca_key = "key_short_minute";
  static constexpr const char* shortsecond_loca_key = "key_short_second";

  // --- Screen -------------------------------------------------------------------------------
  // Screen size in pixels: the injected one if set, else the App's renderer, else 0 x 0.
  static int ScreenWidth();
  static int ScreenHeight();
  static void SetScreenSizeForTests(int width, int height);
  // Forgets the cached aspect class and the injected screen size.
  static void ResetForTests();

  static RatioTypes GetCurRatio();
  static double GetCurRatioDouble();
  static float GetCurRatioFloat();
  static float GetCurAspectToStandardAspectKoeff();
  static bool IsUltraWideScreen();
  static GameSizeSettings GetGameSizeSettingsBySceneWidth(float sceneWidth);
  static GameSizeSettings GetGameSizeSettingsBySceneHeight(float sceneHeight);
  static void SpeedUpTimeScale();

  // --- Device -------------------------------------------------------------------------------
  static DeviceLanguageData GetAndroidDeviceLanguageData();
  static bool CheckIfAndroidPackageExists(const std::string& packageIDName);

  // --- Texts --------------------------------------------------------------------------------
  static int GetDeclensionForAllDigit(int64_t needVal);
  static std::string FormatIntWithDelimeter(int64_t num, char delimeter);
  static std::string FormatIntWithBaseDelimeter(int64_t num);
  static std::string GetCurrencySymbolFromPriceString(const std::string& priceString);
  static std::string FormatNumberWithCurrencyPrice(int64_t num, const std::string& localPriceStr);
  static std::string FormatTimeSpanToText(TimeSpan dt);
  static std::string FormatTimeSpan(TimeSpan dt, bool withoutDays);
  static std::string FormatSecsToTime(double secs, bool withoutDays);
  static std::string TimerFormat(TimeSpan ts);
  // A countdown as the game's labels show it: "m:ss" under an hour ("mm:ss" with
  // `twoDigitMinutes`), "h:mm:ss" from an hour on (3725 -> "1:02:05"), so a long time never
  // reads as a short one. Negative values and values that are not numbers show as zero.
  static std::string FormatClock(double secs, bool twoDigitMinutes);
  static std::string TimerFormat(DateTime date);
  // Roman numeral of 1..3999; 0 gives "". Out of range logs "insert value betwheen 1 and
  // 3999" and gives "" (a caller's bad number never stops the game).
  static std::string ToRoman(int number);
  // {"error":{"error_code":"..."}} with the code escaped as a JSON string.
  static std::string CreateErrorMsgForSMP(const std::string& errorCode);

  // --- Geometry -----------------------------------------------------------------------------
  // Angle at b between the rays to a and to c, in degrees; 0 when a ray has no length.
  static float GetAngleWith3Points(platform::Vec2 a, platform::Vec2 b, platform::Vec2 c);
  static bool CheckPointContainsInRect(platform::Vec2 point, platform::Vec2 rectDownLeftPoint,
                                       platform::Vec2 rectUpRightPoint);
  // The UI code turns a rectangle into its screen-space box (world position through the main
  // camera, offset by its pivot); these two work on such boxes.
  static bool CheckRectContainsPoint(platform::Vec2 screenPoint, const platform::Rect& checkedScreenBox);
  static bool RectTransformContainsRectTransform(const platform::Rect& box1, const platform::Rect& box2);

  // --- Query strings ------------------------------------------------------------------------
  // Name/value pairs after the first "?"; nullopt (logged) when a name repeats.
  static std::optional<std::map<std::string, std::string>> GenerateDictionaryFromString(const std::string& source);
  static std::optional<WWWForm> GenerateWWWFormFromString(const std::string& source);
  static WWWForm GenerateWWWFormFromDict(const std::map<std::string, std::string>& paramsDict);

  // --- Pixels -------------------------------------------------------------------------------
  // Largest column and largest row holding a pixel with non-zero alpha; (width, height)
  // without such pixels; (0, 0) for a missing image.
  static platform::Vec2 GetFirstTopPixelCoords(const PixelImage* txt);
  static PixelImage ReplaceNonAlphaPixelsByColor(const PixelImage& txt, platform::Color clr);
  static void ReplaceNonAlphaPixelsArrayByColor(std::vector<platform::Color>& pixels, platform::Color clr);

 private:
  static RatioTypes curRatio;
  static std::optional<std::pair<int, int>> sScreenOverride;
};

}  // namespace brixtools
