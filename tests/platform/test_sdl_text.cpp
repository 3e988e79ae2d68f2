#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/TempDir.h"
#include "platform/sdl/SdlText.h"

#include "test_sdl_support.h"

using namespace platform;
using testing_support::SdlWindow;
using testing_support::Unpack;

namespace {

// Draws a text image 1:1 at (x, y) on black and reads the window back.
sdl::Pixels DrawText(SdlWindow& w, const TextImage& img, float x = 0, float y = 0) {
  auto& r = w.r();
  r.BeginFrame(Color::Black());
  Vec2 c[4] = {{x, y}, {x + img.width, y}, {x + img.width, y + img.height}, {x, y + img.height}};
  r.DrawQuad(img.texture, c, Color::White());
  return w.Read();
}

// Pixels brighter than the background within a box, and a signature of where they are.
struct Ink {
  int count = 0;
  std::vector<bool> mask;
  int minX = 1 << 30, maxX = -1;
};

Ink InkOf(const sdl::Pixels& px, int w, int h, int threshold = 96) {
  Ink ink;
  ink.mask.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (Unpack(px.At(x, y)).g > threshold) {
        ++ink.count;
        ink.mask[static_cast<size_t>(y) * w + x] = true;
        ink.minX = std::min(ink.minX, x);
        ink.maxX = std::max(ink.maxX, x);
      }
  return ink;
}

int Differences(const Ink& a, const Ink& b) {
  int d = 0;
  for (size_t i = 0; i < a.mask.size() && i < b.mask.size(); ++i) d += a.mask[i] != b.mask[i];
  return d;
}

}  // namespace

TEST(SdlText, ChineseGlyphsAreDrawnNotMissingGlyphBoxes) {
  SdlWindow w(640, 200);
  auto& r = w.r();
  ASSERT_TRUE(r.FontLoaded());
  TextStyle s;
  s.size = 48;
  // Private-use code points: no font has them, so they show the font's missing-glyph box.
  auto tofu = r.RenderText("\xEE\x80\x80\xEE\x80\x81", s);
  auto ni = r.RenderText("你", s);
  auto hao = r.RenderText("好", s);
  ASSERT_NE(ni.texture, 0u);
  ASSERT_NE(hao.texture, 0u);
  Ink tofuInk = InkOf(DrawText(w, tofu), tofu.width, tofu.height);
  Ink niInk = InkOf(DrawText(w, ni), ni.width, ni.height);
  Ink haoInk = InkOf(DrawText(w, hao), hao.width, hao.height);
  EXPECT_GT(niInk.count, 150);
  EXPECT_GT(haoInk.count, 150);
  // Two different characters draw differently, and neither like the missing-glyph box.
  EXPECT_GT(Differences(niInk, haoInk), 100);
  Ink tofuOne = InkOf(DrawText(w, r.RenderText("\xEE\x80\x80", s)), ni.width, ni.height);
  EXPECT_GT(Differences(niInk, tofuOne), 100);
  EXPECT_NE(niInk.count, tofuInk.count / 2);

  // Chinese and Latin in one line: the mixed line is as wide as its parts.
  auto latin = r.RenderText("Find 5", s);
  auto mixed = r.RenderText("Find 5 你好", s);
  auto cjk = r.RenderText(" 你好", s);
  EXPECT_NEAR(mixed.width, latin.width + cjk.width, 4);
  Ink mixedInk = InkOf(DrawText(w, mixed), mixed.width, mixed.height);
  EXPECT_GT(mixedInk.maxX, latin.width + ni.width / 2);  // ink reaches into the Chinese part
}

TEST(SdlText, MeasureAgreesWithTheRenderedImage) {
  SdlWindow w(640, 480);
  auto& r = w.r();
  struct Case {
    const char* text;
    float size, outline, wrap, spacing;
    TextAlign align;
    bool bold;
  } cases[] = {
      {"Hello", 24, 0, 0, 1, TextAlign::Left, false},
      {"Hello", 24, 3, 0, 1, TextAlign::Left, false},
      {"Two\nlines", 30, 0, 0, 1, TextAlign::Center, false},
      {"Two\nlines", 30, 0, 0, 1.5f, TextAlign::Right, true},
      {"The quick brown fox jumps over the lazy dog", 20, 0, 150, 1, TextAlign::Left, false},
      {"找到所有隐藏的物品，然后进入下一关！", 22, 2, 120, 1, TextAlign::Center, false},
      {"", 24, 0, 0, 1, TextAlign::Left, false},
      {"\xff\xfe broken \xc3", 24, 0, 0, 1, TextAlign::Left, false},  // bad UTF-8 still lays out
  };
  for (const Case& c : cases) {
    TextStyle s;
    s.size = c.size;
    s.outlineWidth = c.outline;
    s.wrapWidth = c.wrap;
    s.lineSpacing = c.spacing;
    s.align = c.align;
    s.bold = c.bold;
    Vec2 m = r.MeasureText(c.text, s);
    TextImage img = r.RenderText(c.text, s);
    EXPECT_EQ(static_cast<int>(m.x), img.width) << c.text;
    EXPECT_EQ(static_cast<int>(m.y), img.height) << c.text;
    int tw = 0, th = 0;
    if (img.texture) {
      ASSERT_TRUE(r.TextureSize(img.texture, tw, th));
      EXPECT_EQ(tw, img.width);
      EXPECT_EQ(th, img.height);
    } else {
      EXPECT_EQ(img.width, 0) << c.text;  // nothing to draw: no texture, no width
    }
    if (c.wrap > 0) {
      EXPECT_LE(m.x, c.wrap) << c.text;
    }
  }
}

