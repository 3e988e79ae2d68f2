/*
 * Stands in for window, graphics and sound with plain bookkeeping. The texture loaders find a
 * size, then go through Add, which keeps two maps in step: id to size and key to id. Text is
 * measured by arithmetic instead of a font, so results repeat exactly. Audio turns paths into ids
 * and remembers what was asked to play, and OpenURL only records the address.
 */
#include "platform/headless/HeadlessBackend.h"

#include <fstream>

#include "platform/Log.h"

namespace platform {
namespace {

// Counts code points of UTF-8 text; CJK glyphs are full width, others about half.
float TextWidthEm(const std::string& s) {
  float em = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes; 0xE4 >> 4 is 14, so
    // three. A sequence cut off at the end moves `i` past the size and ends the loop without
    // reading further.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    em += len >= 3 ? 1.0f : 0.55f;
    i += len;
  }
  return em;
}

}  // namespace

TextureId HeadlessRenderer::Add(const std::string& key, int w, int h) {
  // The first texture under a key wins: a later call gets the same id and its own size is ignored.
  if (auto it = mByKey.find(key); it != mByKey.end()) return it->second;
  // Ids count up from 1 and are not reused after a release, which leaves 0 free to mean failure.
  TextureId id = mNext++;
  mTextures[id] = {key, w, h};
  mByKey[key] = id;
  return id;
}

TextureId HeadlessRenderer::LoadTexture(const std::string& path) {
  if (auto it = mByKey.find(path); it != mByKey.end()) return it->second;
  std::ifstream f(path, std::ios::binary);
  if (!f) return 0;
  std::vector<uint8_t> head(32);
  f.read(reinterpret_cast<char*>(head.data()), 32);
  // A file shorter than 32 bytes must not pass its zero padding off as header data.
  head.resize(static_cast<size_t>(f.gcount()));
  int w = 0, h = 0;
  if (!PngSize(head, w, h)) return 0;
  return Add(path, w, h);
}

TextureId HeadlessRenderer::LoadTextureFromMemory(const std::string& key, std::span<const uint8_t> png) {
  if (auto it = mByKey.find(key); it != mByKey.end()) return it->second;
  int w = 0, h = 0;
  if (!PngSize(png, w, h)) return 0;
  return Add(key, w, h);
}

TextureId HeadlessRenderer::CreateTextureFromImage(const std::string& key, DecodedImage& img) {
  if (auto it = mByKey.find(key); it != mByKey.end()) return it->second;
  if (img.width <= 0 || img.height <= 0) return 0;
  return Add(key, img.width, img.height);
}

TextureId HeadlessRenderer::CreateTexture(const std::string& key, int w, int h, std::span<const uint8_t> rgba) {
  // Four bytes per pixel: 2 by 3 needs at least 24. Widening before the multiplication keeps large
  // sizes from overflowing int.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return 0;
  return Add(key, w, h);
}

bool HeadlessRenderer::TextureSize(TextureId id, int& w, int& h) const {
  auto it = mTextures.find(id);
  if (it == mTextures.end()) return false;
  w = it->second.w;
  h = it->second.h;
  return true;
}

void HeadlessRenderer::ReleaseTexture(TextureId id) {
  auto it = mTextures.find(id);
  if (it == mTextures.end()) return;
  // The key goes first because it is read from the entry erased next. Loading that key again then
  // yields a new id.
  mByKey.erase(it->second.key);
  mTextures.erase(it);
}

Vec2 HeadlessRenderer::MeasureText(const std::string& utf8, const TextStyle& style) {
  // Split on newlines and wrap at wrapWidth with fixed metrics.
  float lineH = style.size * 1.2f * style.lineSpacing;
  float maxW = 0;
  int lines = 0;
  size_t start = 0;
  // `<=` makes empty text count as one line and a trailing newline add an empty one.
  while (start <= utf8.size()) {
    size_t nl = utf8.find('\n', start);
    std::string line = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    float w = TextWidthEm(line) * style.size;
    if (style.wrapWidth > 0 && w > style.wrapWidth) {
      // With size 20 and wrapWidth 100, ten ASCII letters measure 5.5 em, or 110, giving 1 + 1 = 2
      // lines of width 100. An exact multiple is rounded up too: 200 gives 3.
      int n = static_cast<int>(w / style.wrapWidth) + 1;
      lines += n;
      maxW = std::max(maxW, style.wrapWidth);
    } else {
      lines += 1;
      maxW = std::max(maxW, w);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return {maxW + 2 * style.outlineWidth, lines * lineH + 2 * style.outlineWidth};
}

TextImage HeadlessRenderer::RenderText(const std::string& utf8, const TextStyle& style) {
  Vec2 s = MeasureText(utf8, style);
  ++mStats.texts;
  // No texture is made; the size is rounded to whole pixels.
  return {0, static_cast<int>(s.x + 0.5f), static_cast<int>(s.y + 0.5f)};
}

SoundId HeadlessAudio::LoadSound(const std::string& path) {
  // An id is the path's index in mPaths, which only grows, so ids stay valid. The file itself is
  // not checked.
  for (size_t i = 0; i < mPaths.size(); ++i)
    if (mPaths[i] == path) return static_cast<SoundId>(i);
  mPaths.push_back(path);
  return static_cast<SoundId>(mPaths.size() - 1);
}

int HeadlessAudio::PlaySound(SoundId id, float, bool) {
  if (id < 0 || static_cast<size_t>(id) >= mPaths.size()) return -1;
  // A muted play still returns 0, as a heard one does; only the record is skipped.
  if (!mSoundMuted) played.push_back(mPaths[static_cast<size_t>(id)]);
  return 0;
}

void HeadlessAudio::PlayMusic(SoundId id, float, bool) {
  if (id < 0 || static_cast<size_t>(id) >= mPaths.size()) return;
  // Stored even while muted, so PlayingMusic names the track again once music is unmuted.
  mMusic = id;
}

std::string HeadlessAudio::PlayingMusic() const {
  return mMusic >= 0 && !mMusicMuted ? mPaths[static_cast<size_t>(mMusic)] : std::string{};
}

bool HeadlessBackend::OpenURL(const std::string& url) {
  Log::Info("[Headless] no browser to open " + url);
  mOpenedURLs.push_back(url);
  return false;
}

}  // namespace platform
