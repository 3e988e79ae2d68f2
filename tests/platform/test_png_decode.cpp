#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/PngDecode.h"

using platform::DecodedImage;
using platform::DecodePng;
using platform::PixelLayout;

namespace {

// A 3x2 picture written by libpng in `format` from RGBA pixels (channels the format lacks are
// dropped by the writer: gray takes the green channel of a grey pixel).
std::vector<uint8_t> WritePng(png_uint_32 format, const std::vector<uint8_t>& rgba, int w, int h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(w);
  img.height = static_cast<png_uint_32>(h);
  img.format = format;
  const size_t channels = PNG_IMAGE_SAMPLE_CHANNELS(format);
  std::vector<uint8_t> src;
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (channels == 1 || channels == 2) {
      src.push_back(rgba[i + 1]);
    } else {
      src.insert(src.end(), rgba.begin() + static_cast<long>(i), rgba.begin() + static_cast<long>(i) + 3);
    }
    if (channels == 2 || channels == 4) src.push_back(rgba[i + 3]);
  }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, src.data(), 0, nullptr));
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, src.data(), 0, nullptr));
  out.resize(size);
  return out;
}

const std::vector<uint8_t> kGreys = {  // grey pixels, so every format keeps them exactly
    10, 10, 10, 255, 200, 200, 200, 128, 0, 0, 0, 0, 77, 77, 77, 255, 255, 255, 255, 255, 1, 1, 1, 1};
const std::vector<uint8_t> kColours = {
    255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};

}  // namespace

// Every colour type the bundles may hold comes out as 8-bit pixels in the asked byte order,
// with opacity found and the alpha plane copied only when asked for and not opaque.
TEST(PngDecode, ColourTypesIntoBothByteOrders) {
  struct Case {
    const char* name;
    png_uint_32 format;
    const std::vector<uint8_t>& pixels;
    bool opaque;
  };
  const Case cases[] = {
      {"rgba", PNG_FORMAT_RGBA, kColours, true},
      {"rgba with transparency", PNG_FORMAT_RGBA, kGreys, false},
      {"rgb", PNG_FORMAT_RGB, kColours, true},
      {"grey with alpha", PNG_FORMAT_GA, kGreys, false},
      {"grey", PNG_FORMAT_GRAY, kGreys, true},
  };
  for (const Case& c : cases) {
    const auto png = WritePng(c.format, c.pixels, 3, 2);
    for (PixelLayout layout : {PixelLayout::RGBA, PixelLayout::BGRA}) {
      for (bool keepAlpha : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (layout == PixelLayout::BGRA ? " bgra" : " rgba") +
                     (keepAlpha ? " alpha" : ""));
        DecodedImage img;
        std::string error;
        ASSERT_TRUE(DecodePng(png, layout, keepAlpha, img, error)) << error;
        EXPECT_EQ(img.width, 3);
        EXPECT_EQ(img.height, 2);
        EXPECT_EQ(img.layout, layout);
        EXPECT_EQ(img.opaque, c.opaque);
        ASSERT_EQ(img.pixels.size(), 24u);
        const bool hasAlpha = PNG_IMAGE_SAMPLE_CHANNELS(c.format) % 2 == 0;
        for (size_t i = 0; i < 6; ++i) {
          const uint8_t r = c.pixels[i * 4], g = c.pixels[i * 4 + 1], b = c.pixels[i * 4 + 2];
          const uint8_t a = hasAlpha ? c.pixels[i * 4 + 3] : 255;
          const uint8_t* p = &img.pixels[i * 4];
          EXPECT_EQ(p[0], layout == PixelLayout::RGBA ? r : b) << "pixel " << i;
          EXPECT_EQ(p[1], g) << "pixel " << i;
          EXPECT_EQ(p[2], layout == PixelLayout::RGBA ? b : r) << "pixel " << i;
          EXPECT_EQ(p[3], a) << "pixel " << i;
        }
        if (keepAlpha && !c.opaque) {
          ASSERT_EQ(img.alpha.size(), 6u);
          for (size_t i = 0; i < 6; ++i) EXPECT_EQ(img.alpha[i], img.pixels[i * 4 + 3]);
        } else {
          EXPECT_TRUE(img.alpha.empty());
        }
      }
    }
  }
}

// Broken pictures are refused with a reason and leave no pixels behind; none of them may
// read or write outside its bytes (the sanitizer build checks).
namespace {

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int maxSide;
};

std::vector<BrokenCase> BrokenCases() {
  const auto good = WritePng(PNG_FORMAT_RGBA, kColours, 3, 2);
  auto flipped = good;
  for (size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] ^= 0x5a;  // the image data
  std::vector<uint8_t> huge = WritePng(PNG_FORMAT_RGBA, std::vector<uint8_t>(20 * 4 * 1, 9), 20, 1);
  return {
      {"empty", {}, 8192},
      {"not a PNG", std::vector<uint8_t>(64, 'x'), 8192},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 33), 8192},
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), 8192},
      {"scrambled data", flipped, 8192},
      {"wider than allowed", huge, 16},
  };
}

}  // namespace

