/*
 * Checks the static helpers of BrixTools: aspect classes and camera sizes, number, price and time
 * texts, geometry, query strings and pixels. The screen tests put a size in with
 * SetScreenSizeForTests and then compare what is derived from it. The aspect class is cached in
 * static state, so the fixture clears that state around each test, and a test that wants a second
 * class clears it in between. Two tests build an app, one to take the screen size from its
 * renderer and one to read its time scale. Where a helper also logs, the log is captured and
 * compared.
 */
#include "platform/StaticState.h"
#include "util/BrixTools.h"

#include <gtest/gtest.h>

#include "TestApp.h"
#include "platform/Log.h"

using brixtools::BrixTools;
using brixtools::TimeSpan;
using Ratio = BrixTools::RatioTypes;

namespace {

// Clears the static state on both sides: before, so that nothing left by another test counts, and
// after, so that a screen size set here does not reach the next one.
class BrixToolsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::StaticState::ResetAll(); }
  void TearDown() override { platform::StaticState::ResetAll(); }
};

// Folds the parts from the largest down: Span(1, 2, 3, 4) is 26 hours, 1563 minutes, 93784
// seconds, then ticks. The 64-bit days come first and keep the whole product in 64 bits.
TimeSpan Span(int64_t days, int h, int m, int s) {
  return TimeSpan{(((days * 24 + h) * 60 + m) * 60 + s) * platform::kTicksPerSecond};
}

}  // namespace

TEST_F(BrixToolsTest, AspectClassByScreenSize) {
  struct Case {
    int w, h;
    Ratio expected;
  };
  // The class is the one whose key lies nearest to height over width: 2340 / 1080 = 2.167 is 19.5
  // x 9, while 2280 / 1080 = 2.111 is 19 x 9.
  const Case cases[] = {
      {1080, 1440, Ratio::RATIO_4_X_3},   {1080, 1620, Ratio::RATIO_3_X_2},    {1200, 1920, Ratio::RATIO_16_X_10},
      {1080, 1800, Ratio::RATIO_5_X_3},   {1080, 1920, Ratio::RATIO_16_X_9},   {1080, 2160, Ratio::RATIO_18_X_9},
      {1080, 2340, Ratio::RATIO_19_5_X_9}, {1080, 2280, Ratio::RATIO_19_X_9},  {1080, 2106, Ratio::RATIO_19_5_X_10},
      // Landscape: height over width is below 1, the nearest key is the first one.
      {1920, 1080, Ratio::RATIO_4_X_3},
  };
  for (const auto& c : cases) {
    // Needed in each round because the class is cached, and placed before the size is set so that
    // it cannot clear the new size.
    platform::StaticState::ResetAll();
    BrixTools::SetScreenSizeForTests(c.w, c.h);
    EXPECT_EQ(BrixTools::GetCurRatio(), c.expected) << c.w << "x" << c.h;
  }
}

TEST_F(BrixToolsTest, AspectClassIsCachedUntilReset) {
  BrixTools::SetScreenSizeForTests(1080, 1920);
  EXPECT_EQ(BrixTools::GetCurRatio(), Ratio::RATIO_16_X_9);
  // The cache holds even though the size now reads differently (as on a phone that rotates).
  testing_support::TestApp app(1.0 / 60.0, 1440, 1080);
  // Drops the cached 16 x 9, so the next call works the class out again.
  platform::StaticState::ResetAll();
  EXPECT_EQ(BrixTools::GetCurRatio(), Ratio::RATIO_4_X_3);  // from the App's renderer: 1080/1440
  EXPECT_EQ(BrixTools::ScreenWidth(), 1440);
}

