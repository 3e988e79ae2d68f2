/*
 * Reads a scene bundle from memory: a fixed header, a table of blobs, a JSON header and the PNG
 * pictures the table points to. ReadSceneBundle checks sizes and offsets before it touches what
 * they describe, then the nesting of the JSON, then its values. Sprites are read before nodes,
 * because nodes refer to them by index. Reader does the typed field access and keeps the first
 * error for the result. Reading stops at the first problem, and the bundle is handed out only when
 * everything has passed.
 */
#include "content/SceneBundle.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>

namespace korvix {

using nlohmann::json;

namespace {

// Eight bytes without a terminating zero, so it is compared with memcmp and not as a string.
constexpr uint8_t kMagic[8] = {'S', 'W', 'B', 'U', 'N', 'D', 'L', 'E'};
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// 8 bytes of magic, then three 32-bit numbers: version at 8, header length at 12, blob count at
// 16.
constexpr size_t kFixedHeader = 20;
// A 64-bit offset followed by a 64-bit length.
constexpr size_t kBlobEntry = 16;

// Little-endian, put together byte by byte, so the address needs no alignment and the host's byte
// order does not matter: 2C 01 00 00 gives 300. The casts come before the shifts because a byte
// promotes to a signed int, which a shift by 24 could overflow.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint64_t U64(const uint8_t* p) { return static_cast<uint64_t>(U32(p)) | static_cast<uint64_t>(U32(p + 4)) << 32; }
// PNG stores its numbers with the highest byte first: 00 00 01 2C gives 300.
uint32_t BigU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         static_cast<uint32_t>(p[3]);
}

// Deepest nesting of arrays and objects in JSON text (strings skipped), so that a header built
// to exhaust the parser's stack is refused before parsing.
int JsonDepth(const char* s, size_t n) {
  // "[[1],{}]" gives 2. Brackets are counted without matching their kinds; malformed text is left
  // for the parser to reject.
  int depth = 0, maxDepth = 0;
  bool inString = false, escape = false;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string and brackets behind it stay uncounted.
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') maxDepth = std::max(maxDepth, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return maxDepth;
}

// Reads typed values out of the header; the first problem is kept with its field path.
struct Reader {
  std::string error;
  // Returns false so that callers can return the call directly. Later messages are dropped, which
  // leaves the one closest to the cause.
  bool Fail(const std::string& path, const std::string& what) {
    if (error.empty()) error = path + ": " + what;
    return false;
  }