TEST(SdlText, WrapsLatinAtSpacesAndChineseBetweenCharacters) {
  SdlWindow w(640, 480);
  auto& r = w.r();
  TextStyle s;
  s.size = 20;
  float line = r.MeasureText("x", s).y;
  s.wrapWidth = 120;
  Vec2 latin = r.MeasureText("alpha beta gamma delta epsilon", s);
  EXPECT_GE(latin.y, 2 * line);
  EXPECT_LE(latin.x, 120);
  Vec2 cjk = r.MeasureText("找到所有隐藏的物品然后进入下一关", s);  // no spaces at all
  EXPECT_GE(cjk.y, 2 * line);
  EXPECT_LE(cjk.x, 120);
  s.wrapWidth = 10;  // narrower than one character: still one per line, never zero
  Vec2 tight = r.MeasureText("找到", s);
  EXPECT_GE(tight.y, 2 * line);
  EXPECT_GT(tight.x, 0);

  // A comma never starts a line. With room for three characters, "一二三，四五" cannot end
  // its first line after "三" (the comma would begin the next): it becomes "一二" / "三，四" /
  // "五", three lines where a plain character break would make two.
  TextStyle one;
  one.size = 20;
  s.wrapWidth = r.MeasureText("一二三", one).x + 1;
  EXPECT_EQ(r.MeasureText("一二三，四五", s).y, r.MeasureText("a\nb\nc", one).y);
}

TEST(SdlText, OutlineIsDrawnUnderTheFill) {
  SdlWindow w(320, 200);
  auto& r = w.r();
  TextStyle s;
  s.size = 40;
  s.color = Color::White();
  TextImage plain = r.RenderText("O", s);
  s.outlineWidth = 4;
  s.outlineColor = {1, 0, 0, 1};
  TextImage outlined = r.RenderText("O", s);
  EXPECT_EQ(outlined.width, plain.width + 8);
  EXPECT_EQ(outlined.height, plain.height + 8);
  auto px = DrawText(w, outlined);
  int white = 0, red = 0;
  for (int y = 0; y < outlined.height; ++y)
    for (int x = 0; x < outlined.width; ++x) {
      auto c = Unpack(px.At(x, y));
      white += c.r > 240 && c.g > 240 && c.b > 240;
      red += c.r > 240 && c.g < 20 && c.b < 20;
    }
  EXPECT_GT(white, 100);  // the fill stays on top
  EXPECT_GT(red, 100);    // and the outline shows around it
}

TEST(SdlText, CentredLinesShareTheirMiddle) {
  SdlWindow w(640, 200);
  auto& r = w.r();
  TextStyle s;
  s.size = 30;
  s.align = TextAlign::Center;
  TextImage img = r.RenderText("WWWWWWWW\nii", s);
  auto px = DrawText(w, img);
  auto midOfRow = [&](int y0, int y1) {
    int lo = 1 << 30, hi = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Unpack(px.At(x, y)).g > 96) {
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    return (lo + hi) / 2;
  };
  int top = midOfRow(0, img.height / 2), bottom = midOfRow(img.height / 2, img.height);
  EXPECT_NEAR(top, bottom, 3);
  EXPECT_NEAR(top, img.width / 2, 3);
}

