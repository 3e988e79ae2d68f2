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
TEST(PngDecode, BrokenPicturesAreRefused) {
  const auto good = WritePng(PNG_FORMAT_RGBA, kColours, 3, 2);
  auto flipped = good;
  for (size_t i = 40; i < flipped.size() - 12; ++i) flipped[i] ^= 0x5a;  // the image data
  std::vector<uint8_t> huge = WritePng(PNG_FORMAT_RGBA, std::vector<uint8_t>(20 * 4 * 1, 9), 20, 1);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int maxSide;
  };
  const Case cases[] = {
      {"empty", {}, 8192},
      {"not a PNG", std::vector<uint8_t>(64, 'x'), 8192},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 33), 8192},
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)), 8192},
      {"scrambled data", flipped, 8192},
      {"wider than allowed", huge, 16},
  };
  for (const Case& c : cases) {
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