TEST_F(BrixToolsTest, SizeSettingsUltraWideAndStandard) {
  BrixTools::SetScreenSizeForTests(2340, 1080);
  EXPECT_TRUE(BrixTools::IsUltraWideScreen());
  auto wide = BrixTools::GetGameSizeSettingsBySceneWidth(40);
  EXPECT_TRUE(wide.IsCustomAspect);
  // 16:9 over the screen's 2.1667 is 0.8205. Of the 2340 pixels the game gets 1920 and the items
  // panel the remaining 420.
  EXPECT_NEAR(wide.CamRectWidth, 0.8205f, 1e-3);
  EXPECT_EQ(wide.GameScreenWidth, 1920);
  EXPECT_EQ(wide.ItemsPanelScreenWidth, 420);
  // The size is 11.25 and stays unrounded on an ultra-wide screen; the tolerance would not let 11
  // pass. The standard screen below rounds the same 11.25 to 11.
  EXPECT_NEAR(wide.CamOrthoSize, 40 / 1.7777778f * 0.5f, 1e-4);

  BrixTools::SetScreenSizeForTests(1920, 1080);
  EXPECT_FALSE(BrixTools::IsUltraWideScreen());
  auto standard = BrixTools::GetGameSizeSettingsBySceneWidth(40);
  EXPECT_FALSE(standard.IsCustomAspect);
  EXPECT_FLOAT_EQ(standard.CamOrthoSize, 11.f);  // 11.25 rounded
  EXPECT_FLOAT_EQ(standard.CamRectWidth, 1.f);
  EXPECT_EQ(standard.GameScreenWidth, 1920);
  EXPECT_EQ(standard.ItemsPanelScreenWidth, 0);
}

TEST_F(BrixToolsTest, SizeSettingsTargetAspectBands) {
  // Screen width over height -> the camera's share of the width is b / a.
  struct Case {
    int w, h;
    float b;
  };
  // One width inside each band, with the aspect the camera is given there. For 1940 x 1000 it is
  // 1.6, so the share is 1.6 / 1.94 = 0.825. The aspect does not simply grow with the screen: it
  // is 1.8 at 2.13 and back to 16:9 at 2.15.
  const Case cases[] = {{1940, 1000, 1.6f}, {1990, 1000, 1.65f}, {2040, 1000, 1.7f}, {2130, 1000, 1.8f},
                        {2150, 1000, 1.7777778f}};
  for (const auto& c : cases) {
    BrixTools::SetScreenSizeForTests(c.w, c.h);
    const float a = static_cast<float>(c.w) / c.h;
    auto s = BrixTools::GetGameSizeSettingsBySceneWidth(30);
    EXPECT_NEAR(s.CamRectWidth, c.b / a, 1e-5) << c.w;
    // Game and panel together must fill the width exactly, with no pixel lost to rounding.
    EXPECT_EQ(s.GameScreenWidth + s.ItemsPanelScreenWidth, c.w);
  }
}

TEST_F(BrixToolsTest, SizeSettingsRoundHalvesToEven) {
  // 1600 x 1000: a = 1.6; sceneWidth / a / 2 = 12.5 -> 12, 13.5 -> 14.
  BrixTools::SetScreenSizeForTests(1600, 1000);
  // This is the value that tells the rule apart: rounding halves up would give 13. The 13.5 on the
  // next line becomes 14 either way.
  EXPECT_FLOAT_EQ(BrixTools::GetGameSizeSettingsBySceneWidth(40).CamOrthoSize, 12.f);
  EXPECT_FLOAT_EQ(BrixTools::GetGameSizeSettingsBySceneWidth(43.2f).CamOrthoSize, 14.f);
  // By height: aspect x height, 1.6 x 2.5 = 4 exactly; 1.6 x 15.3125 = 24.5 -> 24.
  EXPECT_FLOAT_EQ(BrixTools::GetGameSizeSettingsBySceneHeight(2.5f).CamOrthoSize, 4.f);
  // 15.3125 has an exact binary form, so the product lands on the half itself; rounding up would
  // give 25.
  EXPECT_FLOAT_EQ(BrixTools::GetGameSizeSettingsBySceneHeight(15.3125f).CamOrthoSize, 24.f);
}

TEST_F(BrixToolsTest, RatioNumbers) {
  BrixTools::SetScreenSizeForTests(1080, 1920);
  EXPECT_DOUBLE_EQ(BrixTools::GetCurRatioDouble(), 1.78);
  EXPECT_FLOAT_EQ(BrixTools::GetCurRatioFloat(), 1.78f);
  // Narrow enough to notice a mix of precisions: the rounded 1.78 over an exact 16/9 would be
  // 1.00125 and fail.
  EXPECT_NEAR(BrixTools::GetCurAspectToStandardAspectKoeff(), 1.0f, 1e-5);
  // 1000 x 1125 = 1.125 -> halves to even: 1.12.
  BrixTools::SetScreenSizeForTests(1000, 1125);
  // No reset stands before this second size, so the number has to follow the screen at once.
  EXPECT_DOUBLE_EQ(BrixTools::GetCurRatioDouble(), 1.12);
}