TEST(PngDecode, BrokenPicturesAreRefused) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    DecodedImage img;
    img.pixels.assign(100, 7);  // a recycled buffer: it must not pass for a picture
    std::string error;
    EXPECT_FALSE(DecodePng(c.bytes, PixelLayout::RGBA, true, img, error, c.maxSide));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(img.pixels.empty());
    EXPECT_EQ(img.width, 0);
  }
}

// A recycled image keeps its buffer: decoding a smaller picture into it allocates nothing.
TEST(PngDecode, ReusesTheBufferItIsGiven) {
  DecodedImage img;
  img.pixels.resize(4096);
  const uint8_t* before = img.pixels.data();
  std::string error;
  ASSERT_TRUE(DecodePng(WritePng(PNG_FORMAT_RGB, kColours, 3, 2), PixelLayout::BGRA, false, img, error)) << error;
  EXPECT_EQ(img.pixels.data(), before);
  EXPECT_EQ(img.pixels.size(), 24u);
}

// Decoded a band of rows at a time, every kind of picture comes out exactly as the whole
// decode gives it: pixels in both byte orders, opacity, the alpha plane. Kinds read whole
// (16-bit) go through the same door.
TEST(PngRowDecoder, BandsGiveThePixelsOfTheWholeDecode) {
  const int w = 5, h = 11;
  std::vector<uint8_t> varied(static_cast<size_t>(w * h * 4)), grey(varied.size());
  for (size_t i = 0; i < varied.size() / 4; ++i) {
    const auto v = static_cast<uint8_t>(i * 23 + 7);
    varied[i * 4] = v, varied[i * 4 + 1] = static_cast<uint8_t>(v * 3), varied[i * 4 + 2] = static_cast<uint8_t>(i);
    varied[i * 4 + 3] = i % 4 == 0 ? 255 : static_cast<uint8_t>(i * 11);
    grey[i * 4] = grey[i * 4 + 1] = grey[i * 4 + 2] = v;
    grey[i * 4 + 3] = static_cast<uint8_t>(255 - i);
  }
  struct Case {
    const char* name;
    png_uint_32 format;
    const std::vector<uint8_t>& pixels;
  };
  const Case cases[] = {
      {"rgba", PNG_FORMAT_RGBA, varied},  {"rgb", PNG_FORMAT_RGB, varied},   {"grey with alpha", PNG_FORMAT_GA, grey},
      {"grey", PNG_FORMAT_GRAY, grey},    {"bgra file", PNG_FORMAT_BGRA, varied},
      {"16-bit", PNG_FORMAT_LINEAR_RGB_ALPHA, varied},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> png;
    if (c.format & PNG_FORMAT_FLAG_LINEAR) {
      // 16-bit samples, linear: the writer takes uint16 values.
      std::vector<uint16_t> wide(c.pixels.size());
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint16_t>(c.pixels[i] * 257);
      png_image img{};
      img.version = PNG_IMAGE_VERSION;
      img.width = w;
      img.height = h;
      img.format = c.format;
      png_alloc_size_t size = 0;
      ASSERT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, wide.data(), 0, nullptr));
      png.resize(size);
      ASSERT_TRUE(png_image_write_to_memory(&img, png.data(), &size, 0, wide.data(), 0, nullptr));
    } else {
      png = WritePng(c.format, c.pixels, w, h);
    }
    for (PixelLayout layout : {PixelLayout::RGBA, PixelLayout::BGRA}) {
      for (bool keepAlpha : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (layout == PixelLayout::BGRA ? " bgra" : " rgba") + (keepAlpha ? " alpha" : ""));
        DecodedImage whole, banded;
        std::string error;
        ASSERT_TRUE(DecodePng(png, layout, keepAlpha, whole, error)) << error;
        platform::PngRowDecoder rows;
        ASSERT_TRUE(rows.Begin(png, layout, keepAlpha, banded, error)) << error;
        EXPECT_EQ(banded.width, w);
        EXPECT_EQ(banded.height, h);
        int calls = 0;
        while (!rows.Done()) {
          ASSERT_TRUE(rows.Next(3, error)) << error;
          ASSERT_LE(rows.RowsDone(), h);
          ASSERT_LT(++calls, 10);
        }
        if (!(c.format & PNG_FORMAT_FLAG_LINEAR)) {
          EXPECT_EQ(calls, 4);  // 11 rows in bands of three
        }
        EXPECT_EQ(rows.RowsDone(), h);
        EXPECT_TRUE(banded.pixels == whole.pixels);
        EXPECT_EQ(banded.opaque, whole.opaque);
        EXPECT_TRUE(banded.alpha == whole.alpha);
        EXPECT_EQ(banded.layout, layout);
      }
    }
  }
}

// A broken picture fails in Begin or in a later band, never passes, and leaves no pixels.
TEST(PngRowDecoder, BrokenPicturesFailOnTheWay) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    DecodedImage img;
    img.pixels.assign(100, 7);
    std::string error;
    platform::PngRowDecoder rows;
    bool ok = rows.Begin(c.bytes, PixelLayout::RGBA, true, img, error, c.maxSide);
    for (int i = 0; ok && !rows.Done() && i < 100; ++i) ok = rows.Next(1, error);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(img.pixels.empty());
    EXPECT_EQ(img.width, 0);
    EXPECT_FALSE(rows.Next(1, error));  // and stays failed
  }
}
