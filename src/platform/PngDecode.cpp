#include "platform/PngDecode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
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

// ---- row by row ---------------------------------------------------------------------------
//
// libpng's full reader reports errors by longjmp: every call into it sits in one of the small
// functions below, which hold no object with a destructor between setjmp and the calls.

struct PngRowDecoder::Impl {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::span<const uint8_t> src;
  size_t pos = 0;
  DecodedImage* out = nullptr;
  bool keepAlpha = false;
  bool opaque = true;
  bool done = false;
  bool failed = false;
  int rows = 0;
  char message[200] = {};

  ~Impl() { Close(); }
  void Close() {
    if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    png = nullptr;
    info = nullptr;
  }
};

namespace {

using RowImpl = PngRowDecoder::Impl;

void OnPngError(png_structp p, png_const_charp msg) {
  auto* m = static_cast<RowImpl*>(png_get_error_ptr(p));
  std::snprintf(m->message, sizeof m->message, "%s", msg && *msg ? msg : "broken PNG data");
  png_longjmp(p, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp p, png_bytep data, size_t len) {
  auto* m = static_cast<RowImpl*>(png_get_io_ptr(p));
  if (len > m->src.size() - m->pos) png_error(p, "the picture's data breaks off");
  std::memcpy(data, m->src.data() + m->pos, len);
  m->pos += len;
}

// Reads the header and sets the conversions that give 8-bit RGBA (or BGRA) rows as the
// simplified reader does. 1: the rows can be read one by one; 0: this kind decodes whole
// (its rows need passes or a conversion the simplified reader does its own way); -1: broken.
int SetUpRows(RowImpl* m, PixelLayout layout) {
  if (setjmp(png_jmpbuf(m->png))) return -1;
  png_set_read_fn(m->png, m, OnPngRead);
  png_read_info(m->png, m->info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(m->png, m->info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (depth > 8 || interlace != PNG_INTERLACE_NONE) return 0;
  png_fixed_point gamma = 0;
  if (png_get_gAMA_fixed(m->png, m->info, &gamma) && (gamma < 45000 || gamma > 46000)) return 0;
  const bool trns = png_get_valid(m->png, m->info, PNG_INFO_tRNS) != 0;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(m->png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(m->png);
  if (trns) png_set_tRNS_to_alpha(m->png);
  if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(m->png);
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !trns) png_set_filler(m->png, 0xff, PNG_FILLER_AFTER);
  if (layout == PixelLayout::BGRA) png_set_bgr(m->png);
  png_read_update_info(m->png, m->info);
  return png_get_rowbytes(m->png, m->info) == static_cast<size_t>(w) * 4 ? 1 : 0;
}

int ReadRows(RowImpl* m, uint8_t* first, size_t stride, int count) {
  if (setjmp(png_jmpbuf(m->png))) return -1;
  for (int y = 0; y < count; ++y) png_read_row(m->png, first + static_cast<size_t>(y) * stride, nullptr);
  return 0;
}

void NoPicture(DecodedImage& out) {
  out.width = out.height = 0;
  out.opaque = false;
  out.pixels.clear();
  out.alpha.clear();
}

}  // namespace

PngRowDecoder::PngRowDecoder() : m(std::make_unique<Impl>()) {}
PngRowDecoder::~PngRowDecoder() = default;

bool PngRowDecoder::Begin(std::span<const uint8_t> png, PixelLayout layout, bool keepAlpha, DecodedImage& out,
                          std::string& error, int maxSide) {
  m = std::make_unique<Impl>();
  out.width = out.height = 0;
  out.opaque = false;
  out.alpha.clear();
  out.layout = layout;
  int w = 0, h = 0;
  // The checks and messages of DecodePng, which also takes every picture this reader passes on.
  if (!PngSize(png, w, h) || w > maxSide || h > maxSide) {
    m->done = m->failed = true;
    return DecodePng(png, layout, keepAlpha, out, error, maxSide);
  }
  m->src = png;
  m->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, m.get(), OnPngError, OnPngWarning);
  if (m->png) m->info = png_create_info_struct(m->png);
  const int how = m->info ? SetUpRows(m.get(), layout) : 0;
  if (how < 0) {
    error = m->message;
    m->Close();
    m->done = m->failed = true;
    NoPicture(out);
    return false;
  }
  if (how == 0) {
    m->Close();
    m->done = true;
    const bool ok = DecodePng(png, layout, keepAlpha, out, error, maxSide);
    m->failed = !ok;
    m->rows = ok ? out.height : 0;
    return ok;
  }
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  out.pixels.resize(n * 4);  // within the old size: nothing written, the buffer reused
  if (keepAlpha) out.alpha.resize(n);
  out.width = w;
  out.height = h;
  m->out = &out;
  m->keepAlpha = keepAlpha;
  return true;
}

bool PngRowDecoder::Next(int rows, std::string& error) {
  if (m->done) {
    if (m->failed) error = "the picture did not decode";
    return !m->failed;
  }
  DecodedImage& out = *m->out;
  const int count = std::clamp(rows, 1, out.height - m->rows);
  const size_t stride = static_cast<size_t>(out.width) * 4;
  uint8_t* first = out.pixels.data() + static_cast<size_t>(m->rows) * stride;
  if (ReadRows(m.get(), first, stride, count) < 0) {
    error = m->message;
    m->Close();
    m->done = m->failed = true;
    NoPicture(out);
    return false;
  }
  // Opacity and the alpha plane of the new rows (alpha is the fourth byte in both orders).
  const size_t n = static_cast<size_t>(out.width) * static_cast<size_t>(count);
  const size_t at = static_cast<size_t>(out.width) * static_cast<size_t>(m->rows);
  bool opaque = m->opaque;
  for (size_t i = 0; i < n && opaque; ++i) opaque = first[i * 4 + 3] == 255;
  m->opaque = opaque;
  if (m->keepAlpha)
    for (size_t i = 0; i < n; ++i) out.alpha[at + i] = first[i * 4 + 3];
  m->rows += count;
  if (m->rows == out.height) {
    out.opaque = m->opaque;
    if (out.opaque) out.alpha.clear();
    m->Close();
    m->done = true;
  }
  return true;
}

int PngRowDecoder::RowsDone() const { return m->rows; }
bool PngRowDecoder::Done() const { return m->done; }

void SwapRedBlue(DecodedImage& img) {
  const size_t n = img.pixels.size() / 4;
  for (size_t i = 0; i < n; ++i) std::swap(img.pixels[i * 4], img.pixels[i * 4 + 2]);
  img.layout = img.layout == PixelLayout::RGBA ? PixelLayout::BGRA : PixelLayout::RGBA;
}

}  // namespace platform