// With a size of 0 x 0 the float quotient would be NaN, which spreads without an error. Expected
// instead are plain values: not ultra-wide, the full camera width and a ratio of 0.
TEST_F(BrixToolsTest, NoScreenNeverDividesByZero) {
  BrixTools::SetScreenSizeForTests(0, 0);
  EXPECT_FALSE(BrixTools::IsUltraWideScreen());
  auto s = BrixTools::GetGameSizeSettingsBySceneWidth(40);
  EXPECT_FLOAT_EQ(s.CamRectWidth, 1.f);
  EXPECT_EQ(BrixTools::GetCurRatioDouble(), 0.0);
}

// Three forms, as nouns after a number take in languages such as Russian: 1 and 21 give form 1, 3
// and 22 form 2, and 0 and 25 form 3. The teens 11, 12 and 19 take form 3 whatever their last
// digit.
TEST_F(BrixToolsTest, CountForm) {
  const std::pair<int, int> cases[] = {{1, 1},  {21, 1}, {11, 3}, {12, 3}, {19, 3}, {22, 2}, {24, 2},
                                       {25, 3}, {0, 3},  {101, 1}, {111, 1}, {3, 2}, {-1, 1}};
  for (auto [n, form] : cases) EXPECT_EQ(BrixTools::GetDeclensionForAllDigit(n), form) << n;
}

TEST_F(BrixToolsTest, IntegerFormatting) {
  EXPECT_EQ(BrixTools::FormatIntWithDelimeter(1234567, ' '), "1 234 567");
  EXPECT_EQ(BrixTools::FormatIntWithBaseDelimeter(1234567), "1 234 567");
  EXPECT_EQ(BrixTools::FormatIntWithDelimeter(-1234, '.'), ".1.234");  // the minus sign too
  EXPECT_EQ(BrixTools::FormatIntWithDelimeter(0, ' '), "0");
  // Three digits are the longest number without a delimiter; the fourth, on the next line, brings
  // the first one. No group starts with a delimiter.
  EXPECT_EQ(BrixTools::FormatIntWithDelimeter(999, ' '), "999");
  EXPECT_EQ(BrixTools::FormatIntWithDelimeter(1000, ','), "1,000");
}

TEST_F(BrixToolsTest, CurrencySymbolAndPrice) {
  EXPECT_EQ(BrixTools::GetCurrencySymbolFromPriceString("$4.99"), "$");
  // The sign takes three bytes in UTF-8 and has to come out whole, without the space before it.
  EXPECT_EQ(BrixTools::GetCurrencySymbolFromPriceString("4,99 \xE2\x82\xAC"), "\xE2\x82\xAC");
  // A price without a symbol gives "#", while the text "[error]" is handed back as it is.
  EXPECT_EQ(BrixTools::GetCurrencySymbolFromPriceString("100"), "#");
  EXPECT_EQ(BrixTools::GetCurrencySymbolFromPriceString("[error]"), "[error]");

  platform::Log::StartCapture();
  // The sample price decides the side: the symbol stands before the number as in "$4.99", or after
  // it with a space as in the next line.
  EXPECT_EQ(BrixTools::FormatNumberWithCurrencyPrice(5, "$4.99"), "$5");
  EXPECT_EQ(BrixTools::FormatNumberWithCurrencyPrice(5, "4,99 \xE2\x82\xAC"), "5 \xE2\x82\xAC");
  EXPECT_EQ(BrixTools::FormatNumberWithCurrencyPrice(0, "$4.99"), "$");
  EXPECT_TRUE(platform::Log::CapturedContains("FormatNumberWithCurrencyPrice: in:$4.99"));
  EXPECT_TRUE(platform::Log::CapturedContains("FormatNumberWithCurrencyPrice: out:$5"));
  platform::Log::StopCapture();
}

