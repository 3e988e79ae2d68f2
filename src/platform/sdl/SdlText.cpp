/*
 * Opens a usable font, breaks text into lines and draws them into an RGBA image. The TextEngine
 * constructor tries the font paths in order and keeps the first file that passes TryFont; its
 * bytes stay in mFile, from which Font opens each size, weight and outline variant on demand.
 * Layout measures and wraps text into a TextLayout, and Rasterize then needs that layout together
 * with the same style. Both start by trimming the shared font map, so a TTF_Font pointer must not
 * be kept from one public call to the next.
 */
#include "platform/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/Log.h"

namespace platform::sdl {
namespace {

// TrimFonts empties the map once it holds 22, because one Rasterize can open two more, fill and
// outline: at most 21 + 2 = 23 are open.
constexpr int kMaxFonts = 24;  // open (size, bold, outline) variants kept at once

// Judges by the lead byte alone; Utf8Next checks that the continuation bytes really follow.
size_t SeqLen(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c >> 5) == 0x6) return 2;
  if ((c >> 4) == 0xE) return 3;
  if ((c >> 3) == 0x1E) return 4;
  return 1;  // stray continuation or invalid lead byte
}

bool IsSpace(uint32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Scripts written without spaces: a line may break between any two of their characters.
bool IsCjk(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Marks that may not begin a line (closing brackets, stops, commas).
bool NoLineStart(uint32_t c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF1A:
    case 0xFF1B: case 0xFF09: case 0x300D: case 0x300F: case 0x300B: case 0x3009: case 0x3011:
    case 0x201D: case 0x2019: case 0x2026: case 0x30FC: case 0xFF5E:
    case ',': case '.': case '!': case '?': case ':': case ';': case ')': case ']': case '%':
      return true;
    default:
      return false;
  }
}

// Marks that may not end a line (opening brackets and quotes).
bool NoLineEnd(uint32_t c) {
  switch (c) {
    case 0xFF08: case 0x300C: case 0x300E: case 0x300A: case 0x3008: case 0x3010: case 0x201C:
    case 0x2018: case '(': case '[':
      return true;
    default:
      return false;
  }
}

std::string TrimRight(const std::string& s) {
  size_t e = s.size();
  while (e > 0 && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(0, e);
}

// Straight-alpha "over" of one coverage surface onto the canvas, tinted with `c`.
void CompositeOver(std::vector<uint8_t>& dst, int dw, int dh, SDL_Surface* src, int x0, int y0, Color c) {
  if (!src) return;
  if (SDL_MUSTLOCK(src)) SDL_LockSurface(src);
  // SDL_ttf's blended text comes as ARGB8888, where the alpha is simply the top byte; other
  // formats take the slower SDL_GetRGBA route.
  const bool argb = src->format->format == SDL_PIXELFORMAT_ARGB8888;
  const float cr = Clamp01(c.r) * 255.f, cg = Clamp01(c.g) * 255.f, cb = Clamp01(c.b) * 255.f;
  // A NaN alpha counts as opaque.
  const float ca = std::isnan(c.a) ? 1.f : Clamp01(c.a);
  for (int y = 0; y < src->h; ++y) {
    int dy = y0 + y;
    // Glyph surfaces may hang over the canvas, with negative offsets too; what falls outside is
    // skipped.
    if (dy < 0 || dy >= dh) continue;
    const uint8_t* row = static_cast<const uint8_t*>(src->pixels) + static_cast<ptrdiff_t>(y) * src->pitch;
    for (int x = 0; x < src->w; ++x) {
      int dx = x0 + x;
      if (dx < 0 || dx >= dw) continue;
      uint8_t a8;
      if (argb) {
        uint32_t p;
        // Copied out bytewise, since a row pointer carries no promise of alignment for a uint32_t.
        SDL_memcpy(&p, row + x * 4, 4);
        a8 = static_cast<uint8_t>(p >> 24);
      } else {
        uint32_t p = 0;
        SDL_memcpy(&p, row + x * src->format->BytesPerPixel, src->format->BytesPerPixel);
        uint8_t r, g, b;
        SDL_GetRGBA(p, src->format, &r, &g, &b, &a8);
      }
      if (a8 == 0) continue;
      // Only the coverage is taken from the surface. Its own colour is ignored, which is why
      // Rasterize can render in white and tint here.
      float sa = a8 / 255.f * ca;
      uint8_t* d = &dst[(static_cast<size_t>(dy) * static_cast<size_t>(dw) + static_cast<size_t>(dx)) * 4];
      float da = d[3] / 255.f;
      // Half-covered white over half-covered black: oa = 0.5 + 0.5 * 0.5 = 0.75, and the colour is
      // 255 * 0.5 / 0.75 = 170. Dividing by oa keeps the stored colour free of premultiplication.
      float oa = sa + da * (1 - sa);
      if (oa <= 0) continue;
      auto mix = [&](float s, uint8_t dv) {
        float v = (s * sa + dv * da * (1 - sa)) / oa;
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 255.f)));
      };
      d[0] = mix(cr, d[0]);
      d[1] = mix(cg, d[1]);
      d[2] = mix(cb, d[2]);
      d[3] = static_cast<uint8_t>(std::lround(oa * 255.f));
    }
  }
  if (SDL_MUSTLOCK(src)) SDL_UnlockSurface(src);
}

}  // namespace

