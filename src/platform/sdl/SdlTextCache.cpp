/*
 * Remembers measured and rendered texts, so that a repeated string costs only a lookup. Entries
 * live in the list mTextLru, most recent first, and mTextCache maps each key to its list node;
 * mTextBytes adds up the pixel bytes of their textures. MeasureText creates an entry with its size
 * alone, and RenderText builds on that, adding the texture at the first draw. TrimTextCache evicts
 * from the far end by entry count and bytes.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/sdl/SdlConvert.h"
#include "platform/sdl/SdlText.h"

namespace platform::sdl {

// ---- text ----------------------------------------------------------------------------------
namespace {

std::string TextKey(const std::string& text, const TextStyle& s) {
  // Style fields are few and fixed; their exact bits make the key.
  std::string k;
  k.reserve(text.size() + 64);
  auto put = [&](const void* p, size_t n) { k.append(static_cast<const char*>(p), n); };
  put(&s.size, sizeof s.size);
  put(&s.color, sizeof s.color);
  put(&s.align, sizeof s.align);
  put(&s.bold, sizeof s.bold);
  put(&s.outlineWidth, sizeof s.outlineWidth);
  put(&s.outlineColor, sizeof s.outlineColor);
  put(&s.wrapWidth, sizeof s.wrapWidth);
  put(&s.lineSpacing, sizeof s.lineSpacing);
  // The text comes last, after fields of fixed length, so its bytes cannot be mistaken for style.
  k += text;
  return k;
}

}  // namespace

void SdlRenderer::SetTextCacheLimits(size_t entries, size_t bytes) {
  mTextMaxEntries = std::max<size_t>(entries, 1);
  mTextMaxBytes = bytes;
  TrimTextCache();
}

SdlRenderer::TextEntry* SdlRenderer::FindText(const std::string& key) {
  auto it = mTextCache.find(key);
  if (it == mTextCache.end()) return nullptr;
  // splice relinks the node without moving it, so the iterators held in mTextCache stay valid.
  mTextLru.splice(mTextLru.begin(), mTextLru, it->second);  // now most recent
  it->second->lastFrame = mFrame;
  return &*it->second;
}

void SdlRenderer::TrimTextCache() {
  // Evict from the least recent end, but never a text used in this frame or the one before:
  // an image handed out stays drawable at least that long, even if that overruns the bound.
  while (!mTextLru.empty() && (mTextCache.size() > mTextMaxEntries || mTextBytes > mTextMaxBytes)) {
    TextEntry& e = mTextLru.back();
    // In frame 10, entries used in 9 or 10 stay and one from 8 may go. The list is ordered by use,
    // so once one must stay, so must those ahead of it.
    if (e.lastFrame + 1 >= mFrame) break;
    if (e.texture) ReleaseTexture(e.texture);
    mTextBytes -= e.bytes;
    // e lives in the list node, so its key is used here before pop_back destroys it.
    mTextCache.erase(e.key);
    mTextLru.pop_back();
  }
}

Vec2 SdlRenderer::MeasureText(const std::string& utf8, const TextStyle& style) {
  std::string key = TextKey(utf8, style);
  if (TextEntry* e = FindText(key)) return e->size;
  TextLayout L = mText->Layout(utf8, style);
  TextEntry e;
  e.key = key;
  e.size = {static_cast<float>(L.width), static_cast<float>(L.height)};
  e.lastFrame = mFrame;
  mTextLru.push_front(std::move(e));
  mTextCache[key] = mTextLru.begin();
  TrimTextCache();
  // The new entry carries the current frame, so the trim above cannot have evicted it.
  return mTextLru.front().size;
}

TextImage SdlRenderer::RenderText(const std::string& utf8, const TextStyle& style) {
  ++mStats.texts;
  std::string key = TextKey(utf8, style);
  TextEntry* e = FindText(key);
  if (!e) {
    MeasureText(utf8, style);
    e = FindText(key);
    if (!e) return {};
  }
  if (e->texture && !mTextures.count(e->texture)) e->texture = 0;  // released by someone
  if (!e->texture && e->size.x > 0 && e->size.y > 0) {
    // The entry keeps only the size, so the lines are laid out again here.
    TextLayout L = mText->Layout(utf8, style);
    std::vector<uint8_t> rgba;
    mText->Rasterize(L, style, rgba);
    ++mTextRasters;
    if (L.width > 0 && L.height > 0) {
      e->texture = AddTexture({}, L.width, L.height, rgba.data(), L.width * 4);
      if (e->texture) {
        e->bytes = rgba.size();
        mTextBytes += e->bytes;
      }
    }
    TrimTextCache();
    // Looked up afresh, because trimming can free list nodes.
    e = FindText(key);
    if (!e) return {};
  }
  return {e->texture, static_cast<int>(e->size.x), static_cast<int>(e->size.y)};
}

}  // namespace platform::sdl
