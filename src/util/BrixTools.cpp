/*
 * Turns screen sizes, numbers, times, prices, points, query text and pixels into values the game
 * can show or compare. Screen measurements go through ScreenWidth and ScreenHeight, which prefer
 * an injected size over the App's renderer, and every calculation built on them has its own answer
 * for a missing screen. The only mutable state is that injected size and the cached aspect class;
 * they must be dropped together, and the reset registered at the end of the code does so. Time
 * texts pass through TimeSpan and the two-digit helper, while query text becomes a sorted map
 * first and a web form after that.
 */
#include "util/BrixTools.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <regex>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/StaticState.h"

namespace brixtools {

namespace {

// Ticks are 100 ns long, and each larger unit is built from the one below, so the TimeSpan
// components can divide by one constant and take a remainder.
constexpr int64_t kTicksPerSecond = platform::kTicksPerSecond;
constexpr int64_t kTicksPerMinute = kTicksPerSecond * 60;
constexpr int64_t kTicksPerHour = kTicksPerMinute * 60;
constexpr int64_t kTicksPerDay = kTicksPerHour * 24;

// Nearest integer, halves to the even neighbour (7.5 -> 8, 4.5 -> 4, 11.25 -> 11).
double RoundHalfEven(double v) {
  // std::round sends halves away from zero, so exact halves are redone: v / 2 then ends in .25 or
  // .75, which has one nearest integer, and doubling it gives an even result. For 4.5 that is 2.25
  // -> 2 -> 4, for 7.5 it is 3.75 -> 4 -> 8.
  double r = std::round(v);
  if (std::fabs(v - std::trunc(v)) == 0.5) r = 2.0 * std::round(v / 2.0);
  return r;
}

// Two digits at least, a minus sign in front of negative values ("-05").
std::string D2(int64_t v) {
  // The sign is set aside before padding, so it does not count as one of the two digits.
  std::string digits = std::to_string(v < 0 ? -v : v);
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

// The casts to unsigned char matter: std::isspace is undefined for negative char values, which
// UTF-8 bytes can be. Text of nothing but whitespace gives an empty string, as the second loop
// stops at b.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Works byte by byte, so a multi-byte UTF-8 character becomes one %XX group per byte. A space
// becomes '+', as form bodies require: "a b&c" gives "a+b%26c".
std::string UrlEncode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

// None means "not measured yet" and makes GetCurRatio measure on its next call.
BrixTools::RatioTypes BrixTools::curRatio = BrixTools::RatioTypes::None;
std::optional<std::pair<int, int>> BrixTools::sScreenOverride;

// --- TimeSpan / WWWForm ---------------------------------------------------------------------

TimeSpan TimeSpan::FromSeconds(double s) {
  // Whole milliseconds, as a clock of timers needs no finer.
  return TimeSpan{static_cast<int64_t>(std::llround(s * 1000.0)) * (kTicksPerSecond / 1000)};
}
// Days and TotalHoursWhole are totals, the other three are remainders within the next larger unit.
// 90061 seconds give 1 day, 1 hour, 1 minute and 1 second, but 25 whole hours.
int64_t TimeSpan::Days() const { return ticks / kTicksPerDay; }
int TimeSpan::Hours() const { return static_cast<int>((ticks / kTicksPerHour) % 24); }
int TimeSpan::Minutes() const { return static_cast<int>((ticks / kTicksPerMinute) % 60); }
int TimeSpan::Seconds() const { return static_cast<int>((ticks / kTicksPerSecond) % 60); }
int64_t TimeSpan::TotalHoursWhole() const { return ticks / kTicksPerHour; }

// Fields keep their order and repeated names are all written. Each field adds at least "=", so a
// non-empty `out` reliably means that a separator is due; a form without fields gives "".
std::string WWWForm::Encode() const {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    out += UrlEncode(name) + "=" + UrlEncode(value);
  }
  return out;
}

// --- Screen ---------------------------------------------------------------------------------

int BrixTools::ScreenWidth() {
  // The injected size wins even while an App is running, and the renderer is then not asked.
  if (sScreenOverride) return sScreenOverride->first;
  if (auto* app = platform::App::Get()) return app->renderer().Width();
  return 0;
}

int BrixTools::ScreenHeight() {
  if (sScreenOverride) return sScreenOverride->second;
  if (auto* app = platform::App::Get()) return app->renderer().Height();
  return 0;
}

// The cached class belongs to the previous size, so it is dropped here; otherwise GetCurRatio
// would go on answering for the old screen.
void BrixTools::SetScreenSizeForTests(int width, int height) {
  sScreenOverride = std::make_pair(width, height);
  curRatio = RatioTypes::None;
}

void BrixTools::ResetForTests() {
  sScreenOverride.reset();
  curRatio = RatioTypes::None;
}

// Picks the table entry nearest to height / width, the inverse of the quotient used by
// IsUltraWideScreen and the size settings. A 1080 x 2340 screen has 2.1667, closest to 2.166,
// hence RATIO_19_5_X_9. The answer is cached, so a later change of the renderer's size is not
// noticed until a reset.
BrixTools::RatioTypes BrixTools::GetCurRatio() {
  if (curRatio != RatioTypes::None) return curRatio;
  const int w = ScreenWidth(), h = ScreenHeight();
  // Without a screen there is nothing to classify; answer the most common class and do not
  // cache it, so the real screen is measured once there is one.
  if (w <= 0 || h <= 0) return RatioTypes::RATIO_16_X_9;
  const float ratio = static_cast<float>(h) / static_cast<float>(w);
  static const std::pair<float, RatioTypes> table[] = {
      {1.333f, RatioTypes::RATIO_4_X_3},     {1.5f, RatioTypes::RATIO_3_X_2},
      {1.6f, RatioTypes::RATIO_16_X_10},     {1.666f, RatioTypes::RATIO_5_X_3},
      {1.706f, RatioTypes::RATIO_17_X_10},   {1.777f, RatioTypes::RATIO_16_X_9},
      {1.95f, RatioTypes::RATIO_19_5_X_10},  {2.0f, RatioTypes::RATIO_18_X_9},
      {2.055f, RatioTypes::RATIO_18_5_X_9},  {2.077f, RatioTypes::RATIO_18_7_X_9},
      {2.111f, RatioTypes::RATIO_19_X_9},    {2.144f, RatioTypes::RATIO_19_3_X_9},
      {2.166f, RatioTypes::RATIO_19_5_X_9},
  };
  float best = 1000.f;
  RatioTypes result = RatioTypes::None;
  for (const auto& [key, type] : table) {
    const float d = std::fabs(key - ratio);
    // The strict comparison keeps the earlier entry when two are equally far away.
    if (d < best) {
      best = d;
      result = type;
    }
  }
  curRatio = result;
  return curRatio;
}

// Height / width rounded to two decimals: 1080 x 1920 gives 177.78 -> 178 -> 1.78. Without a width
// it returns 0, so a caller must not divide by the result unchecked.
double BrixTools::GetCurRatioDouble() {
  const int w = ScreenWidth(), h = ScreenHeight();
  if (w <= 0) return 0;
  return RoundHalfEven(static_cast<double>(h) / w * 100.0) / 100.0;
}

float BrixTools::GetCurRatioFloat() { return static_cast<float>(GetCurRatioDouble()); }

// Compares height / width with 16:9, so a 1080 x 1920 screen gives about 1 and 1080 x 2340 about
// 1.219. Without a width the neutral factor 1 is returned.
float BrixTools::GetCurAspectToStandardAspectKoeff() {
  const int w = ScreenWidth(), h = ScreenHeight();
  if (w <= 0) return 1.f;
  return (static_cast<float>(h) / static_cast<float>(w)) / 1.7777778f;
}

// Uses width / height, so a portrait screen is never ultra-wide. The threshold is the one at which
// SizeSettings starts to split the screen.
bool BrixTools::IsUltraWideScreen() {
  const int w = ScreenWidth(), h = ScreenHeight();
  if (h <= 0) return false;
  return static_cast<float>(w) / static_cast<float>(h) >= a19_5__10;
}

namespace {

// Shared by both public size functions. `byHeight` matters only on screens below the split
// threshold; above it, both compute the camera in the same way.
BrixTools::GameSizeSettings SizeSettings(float sceneSize, bool byHeight) {
  BrixTools::GameSizeSettings s;
  const int w = BrixTools::ScreenWidth(), h = BrixTools::ScreenHeight();
  if (w <= 0 || h <= 0) {
    // No screen yet: a neutral full-width camera rather than a division by zero.
    s.CamOrthoSize = sceneSize * 0.5f;
    // The other fields keep their defaults: full camera width, both pixel widths 0 and no custom
    // aspect.
    return s;
  }
  // `a` is the real aspect and `b` the aspect the scene area will get. The thresholds are tested
  // from widest to narrowest, because a wide screen passes the lower ones too and would otherwise
  // take the wrong `b`.
  const float a = static_cast<float>(w) / static_cast<float>(h);
  float b = 1.7777778f;
  if (a >= BrixTools::a19_5__9) b = 1.7777778f;
  else if (a >= BrixTools::a19_3__9) b = 1.8f;
  else if (a >= BrixTools::a18_5__9) b = 1.7f;
  else if (a >= BrixTools::a18__9) b = 1.65f;
  else if (a >= BrixTools::a19_5__10) b = 1.6f;
  // The scene gets b / a of the width and the panel the exact remainder, so the two always add up
  // to w. For 2340 x 1080, a is 2.1667 and b 1.7778: the fraction is about 0.8205, the scene 1920
  // pixels and the panel 420.
  if (a >= BrixTools::a19_5__10) {
    s.CamRectWidth = b / a;
    s.GameScreenWidth = static_cast<int32_t>(RoundHalfEven(s.CamRectWidth * static_cast<float>(w)));
    s.ItemsPanelScreenWidth = w - s.GameScreenWidth;
    s.IsCustomAspect = true;
    // `a` cancels out, leaving sceneSize / b / 2: the height follows the scene area's aspect, not
    // the screen's. A size of 10 with b = 1.7778 gives about 2.8125, unrounded.
    s.CamOrthoSize = sceneSize / a * 0.5f * (a / b);
  } else {
    // Here the size is rounded to a whole unit, halves to even. A scene width of 20 on 1920 x 1080
    // gives 5.625, hence 6.
    s.CamOrthoSize = static_cast<float>(byHeight ? RoundHalfEven(a * sceneSize) : RoundHalfEven(sceneSize / a * 0.5f));
    s.CamRectWidth = 1;
    s.GameScreenWidth = w;
    s.ItemsPanelScreenWidth = 0;
    s.IsCustomAspect = false;
  }
  return s;
}

}  // namespace

BrixTools::GameSizeSettings BrixTools::GetGameSizeSettingsBySceneWidth(float sceneWidth) {
  return SizeSettings(sceneWidth, false);
}

BrixTools::GameSizeSettings BrixTools::GetGameSizeSettingsBySceneHeight(float sceneHeight) {
  return SizeSettings(sceneHeight, true);
}

// Does nothing without an App, and skips the call when the scale is already 3. Going back to
// normal speed is left to the caller.
void BrixTools::SpeedUpTimeScale() {
  auto* app = platform::App::Get();
  if (app && app->TimeScale() != 3.0) app->SetTimeScale(3.0);
}

// --- Device ---------------------------------------------------------------------------------

BrixTools::DeviceLanguageData BrixTools::GetAndroidDeviceLanguageData() {
  // Region and script stay nullopt, so callers have to check them before use.
  DeviceLanguageData d;
  d.LangCode = "ru";
  return d;
}

bool BrixTools::CheckIfAndroidPackageExists(const std::string&) { return true; }

// --- Texts ----------------------------------------------------------------------------------

int BrixTools::GetDeclensionForAllDigit(int64_t needVal) {
  // 11 to 19 are handled first, since their last digit would otherwise choose the form: 11 gives 3
  // while 21 gives 1. Likewise 24 gives 2 and 15 gives 3.
  if (needVal >= 11 && needVal <= 19) return 3;
  const char last = std::to_string(needVal).back();
  if (last == '1') return 1;
  if (last == '2' || last == '3' || last == '4') return 2;
  return 3;
}

std::string BrixTools::FormatIntWithDelimeter(int64_t num, char delimeter) {
  // Digits grouped by three with a separator, then every non-digit (the separators and the
  // minus sign alike) becomes the delimiter.
  const bool negative = num < 0;
  // Negating in unsigned arithmetic keeps the smallest int64 value valid, as its magnitude does
  // not fit a signed one.
  const uint64_t mag = negative ? 0 - static_cast<uint64_t>(num) : static_cast<uint64_t>(num);
  const std::string digits = std::to_string(mag);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in wherever the number of digits still to come is a multiple of three; for
    // 1234567 that is before the 2 and before the 5. The test on i prevents a leading one.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  if (negative) grouped.insert(grouped.begin(), '-');
  for (char& c : grouped)
    if (!std::isdigit(static_cast<unsigned char>(c))) c = delimeter;
  return grouped;
}

std::string BrixTools::FormatIntWithBaseDelimeter(int64_t num) { return FormatIntWithDelimeter(num, baseDelim); }

std::string BrixTools::GetCurrencySymbolFromPriceString(const std::string& priceString) {
  if (priceString == "[error]") return priceString;
  // Removes each run of digits with a point or comma directly after it, so "$1,299.99" leaves "$".
  // A point that follows letters stays, as part of an abbreviated currency name. Being static, the
  // pattern is compiled only once.
  static const std::regex number(R"(\d+\.?\,?)");
  const std::string rest = Trim(std::regex_replace(priceString, number, ""));
  // A price without any symbol, or an empty text, gives "#", so the result is never empty.
  return rest.empty() ? "#" : rest;
}

std::string BrixTools::FormatNumberWithCurrencyPrice(int64_t num, const std::string& localPriceStr) {
  platform::Log::Info("FormatNumberWithCurrencyPrice: in:" + localPriceStr);
  const std::string symbol = GetCurrencySymbolFromPriceString(localPriceStr);
  std::string result;
  if (num == 0) {
    result = symbol;
  } else {
    // The symbol goes on the side where the local price has it: 10 with "$4.99" gives "$10", with
    // "99 €" it gives "10 €". A symbol not found in the text, such as the "#" fallback, goes in
    // front.
    const auto pos = localPriceStr.find(symbol);
    const bool symbolFirst = pos == std::string::npos || pos == 0;
    result = symbolFirst ? symbol + std::to_string(num) : std::to_string(num) + " " + symbol;
  }
  platform::Log::Info("FormatNumberWithCurrencyPrice: out:" + result);
  return result;
}

std::string BrixTools::FormatTimeSpanToText(TimeSpan dt) {
  std::string out;
  if (dt.Days() > 0) out += "Days: " + std::to_string(dt.Days());
  if (dt.Hours() > 0) out += "\nHours: " + std::to_string(dt.Hours());
  int minutes = dt.Minutes();
  // Leftover seconds count as one more minute, so 90 seconds show 2 minutes and a running timer
  // does not show 0 before it ends.
  if (dt.Seconds() > 0) ++minutes;
  out += "\nMinutes: " + std::to_string(minutes);
  return out;
}

std::string BrixTools::FormatTimeSpan(TimeSpan dt, bool withoutDays) {
  // Without a days field the hours are the total, so no time is lost: 90061 seconds read
  // "25:01:01" here and "01:01:01:01" with days.
  if (withoutDays) return D2(dt.TotalHoursWhole()) + ":" + D2(dt.Minutes()) + ":" + D2(dt.Seconds());
  return D2(dt.Days()) + ":" + D2(dt.Hours()) + ":" + D2(dt.Minutes()) + ":" + D2(dt.Seconds());
}

std::string BrixTools::FormatSecsToTime(double secs, bool withoutDays) {
  return FormatTimeSpan(TimeSpan::FromSeconds(secs), withoutDays);
}

std::string BrixTools::FormatClock(double secs, bool twoDigitMinutes) {
  // Also catches NaN and both infinities, whose conversion to an integer below would be undefined.
  if (!std::isfinite(secs) || secs < 0) secs = 0;
  if (secs > 1e12) secs = 1e12;  // keeps the hours inside int64 whatever a caller passes
  // Fractions are cut, not rounded, so 59.9 shows as "0:59".
  const auto whole = static_cast<int64_t>(secs);
  const int64_t hours = whole / 3600;
  const int64_t minutes = (whole / 60) % 60;
  const int64_t seconds = whole % 60;
  if (hours > 0) return std::to_string(hours) + ":" + D2(minutes) + ":" + D2(seconds);
  return (twoDigitMinutes ? D2(minutes) : std::to_string(minutes)) + ":" + D2(seconds);
}

// Days are dropped: a span of 25 hours reads "01:00:00". Use FormatTimeSpan where they have to
// count.
std::string BrixTools::TimerFormat(TimeSpan ts) { return D2(ts.Hours()) + ":" + D2(ts.Minutes()) + ":" + D2(ts.Seconds()); }

std::string BrixTools::TimerFormat(DateTime date) {
  int64_t ofDay = date.ticks % kTicksPerDay;
  // The remainder of a negative moment is negative; adding a day turns it into the time of day, so
  // one second before tick zero reads "23:59:59".
  if (ofDay < 0) ofDay += kTicksPerDay;
  return TimerFormat(TimeSpan{ofDay});
}

std::string BrixTools::ToRoman(int number) {
  if (number < 0 || number > 3999) {
    platform::Log::Error("insert value betwheen 1 and 3999");
    return "";
  }
  // The order from large to small is essential, because the loop takes the largest value that
  // still fits. The pairs such as CM and IV are entries of their own, so no glyph repeats four
  // times: 1994 becomes M, CM, XC, IV.
  static const std::pair<int, const char*> table[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"},
  };
  std::string out;
  for (const auto& [value, glyphs] : table) {
    while (number >= value) {
      out += glyphs;
      number -= value;
    }
  }
  return out;
}

std::string BrixTools::CreateErrorMsgForSMP(const std::string& errorCode) {
  nlohmann::json j;
  // Indexing a null json value turns it into an object, so both levels are created here.
  j["error"]["error_code"] = errorCode;
  // A code that is not valid UTF-8 is replaced rather than thrown on.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// --- Geometry -------------------------------------------------------------------------------

float BrixTools::GetAngleWith3Points(platform::Vec2 a, platform::Vec2 b, platform::Vec2 c) {
  const double ux = a.x - b.x, uy = a.y - b.y, vx = c.x - b.x, vy = c.y - b.y;
  const double lu = std::sqrt(ux * ux + uy * uy), lv = std::sqrt(vx * vx + vy * vy);
  if (lu == 0 || lv == 0) return 0.f;
  // Rounding can push the quotient slightly past 1 or -1 for rays on one line, and acos would then
  // return NaN. The result is unsigned, from 0 to 180 degrees: rays along x and y give 90 in
  // either order.
  const double cosA = std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0);
  return static_cast<float>(std::acos(cosA) * 57.29578);
}

bool BrixTools::CheckPointContainsInRect(platform::Vec2 p, platform::Vec2 lo, platform::Vec2 hi) {
  // Points on the border are outside, so a rectangle without area contains nothing.
  return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y;
}

bool BrixTools::CheckRectContainsPoint(platform::Vec2 screenPoint, const platform::Rect& box) {
  return CheckPointContainsInRect(screenPoint, {box.x, box.y}, {box.xMax(), box.yMax()});
}

// One corner of box2 strictly inside box1 is enough, so a partial overlap counts. The order of the
// arguments matters: if box2 surrounds box1, none of its corners is inside and the answer is
// false, as it is for two equal boxes.
bool BrixTools::RectTransformContainsRectTransform(const platform::Rect& box1, const platform::Rect& box2) {
  const platform::Vec2 corners[] = {
      {box2.x, box2.y}, {box2.x, box2.yMax()}, {box2.xMax(), box2.yMax()}, {box2.xMax(), box2.y}};
  return std::any_of(std::begin(corners), std::end(corners),
                     [&](platform::Vec2 p) { return CheckRectContainsPoint(p, box1); });
}

// --- Query strings --------------------------------------------------------------------------

std::optional<std::map<std::string, std::string>> BrixTools::GenerateDictionaryFromString(const std::string& source) {
  // Text without "?" is taken as a query in full. Names and values stay as written, without
  // percent-decoding.
  const auto q = source.find('?');
  const std::string query = q == std::string::npos ? source : source.substr(q + 1);
  std::map<std::string, std::string> out;
  size_t start = 0;
  // `<=` lets a trailing '&' produce one last empty piece, which is skipped; after the final
  // piece, start is size + 1 and the loop ends.
  while (start <= query.size()) {
    size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(start, end - start);
    if (!piece.empty()) {
      const auto eq = piece.find('=');
      // Only the first '=' splits, so "a=b=c" gives the value "b=c". Without one, the whole piece
      // is the name and the value is empty.
      std::string name = piece.substr(0, eq);
      std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
      // emplace refuses a name already present, and the pairs collected so far are then discarded
      // with it.
      if (!out.emplace(name, value).second) {
        platform::Log::Error("[BrixTools] repeated parameter '" + name + "' in query text");
        return std::nullopt;
      }
    }
    start = end + 1;
  }
  return out;
}

std::optional<WWWForm> BrixTools::GenerateWWWFormFromString(const std::string& source) {
  auto dict = GenerateDictionaryFromString(source);
  if (!dict) return std::nullopt;
  return GenerateWWWFormFromDict(*dict);
}

// The map is sorted, so fields come in name order rather than source order: "b=1&a=2" encodes as
// "a=2&b=1".
WWWForm BrixTools::GenerateWWWFormFromDict(const std::map<std::string, std::string>& paramsDict) {
  WWWForm form;
  for (const auto& [name, value] : paramsDict) form.AddField(name, value);
  return form;
}

// --- Pixels ---------------------------------------------------------------------------------

platform::Vec2 BrixTools::GetFirstTopPixelCoords(const PixelImage* txt) {
  if (!txt) return {0, 0};
  int maxX = -1, maxY = -1;
  // Bounded by both the declared size and the bytes present, so a short buffer is not read past
  // its end. A zero or negative dimension gives a count of 0, and the division by width below is
  // never reached.
  const size_t count = std::min<size_t>(static_cast<size_t>(std::max(0, txt->width)) * std::max(0, txt->height),
                                        txt->rgba.size() / 4);
  for (size_t i = 0; i < count; ++i) {
    if (txt->rgba[i * 4 + 3] == 0) continue;
    // Column and row are maximised separately, so the result need not be a visible pixel: pixels
    // at (3, 0) and (0, 5) give (3, 5).
    maxX = std::max(maxX, static_cast<int>(i % txt->width));
    maxY = std::max(maxY, static_cast<int>(i / txt->width));
  }
  if (maxX < 0) return {static_cast<float>(txt->width), static_cast<float>(txt->height)};
  return {static_cast<float>(maxX), static_cast<float>(maxY)};
}

PixelImage BrixTools::ReplaceNonAlphaPixelsByColor(const PixelImage& txt, platform::Color clr) {
  PixelImage out = txt;
  // Clamping first keeps channels outside 0..1 from wrapping around in the byte; 0.5 becomes 128.
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
  const uint8_t px[4] = {byte(clr.r), byte(clr.g), byte(clr.b), byte(clr.a)};
  // Testing i + 3 leaves an incomplete pixel at the end of the buffer untouched.
  for (size_t i = 0; i + 3 < out.rgba.size(); i += 4) {
    // Only fully transparent pixels are kept. Others take the new alpha too, so half-transparent
    // edges lose their softness.
    if (out.rgba[i + 3] == 0) continue;
    std::copy(std::begin(px), std::end(px), out.rgba.begin() + static_cast<std::ptrdiff_t>(i));
  }
  return out;
}

// Works in place and, like the image version, replaces the alpha along with the colour.
void BrixTools::ReplaceNonAlphaPixelsArrayByColor(std::vector<platform::Color>& pixels, platform::Color clr) {
  for (auto& p : pixels)
    if (p.a != 0) p = clr;
}

}  // namespace brixtools

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"BrixTools", &brixtools::BrixTools::ResetForTests};
}  // namespace