  // An absent optional key leaves out untouched, so the caller's default stands. Both bounds are
  // inclusive and must fit an int, since the value is narrowed after the check.
  bool Int(const json& obj, const char* key, const std::string& path, int& out, bool required, long lo, long hi) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? Fail(path + "." + key, "missing") : true;
    if (!it->is_number_integer()) return Fail(path + "." + key, "expected an integer");
    // Large unsigned values are capped instead of wrapped. A plain cast would turn
    // 18446744073709551615 into -1, which a node's sprite field accepts; capped, it fails the
    // range check.
    long long v = it->is_number_unsigned() ? static_cast<long long>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX))
                                           : it->get<long long>();
    if (v < lo || v > hi)
      return Fail(path + "." + key, std::to_string(v) + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<int>(v);
    return true;
  }

  bool Number(const json& v, const std::string& path, float& out, double limit) {
    if (!v.is_number()) return Fail(path, "expected a number");
    double d = v.get<double>();
    // Has to come before the limit check, because a comparison with NaN is false and would let it
    // through.
    if (!std::isfinite(d)) return Fail(path, "not a finite number");
    if (std::fabs(d) > limit) return Fail(path, "magnitude beyond " + std::to_string(limit));
    out = static_cast<float>(d);
    return true;
  }

  // Looks up the key and leaves the checks to the overload above; an absent optional key keeps the
  // value already in out.
  bool Number(const json& obj, const char* key, const std::string& path, float& out, bool required, double limit) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? Fail(path + "." + key, "missing") : true;
    return Number(*it, path + "." + key, out, limit);
  }

  // A fixed-size array of numbers; `sizes` lists the accepted lengths.
  bool Numbers(const json& obj, const char* key, const std::string& path, float* out, std::initializer_list<size_t> sizes,
               double limit, size_t* gotSize = nullptr) {
    // An absent array is fine and keeps the caller's defaults. The out buffer must have room for
    // the largest accepted length, and a bad element in the middle leaves the earlier ones already
    // written.
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string p = path + "." + key;
    if (!it->is_array()) return Fail(p, "expected an array");
    bool sizeOk = false;
    for (size_t s : sizes) sizeOk |= (it->size() == s);
    if (!sizeOk) return Fail(p, "wrong number of values (" + std::to_string(it->size()) + ")");
    for (size_t i = 0; i < it->size(); ++i)
      if (!Number((*it)[i], p + "[" + std::to_string(i) + "]", out[i], limit)) return false;
    if (gotSize) *gotSize = it->size();
    return true;
  }

  bool String(const json& obj, const char* key, const std::string& path, std::string& out, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) return required ? Fail(path + "." + key, "missing") : true;
    if (!it->is_string()) return Fail(path + "." + key, "expected a text");
    out = it->get<std::string>();
    return true;
  }

  bool Pairs(const json& obj, const char* key, const std::string& path, std::vector<std::pair<int, int>>& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    std::string p = path + "." + key;
    if (!it->is_array()) return Fail(p, "expected an array");
    if (it->size() > 10000) return Fail(p, "too many pairs");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& e = (*it)[i];
      if (!e.is_array() || e.size() != 2 || !e[0].is_number_integer() || !e[1].is_number_integer())
        return Fail(p + "[" + std::to_string(i) + "]", "expected [diff, layout]");
      // An unsigned value too large for long long turns negative here, so the check for a < 0 or b
      // < 0 refuses it too.
      long long a = e[0].get<long long>(), b = e[1].get<long long>();
      if (a < 0 || a > 1000 || b < 0 || b > 1000) return Fail(p + "[" + std::to_string(i) + "]", "out of range");
      out.emplace_back(static_cast<int>(a), static_cast<int>(b));
    }
    return true;
  }
};

bool ReadSprite(Reader& r, const json& j, size_t index, size_t blobCount, BundleSprite& s) {
  std::string path = "sprites[" + std::to_string(index) + "]";
  if (!j.is_object()) return r.Fail(path, "expected an object");
  if (!r.String(j, "name", path, s.name, true)) return false;
  if (s.name.empty()) return r.Fail(path + ".name", "empty");
  // With no blobs the range is 0..-1, so every index is refused and a sprite cannot exist without
  // a picture.
  if (!r.Int(j, "blob", path, s.blob, true, 0, static_cast<long>(blobCount) - 1)) return false;
  if (!r.Int(j, "width", path, s.width, true, 1, SceneBundleLimits::kMaxTextureSide)) return false;
  if (!r.Int(j, "height", path, s.height, true, 1, SceneBundleLimits::kMaxTextureSide)) return false;
  // The centre is used when the header gives no pivot.
  float pivot[2] = {0.5f, 0.5f};
  if (!r.Numbers(j, "pivot", path, pivot, {2}, 100)) return false;
  s.pivot = {pivot[0], pivot[1]};
  return true;
}

