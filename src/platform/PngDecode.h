#pragma once
// PNG pictures decoded into memory, in the byte order the renderer's textures use, so that an
// upload is one copy. Decoding is thread-safe (one picture per call) and reuses the buffer of
// the image it is given: a loader that recycles its images touches no fresh pages.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Byte order of one 32-bit pixel in memory.
enum class PixelLayout : uint8_t { RGBA, BGRA };

struct DecodedImage {
  int width = 0, height = 0;
  PixelLayout layout = PixelLayout::RGBA;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, rows packed; empty when only sized
  bool opaque = false;          // every pixel has alpha 255
  std::vector<uint8_t> alpha;   // one byte per pixel: only when asked for and not opaque
};

// Width and height from the PNG header. False when it is not a PNG or a side is 0 or huge.
bool PngSize(std::span<const uint8_t> png, int& width, int& height);

// Decodes `png` into `out` (its buffers are reused). With `keepAlpha` the alpha plane is
// copied out as well (silhouettes are drawn from it). False with `error` set when the bytes
// are not a whole, valid PNG or a side exceeds `maxSide`; `out` then holds no picture.
bool DecodePng(std::span<const uint8_t> png, PixelLayout layout, bool keepAlpha, DecodedImage& out,
               std::string& error, int maxSide = 8192);

// One PNG decoded a band of rows at a time, so that a thread that must keep drawing frames
// (a build without threads) can spread a large picture over several of them. The pixels,
// opacity and alpha plane come out as DecodePng's. Pictures whose rows need more than one
// pass or a colour conversion (interlaced, 16-bit, a gamma other than sRGB's) decode whole
// inside Begin(). `png` and `out` must outlive the decoder.
class PngRowDecoder {
 public:
  PngRowDecoder();
  ~PngRowDecoder();
  PngRowDecoder(const PngRowDecoder&) = delete;
  PngRowDecoder& operator=(const PngRowDecoder&) = delete;

  // Reads the header and sizes `out` (its buffer reused). False with `error` set when the bytes
  // are not a PNG this game can draw; `out` then holds no picture.
  bool Begin(std::span<const uint8_t> png, PixelLayout layout, bool keepAlpha, DecodedImage& out, std::string& error,
             int maxSide = 8192);
  // Decodes up to `rows` more rows. False with `error` set when the data breaks off or is
  // corrupt; `out` then holds no picture.
  bool Next(int rows, std::string& error);
  int RowsDone() const;
  bool Done() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> m;
};

// The pixels of `img` in the other byte order (red and blue swapped), in place.
void SwapRedBlue(DecodedImage& img);

}  // namespace platform
