#pragma once
// Text layout and rasterising with SDL_ttf: one font file, opened once per (pixel size, bold,
// outline); lines broken at explicit newlines and, with a wrap width, between words and
// between CJK characters (never before a closing or after an opening punctuation mark).
// Lines are rendered one by one and composited with straight alpha into an RGBA image, the
// outline under the fill, so MeasureText and the image always agree.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Renderer.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::sdl {

struct TextLayout {
  std::vector<std::string> lines;
  std::vector<int> widths;  // of each line's fill, pixels
  int width = 0, height = 0;  // the whole image, outline included
  int step = 0;               // from one line's top to the next
  int lineHeight = 0;
  int outline = 0;
};

// A font file's bytes, mapped read-only where the system can: only the tables and the glyphs
// drawn are then read into memory (a level's texts touch a small part of a 5 MB Chinese
// font), and the pages stay the file's, shared with the system's cache. Read whole where it
// cannot be mapped.
class FontFile {
 public:
  FontFile() = default;
  ~FontFile() { Close(); }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  // False with why in *why (missing, empty, too large, unreadable).
  bool Open(const std::string& path, std::string* why);
  void Close();
  const uint8_t* Data() const { return mMap ? static_cast<const uint8_t*>(mMap) : mRead.data(); }
  size_t Size() const { return mSize; }
  bool Empty() const { return mSize == 0; }
  bool Mapped() const { return mMap != nullptr; }

 private:
  void* mMap = nullptr;
  size_t mSize = 0;
  std::vector<uint8_t> mRead;
};

class TextEngine {
 public:
  // Takes the first of `fontPaths` that opens and draws (Latin and Chinese); a damaged or
  // missing one before it is named in one log line. With none usable no text is drawn.
  explicit TextEngine(const std::vector<std::string>& fontPaths);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  bool Loaded() const { return !mFile.Empty(); }
  const std::string& FontPath() const { return mPath; }
  TextLayout Layout(const std::string& utf8, const TextStyle& style);
  // Fills `rgba` (width*height*4, rows top-down) with the laid-out text.
  void Rasterize(const TextLayout& layout, const TextStyle& style, std::vector<uint8_t>& rgba);

  // Sanitised metrics of a style (size in whole pixels, outline in whole pixels).
  static int PixelSize(const TextStyle& style);
  static int OutlinePixels(const TextStyle& style);

 private:
  TTF_Font* Font(int px, bool bold, int outline);
  void TrimFonts();
  int Width(TTF_Font* f, const std::string& s);
  std::vector<std::string> Wrap(TTF_Font* f, const std::string& paragraph, int maxW);

  // The font's bytes when it opens and draws; "" otherwise, with why in *why.
  bool TryFont(const std::string& path, std::string* why);

  FontFile mFile;
  std::string mPath;
  std::map<std::tuple<int, bool, int>, TTF_Font*> mFonts;
  bool mReportedFailure = false;
};

// UTF-8 helpers (tolerant of broken input: a bad byte counts as one code point).
size_t Utf8Next(const std::string& s, size_t i);
uint32_t Utf8At(const std::string& s, size_t i);

}  // namespace platform::sdl