bool ReadNode(Reader& r, const json& j, size_t index, size_t spriteCount, BundleNode& n) {
  std::string path = "nodes[" + std::to_string(index) + "]";
  if (!j.is_object()) return r.Fail(path, "expected an object");
  if (!r.String(j, "name", path, n.name, true)) return false;
  // The full int range is let through here, so that a wrong parent gets the clearer messages
  // below.
  if (!r.Int(j, "parent", path, n.parent, true, INT32_MIN, INT32_MAX)) return false;
  if (index == 0 && n.parent != -1) return r.Fail(path + ".parent", "the root must have parent -1");
  // Parents come before their children: node 3 may name 0, 1 or 2. This rules out cycles and a
  // second root, and lets the tree be built in one pass.
  if (index > 0 && (n.parent < 0 || n.parent >= static_cast<int>(index)))
    return r.Fail(path + ".parent", std::to_string(n.parent) + " does not name an earlier node");
  // With only two values given, z stays 0.
  float pos[3] = {0, 0, 0};
  if (!r.Numbers(j, "pos", path, pos, {2, 3}, SceneBundleLimits::kMaxCoordinate)) return false;
  n.pos = {pos[0], pos[1], pos[2]};
  if (!r.Number(j, "rot", path, n.rot, false, 1e6)) return false;
  float scale[2] = {1, 1};
  if (!r.Numbers(j, "scale", path, scale, {2}, SceneBundleLimits::kMaxScale)) return false;
  n.scale = {scale[0], scale[1]};
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) return r.Fail(path + ".active", "expected true or false");
    n.active = it->get<bool>();
  }
  // -1 stands for no sprite; otherwise the index must lie within the sprites already read, so with
  // 4 sprites 3 is the highest.
  if (!r.Int(j, "sprite", path, n.sprite, false, -1, static_cast<long>(spriteCount) - 1)) return false;
  if (!r.Int(j, "sortOrder", path, n.sortOrder, false, -32768, 32767)) return false;
  float color[4] = {1, 1, 1, 1};
  if (!r.Numbers(j, "color", path, color, {4}, 1.0)) return false;
  // Numbers limits only the magnitude, so -0.5 gets past it and is refused here.
  for (int i = 0; i < 4; ++i)
    if (color[i] < 0) return r.Fail(path + ".color", "values must lie in 0..1");
  n.color = {color[0], color[1], color[2], color[3]};
  if (!r.String(j, "material", path, n.material, false)) return false;
  // Runs also when the key is absent, so the default in BundleNode has to be one of these two
  // names.
  if (n.material != "plain" && n.material != "silhouette")
    return r.Fail(path + ".material", "unknown material \"" + n.material + "\"");
  if (auto it = j.find("polygon"); it != j.end()) {
    std::string p = path + ".polygon";
    if (!it->is_array()) return r.Fail(p, "expected an array of points");
    if (it->size() < SceneBundleLimits::kMinPolygonPoints || it->size() > SceneBundleLimits::kMaxPolygonPoints)
      return r.Fail(p, std::to_string(it->size()) + " points (3 to 64 allowed)");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& pt = (*it)[i];
      std::string pp = p + "[" + std::to_string(i) + "]";
      if (!pt.is_array() || pt.size() != 2) return r.Fail(pp, "expected [x, y]");
      float x = 0, y = 0;
      if (!r.Number(pt[0], pp, x, SceneBundleLimits::kMaxCoordinate)) return false;
      if (!r.Number(pt[1], pp, y, SceneBundleLimits::kMaxCoordinate)) return false;
      n.polygon.push_back({x, y});
    }
  }
  if (auto it = j.find("components"); it != j.end()) {
    std::string p = path + ".components";
    if (!it->is_array()) return r.Fail(p, "expected an array");
    if (it->size() > SceneBundleLimits::kMaxComponentsPerNode) return r.Fail(p, "too many components");
    for (size_t i = 0; i < it->size(); ++i) {
      const json& c = (*it)[i];
      std::string cp = p + "[" + std::to_string(i) + "]";
      if (!c.is_object()) return r.Fail(cp, "expected an object");
      BundleComponent bc;
      if (!r.String(c, "type", cp, bc.type, true)) return false;
      if (bc.type.empty()) return r.Fail(cp + ".type", "empty");
      // The whole object is kept, "type" included. Neither an unknown type nor the other fields
      // are checked here, so whoever builds the component has to do it.
      bc.fields = c;
      n.components.push_back(std::move(bc));
    }
  }
  return true;
}

}  // namespace