TEST_F(BrixToolsTest, TimeFormatting) {
  // With true the days are folded into the hours, 24 + 2 = 26; with false they get a field of
  // their own in front.
  EXPECT_EQ(BrixTools::FormatTimeSpan(Span(1, 2, 3, 4), true), "26:03:04");
  EXPECT_EQ(BrixTools::FormatTimeSpan(Span(1, 2, 3, 4), false), "01:02:03:04");
  EXPECT_EQ(BrixTools::FormatSecsToTime(3725, true), "01:02:05");
  EXPECT_EQ(BrixTools::TimerFormat(Span(3, 5, 6, 7)), "05:06:07");  // days dropped
  // 2020-01-01 13:14:15 UTC.
  const platform::Ticks day = platform::kUnixEpochTicks + 1577836800LL * platform::kTicksPerSecond;
  EXPECT_EQ(BrixTools::TimerFormat(brixtools::DateTime{day + (13 * 3600 + 14 * 60 + 15) * platform::kTicksPerSecond}),
            "13:14:15");
  EXPECT_EQ(BrixTools::FormatTimeSpanToText(Span(2, 3, 4, 0)), "Days: 2\nHours: 3\nMinutes: 4");
  // Parts that are zero are left out, but the line break before "Minutes" stays. The one second
  // left over turns 4 minutes into 5, while the line above has 0 seconds and keeps its 4.
  EXPECT_EQ(BrixTools::FormatTimeSpanToText(Span(0, 0, 4, 1)), "\nMinutes: 5");  // minutes rounded up
  // Each field is cut toward zero and carries its own sign: -65 is -1 minute and -5 seconds.
  EXPECT_EQ(BrixTools::FormatSecsToTime(-65, true), "00:-01:-05");
}

TEST_F(BrixToolsTest, RomanNumerals) {
  // 1994 covers the subtractive pairs: M, CM, XC, IV. 3999 is the largest number that can be
  // written, and 0 gives an empty text.
  const std::pair<int, const char*> cases[] = {{1994, "MCMXCIV"}, {0, ""}, {3999, "MMMCMXCIX"}, {4, "IV"}, {40, "XL"}};
  for (auto [n, roman] : cases) EXPECT_EQ(BrixTools::ToRoman(n), roman) << n;
  platform::Log::StartCapture();
  // Out of range on either side gives an empty text and a log line, not an exception, so a caller
  // sees only the empty result.
  EXPECT_EQ(BrixTools::ToRoman(4000), "");
  EXPECT_EQ(BrixTools::ToRoman(-3), "");
  EXPECT_TRUE(platform::Log::CapturedContains("insert value betwheen 1 and 3999"));
  platform::Log::StopCapture();
}

TEST_F(BrixToolsTest, ErrorMessageIsValidJsonWhateverTheCode) {
  // Compared as text, so the absence of spaces is fixed along with the content.
  EXPECT_EQ(BrixTools::CreateErrorMsgForSMP("42"), R"({"error":{"error_code":"42"}})");
  // A code with quotes cannot break out of its string.
  EXPECT_EQ(BrixTools::CreateErrorMsgForSMP(R"(1"},"x":{")"), R"({"error":{"error_code":"1\"},\"x\":{\""}})");
}

TEST_F(BrixToolsTest, Geometry) {
  // The second point is the corner and the other two give the rays, so this is the angle at the
  // origin.
  EXPECT_NEAR(BrixTools::GetAngleWith3Points({1, 0}, {0, 0}, {0, 1}), 90.f, 1e-3);
  EXPECT_NEAR(BrixTools::GetAngleWith3Points({1, 0}, {0, 0}, {-1, 0}), 180.f, 1e-3);
  // Only the direction counts: (1, 1) and (2, 2) lie on one ray, at different distances.
  EXPECT_NEAR(BrixTools::GetAngleWith3Points({1, 1}, {0, 0}, {2, 2}), 0.f, 1e-2);
  EXPECT_EQ(BrixTools::GetAngleWith3Points({0, 0}, {0, 0}, {1, 1}), 0.f);  // no ray: no NaN

  EXPECT_TRUE(BrixTools::CheckPointContainsInRect({1, 1}, {0, 0}, {2, 2}));
  EXPECT_FALSE(BrixTools::CheckPointContainsInRect({0, 1}, {0, 0}, {2, 2}));  // edge is outside
  const platform::Rect box{0, 0, 10, 10};
  EXPECT_TRUE(BrixTools::CheckRectContainsPoint({5, 5}, box));
  EXPECT_FALSE(BrixTools::CheckRectContainsPoint({10, 5}, box));
  // Overlap is enough: the second box runs from 8 to 13 and sticks out past 10, yet the answer is
  // true.
  EXPECT_TRUE(BrixTools::RectTransformContainsRectTransform(box, {8, 8, 5, 5}));
  EXPECT_FALSE(BrixTools::RectTransformContainsRectTransform(box, {20, 20, 5, 5}));
}

