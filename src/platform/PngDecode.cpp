#include "platform/PngDecode.h"

#include <png.h>

#include <algorithm>
#include <utility>

namespace platform {

bool PngSize(std::span<const uint8_t> b, int& w, int& h) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (b[static_cast<size_t>(i)] != sig[i]) return false;
  auto be32 = [&](size_t o) { return (uint32_t(b[o]) << 24) | (uint32_t(b[o + 1]) << 16) | (uint32_t(b[o + 2]) << 8) | b[o + 3]; };
  uint32_t W = be32(16), H = be32(20);
  if (W == 0 || H == 0 || W > 65535 || H > 65535) return false;
  w = static_cast<int>(W);
  h = static_cast<int>(H);
  return true;
}

bool DecodePng(std::span<const uint8_t> png, PixelLayout layout, bool keepAlpha, DecodedImage& out, std::string& error,
               int maxSide) {
  out.width = out.height = 0;
  out.opaque = false;
  out.alpha.clear();
  out.layout = layout;
  int w = 0, h = 0;
  if (!PngSize(png, w, h)) {
    error = "not a PNG picture";
    out.pixels.clear();
    return false;
  }
  if (w > maxSide || h > maxSide) {
    error = "picture of " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " + std::to_string(maxSide);
    out.pixels.clear();
    return false;
  }
  // libpng's simplified reader: it catches its own errors (no longjmp through our frames) and
  // converts every colour type and bit depth to 8-bit RGBA or BGRA as it goes.
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, png.data(), png.size())) {
    error = img.message[0] ? img.message : "unreadable PNG header";
    png_image_free(&img);
    out.pixels.clear();
    return false;
  }
  img.format = layout == PixelLayout::RGBA ? PNG_FORMAT_RGBA : PNG_FORMAT_BGRA;
  const size_t bytes = PNG_IMAGE_SIZE(img);
  // resize() within the old size writes nothing: a recycled buffer is used as it is.
  out.pixels.resize(bytes);
  if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
    error = img.message[0] ? img.message : "broken PNG data";
    png_image_free(&img);
    out.pixels.clear();
    return false;
  }
  out.width = static_cast<int>(img.width);
  out.height = static_cast<int>(img.height);
  const size_t n = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
  bool opaque = true;
  const uint8_t* p = out.pixels.data() + 3;  // alpha is the fourth byte in both orders
  for (size_t i = 0; i < n && opaque; ++i) opaque = p[i * 4] == 255;
  out.opaque = opaque;
  if (keepAlpha && !opaque) {
    out.alpha.resize(n);
    for (size_t i = 0; i < n; ++i) out.alpha[i] = p[i * 4];
  }
  return true;
}

void SwapRedBlue(DecodedImage& img) {
  const size_t n = img.pixels.size() / 4;
  for (size_t i = 0; i < n; ++i) std::swap(img.pixels[i * 4], img.pixels[i * 4 + 2]);
  img.layout = img.layout == PixelLayout::RGBA ? PixelLayout::BGRA : PixelLayout::RGBA;
}

}  // namespace platform