// The span points into the bundle's own bytes and is valid only while the bundle lives and its
// bytes stay unchanged. An index outside the table gives an empty span.
std::span<const uint8_t> SceneBundle::Blob(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= blobs.size()) return {};
  return {bytes.data() + blobs[index].first, static_cast<size_t>(blobs[index].second)};
}

SceneBundleReadResult ReadSceneBundle(std::vector<uint8_t> bytes) {
  SceneBundleReadResult out;
  // Returns a copy of out with the message set; out.bundle is assigned only at the very end, so a
  // failed read never carries a half-filled bundle.
  auto fail = [&out](std::string why) {
    out.error = std::move(why);
    return out;
  };
  auto bundle = std::make_shared<SceneBundle>();
  bundle->bytes = std::move(bytes);
  const uint64_t size = bundle->bytes.size();
  // Must come before the fixed fields are read, since the last of them ends at byte 20.
  if (size < kFixedHeader) return fail("file of " + std::to_string(size) + " bytes is too short for a bundle");
  const uint8_t* d = bundle->bytes.data();
  if (std::memcmp(d, kMagic, 8) != 0) return fail("not a scene bundle (wrong magic)");
  uint32_t version = U32(d + 8);
  if (version != SceneBundleLimits::kVersion) return fail("unsupported bundle version " + std::to_string(version));
  // Held in 64 bits, like the blob count, so that the sums below cannot wrap.
  uint64_t headerLength = U32(d + 12);
  uint64_t blobCount = U32(d + 16);
  if (blobCount > SceneBundleLimits::kMaxBlobs) return fail("blob count " + std::to_string(blobCount) + " is too large");
  // Three blobs put the end of the table at 20 + 3 * 16 = 68; a JSON header of 500 bytes then ends
  // at 568, the lowest offset a blob may have.
  uint64_t tableEnd = kFixedHeader + kBlobEntry * blobCount;
  if (tableEnd > size) return fail("blob table of " + std::to_string(blobCount) + " entries runs past the end of the file");
  if (headerLength == 0) return fail("empty header");
  if (headerLength > SceneBundleLimits::kMaxHeaderBytes) return fail("header length " + std::to_string(headerLength) + " is too large");
  uint64_t headerEnd = tableEnd + headerLength;
  if (headerEnd > size)
    return fail("header length " + std::to_string(headerLength) + " runs past the end of the file (" + std::to_string(size) + " bytes)");

  for (uint64_t i = 0; i < blobCount; ++i) {
    const uint8_t* e = d + kFixedHeader + kBlobEntry * i;
    uint64_t off = U64(e), len = U64(e + 8);
    std::string tag = "blob " + std::to_string(i);
    if (off < headerEnd) return fail(tag + " overlaps the header");
    // Subtracts instead of adding because off + len could wrap: 600 plus 2^64 - 500 would come out
    // as 100 and look fine. Checking off first keeps size - off from going below zero.
    if (off > size || len > size - off) return fail(tag + " runs past the end of the file");
    // Signature, chunk length and type, and the 13 bytes of IHDR data make 29 bytes. The sprite
    // check below relies on this minimum when it reads the picture's size.
    if (len < 8 + 8 + 13 || std::memcmp(d + off, kPngSignature, 8) != 0) return fail(tag + " is not a PNG picture");
    bundle->blobs.emplace_back(off, len);
  }

  const char* text = reinterpret_cast<const char*>(d + tableEnd);
  // The text has no terminating zero, so both this scan and the parser are given its length.
  if (JsonDepth(text, headerLength) > SceneBundleLimits::kMaxJsonDepth) return fail("header nested too deeply");
  // With exceptions off, bad JSON comes back as a discarded value, which the next line tests.
  json h = json::parse(text, text + headerLength, nullptr, /*allow_exceptions=*/false);
  if (h.is_discarded()) return fail("header is not valid JSON");
  if (!h.is_object()) return fail("header is not a JSON object");

  Reader r;
  SceneBundle& b = *bundle;
  // The || chain stops at the first failing field, whose message is then in r.error.
  if (!r.String(h, "name", "header", b.name, true) || !r.Number(h, "sceneWidth", "header", b.sceneWidth, true, 1e5) ||
      !r.Number(h, "sceneHeight", "header", b.sceneHeight, true, 1e5) ||
      !r.Number(h, "pixelsPerUnit", "header", b.pixelsPerUnit, false, 1e4))
    return fail(r.error);
  if (b.name.empty()) return fail("header.name: empty");
  // Number accepts zero and negative values within its limit, so they have to be refused here.
  if (b.sceneWidth <= 0 || b.sceneHeight <= 0) return fail("header: scene size must be positive");
  if (b.pixelsPerUnit <= 0) return fail("header.pixelsPerUnit: must be positive");

  auto sprites = h.find("sprites");
  // A bundle may leave out its sprites, but not its nodes.
  if (sprites != h.end()) {
    if (!sprites->is_array()) return fail("sprites: expected an array");
    if (sprites->size() > SceneBundleLimits::kMaxSprites) return fail("sprites: too many (" + std::to_string(sprites->size()) + ")");
    std::set<std::string> names;
    for (size_t i = 0; i < sprites->size(); ++i) {
      BundleSprite s;
      if (!ReadSprite(r, (*sprites)[i], i, b.blobs.size(), s)) return fail(r.error);
      if (!names.insert(s.name).second) return fail("sprites[" + std::to_string(i) + "].name: \"" + s.name + "\" used twice");
      // The picture must be what the header says it is.
      auto blob = b.Blob(s.blob);
      // Skips the PNG signature. From here the chunk length is at 0, its type at 4, the width at 8
      // and the height at 12. ReadSprite has checked the blob index, so the span is not empty.
      const uint8_t* ihdr = blob.data() + 8;
      if (BigU32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0)
        return fail("sprites[" + std::to_string(i) + "]: blob " + std::to_string(s.blob) + " has no PNG header chunk");
      uint32_t pw = BigU32(ihdr + 8), ph = BigU32(ihdr + 12);
      // Only the sizes are compared; the pixels are not decoded here, so a picture damaged further
      // on still passes.
      if (pw != static_cast<uint32_t>(s.width) || ph != static_cast<uint32_t>(s.height))
        return fail("sprites[" + std::to_string(i) + "]: picture is " + std::to_string(pw) + "x" + std::to_string(ph) +
                    ", header says " + std::to_string(s.width) + "x" + std::to_string(s.height));
      b.sprites.push_back(std::move(s));
    }
  }

  auto nodes = h.find("nodes");
  if (nodes == h.end() || !nodes->is_array() || nodes->empty()) return fail("nodes: expected a non-empty array");
  if (nodes->size() > SceneBundleLimits::kMaxNodes) return fail("nodes: too many (" + std::to_string(nodes->size()) + ")");
  b.nodes.reserve(nodes->size());
  for (size_t i = 0; i < nodes->size(); ++i) {
    BundleNode n;
    // Takes the number of sprites read so far, so the sprite loop has to be finished by now.
    if (!ReadNode(r, (*nodes)[i], i, b.sprites.size(), n)) return fail(r.error);
    b.nodes.push_back(std::move(n));
  }

  if (auto c = h.find("contents"); c != h.end()) {
    if (!c->is_object()) return fail("contents: expected an object");
    // Either list may be absent and then stays empty.
    if (!r.Pairs(*c, "pairs", "contents", b.pairs) || !r.Pairs(*c, "silhouettePairs", "contents", b.silhouettePairs))
      return fail(r.error);
  }

  out.bundle = std::move(bundle);
  return out;
}

}  // namespace korvix