// Moves on by at least one byte while i is inside the string, which is what lets the loops in Wrap
// end. A sequence that is cut off or has a bad continuation byte advances by one byte only.
size_t Utf8Next(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  size_t len = SeqLen(static_cast<unsigned char>(s[i]));
  if (i + len > s.size()) return i + 1;
  for (size_t k = 1; k < len; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return i + 1;
  return i + len;
}

uint32_t Utf8At(const std::string& s, size_t i) {
  if (i >= s.size()) return 0;
  size_t n = Utf8Next(s, i) - i;
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
  uint32_t c0 = b(0);
  // One byte at or above 0x80 can only be a broken sequence, so it reads as the replacement
  // character U+FFFD.
  if (n == 1) return c0 < 0x80 ? c0 : 0xFFFD;
  if (n == 2) return ((c0 & 0x1F) << 6) | (b(1) & 0x3F);
  // The bytes E4 B8 AD give 0x4000 | 0xE00 | 0x2D = 0x4E2D.
  if (n == 3) return ((c0 & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((c0 & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

TextEngine::TextEngine(const std::vector<std::string>& fontPaths) {
  // When this fails mFile stays empty, so Font returns null and every layout comes out with zero
  // size.
  if (TTF_Init() != 0) {
    Log::Error(std::string("[Text] SDL_ttf does not initialise: ") + TTF_GetError());
    return;
  }
  std::string refused;  // the fonts passed over, with why
  // Stops at the first font that passes; the reasons of those before it are gathered into one
  // message.
  for (const std::string& path : fontPaths) {
    std::string why;
    if (TryFont(path, &why)) break;
    refused += (refused.empty() ? "" : "; ") + ("'" + path + "' " + why);
  }
  if (mFile.Empty())
    Log::Error("[Text] no usable font (" + (refused.empty() ? std::string("none given") : refused) +
               "); texts will not be drawn");
  else if (!refused.empty())
    Log::Warn("[Text] font " + refused + "; drawing with '" + mPath + "'");
}

bool FontFile::Open(const std::string& path, std::string* why) {
  // Drops any earlier file first, so a failed Open leaves the object empty.
  Close();
  // Opened at the end so that tellg gives the size.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (path.empty() || !f) {
    *why = "is missing";
    return false;
  }
  std::streamoff n = f.tellg();
  // The bound of 1 GiB also keeps the size within the int that Font passes to SDL_RWFromConstMem.
  if (n <= 0 || n >= (std::streamoff(1) << 30)) {
    *why = n <= 0 ? "is empty" : "is too large";
    return false;
  }
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  // Any failure in here falls through to the plain read below. The size is compared with the
  // stream's, because the path is opened a second time and might lead to a changed file.
  if (int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == n) {
      void* m = ::mmap(nullptr, static_cast<size_t>(n), PROT_READ, MAP_PRIVATE, fd, 0);
      if (m != MAP_FAILED) {
        mMap = m;
        mSize = static_cast<size_t>(n);
      }
    }
    ::close(fd);
    // The mapping outlives the descriptor closed just above.
    if (mMap) return true;
  }
#endif
  mRead.resize(static_cast<size_t>(n));
  f.seekg(0);
  if (!f.read(reinterpret_cast<char*>(mRead.data()), n)) {
    // mSize is still 0 here; this also gives back the buffer, whose contents are incomplete.
    Close();
    *why = "cannot be read";
    return false;
  }
  mSize = mRead.size();
  return true;
}

void FontFile::Close() {
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
  // Needs the old mSize, so it comes before the reset.
  if (mMap) ::munmap(mMap, mSize);
#endif
  mMap = nullptr;
  mSize = 0;
  mRead.clear();
  mRead.shrink_to_fit();
}

bool TextEngine::TryFont(const std::string& path, std::string* why) {
  mReportedFailure = false;
  if (!mFile.Open(path, why)) return false;
  // It must open, hold the glyphs the game draws (digits, Latin, Chinese) and draw them: a
  // damaged file can open and still have no usable outlines.
  mReportedFailure = true;  // this probe reports its own failure, in the one line above
  // Goes through Font like later text does, so a font that passes leaves its 24-pixel variant in
  // mFonts ready for use.
  TTF_Font* probe = Font(24, false, 0);
  bool ok = probe != nullptr;
  if (!ok) *why = std::string("does not open as a font (") + TTF_GetError() + ")";
  for (uint32_t cp : {uint32_t{'0'}, uint32_t{'A'}, uint32_t{0x4E2D}}) {  // 0, A, 中
    if (!ok) break;
    if (!TTF_GlyphIsProvided32(probe, cp)) {
      ok = false;
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
      *why = std::string("lacks the glyph ") + hex;
    }
  }
  if (ok) {
    // The escaped bytes are the UTF-8 form of U+4E2D, the third glyph checked above.
    SDL_Surface* s = TTF_RenderUTF8_Blended(probe, "0A\xE4\xB8\xAD", SDL_Color{255, 255, 255, 255});
    ok = s && s->w > 0 && s->h > 0;
    if (s) SDL_FreeSurface(s);
    if (!ok) *why = std::string("does not draw (") + TTF_GetError() + ")";
  }
  // Cleared so that a later failure to open a variant is logged again.
  mReportedFailure = false;
  if (!ok) {
    // The open fonts read from mFile's bytes, so they are closed before the file is; the map must
    // be empty before the next candidate, or Font would return a stale pointer.
    for (auto& [k, font] : mFonts) TTF_CloseFont(font);
    mFonts.clear();
    mFile.Close();
    return false;
  }
  mPath = path;
  return true;
}

TextEngine::~TextEngine() {
  // Fonts go before TTF_Quit. mFile is a member and is destroyed after this body, so its bytes
  // outlast them.
  for (auto& [k, f] : mFonts) TTF_CloseFont(f);
  mFonts.clear();
  TTF_Quit();
}

int TextEngine::PixelSize(const TextStyle& style) {
  float s = style.size;
  // A size that is not finite becomes 24; others are rounded and limited, so 17.5 gives 18 and 0
  // gives 1.
  if (!std::isfinite(s)) s = 24;
  return std::clamp(static_cast<int>(std::lround(s)), 1, 400);
}

int TextEngine::OutlinePixels(const TextStyle& style) {
  float o = style.outlineWidth;
  if (!std::isfinite(o) || o <= 0) return 0;
  // Widths below half a pixel round to 0, which means no outline at all.
  return std::clamp(static_cast<int>(std::lround(o)), 0, 24);
}

// The map owns the fonts, and callers must not close them. Null means that there is no font file
// or that this variant does not open.
TTF_Font* TextEngine::Font(int px, bool bold, int outline) {
  if (mFile.Empty()) return nullptr;
  auto key = std::make_tuple(px, bold, outline);
  if (auto it = mFonts.find(key); it != mFonts.end()) return it->second;
  // Wraps the bytes without copying them, so mFile must stay open as long as the font. The 1 below
  // hands the stream to SDL_ttf, which closes it with the font.
  SDL_RWops* rw = SDL_RWFromConstMem(mFile.Data(), static_cast<int>(mFile.Size()));
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (!f) {
    // Logged once, since texts may ask for the same font over and over.
    if (!mReportedFailure) Log::Error(std::string("[Text] cannot open the font: ") + TTF_GetError());
    mReportedFailure = true;
    return nullptr;
  }
  TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
  if (outline > 0) TTF_SetFontOutline(f, outline);
  mFonts[key] = f;
  return f;
}

void TextEngine::TrimFonts() {
  // Rarely used sizes come and go; close them all rather than grow without bound. Called only
  // at the start of a public operation, so no font in use is ever closed.
  if (static_cast<int>(mFonts.size()) < kMaxFonts - 2) return;
  for (auto& [k, f] : mFonts) TTF_CloseFont(f);
  mFonts.clear();
}

int TextEngine::Width(TTF_Font* f, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  // Text that cannot be measured counts as zero wide.
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Fills each line greedily with as much as fits in maxW. At least one line is returned, so an
// empty paragraph keeps its blank line.
std::vector<std::string> TextEngine::Wrap(TTF_Font* f, const std::string& para, int maxW) {
  std::vector<std::string> out;
  const size_t n = para.size();
  size_t start = 0;
  for (;;) {
    // Spaces are skipped only at the start of a continued line; the paragraph's own indent stays.
    if (!out.empty())
      while (start < n && IsSpace(Utf8At(para, start))) start = Utf8Next(para, start);
    if (start >= n) {
      if (out.empty()) out.emplace_back();
      break;
    }
    std::string rest = para.substr(start);
    // Trailing blanks are left out of the measurement, so a space at the end never forces a break.
    if (Width(f, TrimRight(rest)) <= maxW) {
      out.push_back(TrimRight(rest));
      break;
    }
    // The furthest break opportunity whose line still fits.
    size_t best = std::string::npos;
    uint32_t prev = Utf8At(para, start);
    for (size_t b = Utf8Next(para, start); b < n; b = Utf8Next(para, b)) {
      uint32_t cur = Utf8At(para, b);
      // A break falls before b. In "ab cd" that is index 3, the c, and the space before it is
      // trimmed from the line "ab". Next to a CJK character no space is needed, but the
      // punctuation rules apply.
      bool opportunity = (IsSpace(prev) && !IsSpace(cur)) ||
                         ((IsCjk(prev) || IsCjk(cur)) && !IsSpace(cur) && !NoLineStart(cur) && !NoLineEnd(prev));
      prev = cur;
      if (!opportunity) continue;
      // Longer prefixes are taken to be wider still, so the search ends at the first one that does
      // not fit.
      if (Width(f, TrimRight(para.substr(start, b - start))) > maxW) break;
      best = b;
    }
    if (best == std::string::npos) {
      // One word longer than the line: break it between characters, at least one per line.
      best = Utf8Next(para, start);
      // best already covers one character, so a line moves forward even when that character is
      // wider than maxW. The punctuation rules do not apply to these forced breaks.
      for (size_t b = Utf8Next(para, best); b <= n; b = Utf8Next(para, b)) {
        if (Width(f, para.substr(start, b - start)) > maxW) break;
        best = b;
        // Utf8Next stays at n once it gets there, so without this the loop would not end.
        if (b == n) break;
      }
    }
    out.push_back(TrimRight(para.substr(start, best - start)));
    start = best;
  }
  return out;
}

TextLayout TextEngine::Layout(const std::string& utf8, const TextStyle& style) {
  TextLayout L;
  TrimFonts();
  const int px = PixelSize(style);
  L.outline = OutlinePixels(style);
  TTF_Font* f = Font(px, style.bold, 0);
  // Without a font the width and height stay 0, and Rasterize then produces an empty buffer.
  if (!f) return L;
  float spacing = std::isfinite(style.lineSpacing) ? std::clamp(style.lineSpacing, 0.1f, 10.f) : 1.f;
  L.lineHeight = TTF_FontHeight(f);
  // At least one pixel, even with very tight spacing.
  L.step = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(f) * spacing)));
  int wrap = 0;
  // The wrap width includes the outline on both sides: 200 with an outline of 3 leaves 194 for the
  // glyphs. Zero, negative or non-finite widths turn wrapping off.
  if (std::isfinite(style.wrapWidth) && style.wrapWidth > 0)
    wrap = std::max(1, static_cast<int>(style.wrapWidth) - 2 * L.outline);
  size_t start = 0;
  for (;;) {
    size_t nl = utf8.find('\n', start);
    // A trailing newline yields an empty last line, and an empty string yields one empty line. So
    // L.lines has at least one entry, which the height below relies on.
    std::string para = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (wrap > 0) {
      for (auto& line : Wrap(f, para, wrap)) L.lines.push_back(std::move(line));
    } else {
      L.lines.push_back(std::move(para));
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  int maxW = 0;
  for (auto& line : L.lines) {
    L.widths.push_back(Width(f, line));
    maxW = std::max(maxW, L.widths.back());
  }
  L.width = maxW > 0 ? maxW + 2 * L.outline : 0;
  // Three lines with a step of 30, a line height of 28 and an outline of 2 give 2 * 30 + 28 + 4 =
  // 92. Text whose lines are all empty has zero width but keeps this height.
  L.height = static_cast<int>(L.lines.size() - 1) * L.step + L.lineHeight + 2 * L.outline;
  return L;
}

void TextEngine::Rasterize(const TextLayout& L, const TextStyle& style, std::vector<uint8_t>& rgba) {
  // Sized before the early returns, so the buffer matches the layout even when nothing gets drawn.
  rgba.assign(static_cast<size_t>(L.width) * static_cast<size_t>(L.height) * 4, 0);
  if (L.width <= 0 || L.height <= 0) return;
  TrimFonts();
  const int px = PixelSize(style);
  TTF_Font* fill = Font(px, style.bold, 0);
  TTF_Font* outline = L.outline > 0 ? Font(px, style.bold, L.outline) : nullptr;
  if (!fill) return;
  const SDL_Color white{255, 255, 255, 255};
  auto lineX = [&](size_t i) {
    int inner = L.width - 2 * L.outline;
    switch (style.align) {
      // In an image 110 wide with an outline of 5, a line of 40 starts at 5 + (100 - 40) / 2 = 35;
      // aligned right it would start at 65.
      case TextAlign::Center: return L.outline + (inner - L.widths[i]) / 2;
      case TextAlign::Right: return L.outline + inner - L.widths[i];
      case TextAlign::Left: break;
    }
    return L.outline;
  };
  // All outlines first, so that a line's outline never covers the fill of the line above.
  for (int pass = outline ? 0 : 1; pass < 2; ++pass) {
    TTF_Font* font = pass == 0 ? outline : fill;
    Color tint = pass == 0 ? style.outlineColor : style.color;
    for (size_t i = 0; i < L.lines.size(); ++i) {
      if (L.lines[i].empty()) continue;
      SDL_Surface* s = TTF_RenderUTF8_Blended(font, L.lines[i].c_str(), white);
      if (!s) continue;
      int x = lineX(i), y = L.outline + static_cast<int>(i) * L.step;
      // The outline's glyphs are larger by the stroke on every side: centre them on the fill.
      x -= (s->w - L.widths[i]) / 2 * (pass == 0 ? 1 : 0);
      // An outline surface 6 pixels taller than the line moves up by 3; the fill pass multiplies
      // the shift by 0 and stays put.
      y -= (s->h - L.lineHeight) / 2 * (pass == 0 ? 1 : 0);
      CompositeOver(rgba, L.width, L.height, s, x, y, tint);
      SDL_FreeSurface(s);
    }
  }
}

}  // namespace platform::sdl