TEST_F(BrixToolsTest, QueryStrings) {
  auto dict = BrixTools::GenerateDictionaryFromString("https://host/path?a=1&b=two&flag");
  // The result can be empty, as for the repeated name below, so it is tested before it is
  // dereferenced.
  ASSERT_TRUE(dict);
  EXPECT_EQ(dict->size(), 3u);
  EXPECT_EQ(dict->at("a"), "1");
  EXPECT_EQ(dict->at("b"), "two");
  // A name without "=" is kept, with an empty value.
  EXPECT_EQ(dict->at("flag"), "");
  EXPECT_FALSE(BrixTools::GenerateDictionaryFromString("x?a=1&a=2"));  // repeated name

  auto form = BrixTools::GenerateWWWFormFromString("?name=a b&v=1");
  ASSERT_TRUE(form);
  // Form encoding writes the space as "+", and the fields keep the order they had in the text.
  EXPECT_EQ(form->Encode(), "name=a+b&v=1");
}

TEST_F(BrixToolsTest, Pixels) {
  brixtools::PixelImage img{3, 2, std::vector<uint8_t>(3 * 2 * 4, 0)};
  // An image without an opaque pixel gives its own width and height, one past the last valid
  // coordinates, so a caller must check for that before using them as a pixel.
  EXPECT_EQ(BrixTools::GetFirstTopPixelCoords(&img), platform::Vec2(3, 2));  // nothing opaque
  EXPECT_EQ(BrixTools::GetFirstTopPixelCoords(nullptr), platform::Vec2(0, 0));
  // Four bytes per pixel, alpha last: (0 * 3 + 1) * 4 + 3 = 7 is the alpha of the second pixel in
  // the first row.
  img.rgba[(0 * 3 + 1) * 4 + 3] = 10;  // (1, 0)
  img.rgba[(1 * 3 + 0) * 4 + 3] = 10;  // (0, 1)
  EXPECT_EQ(BrixTools::GetFirstTopPixelCoords(&img), platform::Vec2(1, 1));

  auto red = BrixTools::ReplaceNonAlphaPixelsByColor(img, {1, 0, 0, 1});
  EXPECT_EQ(red.rgba[(0 * 3 + 1) * 4 + 0], 255);
  // The alpha is replaced along with the colour: the faint 10 becomes 255, so soft edges turn
  // solid.
  EXPECT_EQ(red.rgba[(0 * 3 + 1) * 4 + 3], 255);
  EXPECT_EQ(red.rgba[0 + 3], 0);  // transparent stays transparent

  std::vector<platform::Color> px = {{0, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}};
  // The same rule on float colours, changed in place: alpha 0 is left alone, and 0.5 becomes the
  // full new colour.
  BrixTools::ReplaceNonAlphaPixelsArrayByColor(px, {0, 1, 0, 1});
  EXPECT_EQ(px[0], (platform::Color{0, 0, 0, 0}));
  EXPECT_EQ(px[1], (platform::Color{0, 1, 0, 1}));
}

TEST_F(BrixToolsTest, DeviceAndTimeScale) {
  auto lang = BrixTools::GetAndroidDeviceLanguageData();
  EXPECT_EQ(lang.LangCode, "ru");
  // Region and script are absent, not empty texts; has_value tells the two apart.
  EXPECT_FALSE(lang.RegionCode.has_value());
  EXPECT_FALSE(lang.ScriptCode.has_value());
  EXPECT_TRUE(BrixTools::CheckIfAndroidPackageExists("any.package"));

  testing_support::TestApp app;
  // The scale is read back from the app, so the app has to exist before this call.
  BrixTools::SpeedUpTimeScale();
  EXPECT_DOUBLE_EQ(app.app->TimeScale(), 3.0);
}