TEST(SdlText, RenderedStringsAreCachedWithABoundedLru) {
  SdlWindow w(320, 200);
  auto& r = w.r();
  TextStyle s;
  r.BeginFrame(Color::Black());
  TextImage a = r.RenderText("coins: 10", s);
  TextImage again = r.RenderText("coins: 10", s);
  EXPECT_EQ(a.texture, again.texture);
  EXPECT_EQ(r.TextRasterCount(), 1u);
  TextStyle red = s;
  red.color = {1, 0, 0, 1};
  EXPECT_NE(r.RenderText("coins: 10", red).texture, a.texture);  // the style is part of the key
  EXPECT_EQ(r.TextRasterCount(), 2u);

  r.SetTextCacheLimits(3, 1 << 30);
  for (int i = 0; i < 6; ++i) {
    r.BeginFrame(Color::Black());
    r.RenderText("label " + std::to_string(i), s);
  }
  r.BeginFrame(Color::Black());
  r.BeginFrame(Color::Black());
  r.RenderText("label 5", s);
  EXPECT_LE(r.CachedTextCount(), 3u);
  uint64_t before = r.TextRasterCount();
  r.RenderText("label 5", s);  // recent: still cached
  EXPECT_EQ(r.TextRasterCount(), before);
  r.RenderText("label 0", s);  // evicted long ago: drawn again
  EXPECT_EQ(r.TextRasterCount(), before + 1);
  int tw, th;
  EXPECT_FALSE(r.TextureSize(a.texture, tw, th));  // the evicted image's texture is freed

  // Texts used in this frame are never evicted, even past the bound.
  r.SetTextCacheLimits(1, 1 << 30);
  r.BeginFrame(Color::Black());
  TextImage x = r.RenderText("first", s);
  r.RenderText("second", s);
  EXPECT_TRUE(r.TextureSize(x.texture, tw, th));
}

// A damaged copy of the font in the data folder falls back to the system's copy (the one the
// build copies it from), with one line naming the damaged file; text is still drawn.
TEST(SdlText, DamagedFontFallsBackToTheSystemCopy) {
  const std::string system = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  std::ifstream in(std::string(SEEKWELL_DATA_DIR) + "/fonts/wqy-microhei.ttc", std::ios::binary);
  const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 100000u);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 4096)},
      {"emptied", {}},
      {"header flipped", good},
      {"junk", std::vector<uint8_t>(200000, 0)},
  };
  for (size_t i = 0; i < 64; ++i) cases[2].bytes[i] ^= 0xFF;
  uint32_t x = 12345;
  for (auto& b : cases[3].bytes) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir data;
    std::filesystem::create_directories(data / "fonts");
    const std::string damaged = data / "fonts/wqy-microhei.ttc";
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                   static_cast<std::streamsize>(c.bytes.size()));
    Log::StartCapture();
    auto o = testing_support::OffscreenWindowOptions(320, 120, 1.0 / 60.0, false);
    o.dataDir = data.path();
    sdl::SdlBackend backend(o);
    auto lines = Log::StopCapture();
    ASSERT_TRUE(backend.renderer().FontLoaded());
    EXPECT_EQ(backend.renderer().FontPath(), system);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& l) { return l.find("'" + damaged + "'") != std::string::npos; }),
              1);
    TextStyle s;
    s.size = 48;
    auto img = backend.renderer().RenderText("你好", s);
    EXPECT_GT(img.width, 48);
    EXPECT_NE(img.texture, 0u);
  }
}

// The font is read through a read-only mapping of its file: the bytes handed to the font
// library are exactly the file's, and a file that cannot be a font's (missing, empty) is
// refused with the reason the log names.
TEST(SdlText, TheFontFileIsMappedWithExactlyItsBytes) {
  const std::string shipped = std::string(SEEKWELL_DATA_DIR) + "/fonts/wqy-microhei.ttc";
  std::ifstream in(shipped, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 100000u);
  testing_support::TempDir dir;
  const std::string empty = dir / "empty.ttc";
  std::ofstream(empty, std::ios::binary).flush();
  struct Case {
    const char* name;
    std::string path;
    const char* why;  // "" when it opens
  } cases[] = {
      {"the shipped font", shipped, ""},
      {"missing", dir / "none.ttc", "is missing"},
      {"empty", empty, "is empty"},
      {"no path", "", "is missing"},
  };
  for (const auto& k : cases) {
    sdl::FontFile f;
    std::string why;
    const bool ok = f.Open(k.path, &why);
    EXPECT_EQ(ok, std::string(k.why).empty()) << k.name;
    EXPECT_EQ(why, k.why) << k.name;
    if (!ok) {
      EXPECT_TRUE(f.Empty()) << k.name;
      continue;
    }
    EXPECT_TRUE(f.Mapped()) << k.name;
    ASSERT_EQ(f.Size(), bytes.size()) << k.name;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), f.Data())) << k.name;
    f.Close();
    EXPECT_TRUE(f.Empty()) << k.name;
  }
}
