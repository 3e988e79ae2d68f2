/*
 * Builds scene bundles and their PNG images byte by byte in memory, so tests need no image library
 * or stored assets. Pixels become a PNG through the chunk and checksum helpers; the finished
 * images are the blobs that the writer places after a fixed header, an offset table and the JSON
 * text. The two formats differ in byte order: bundle numbers go out low byte first, PNG numbers
 * high byte first. The sample scene ties it together, its JSON pointing at blobs and nodes by
 * position.
 */
#include "content/BundleWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace content_test {

namespace {
void Put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 0; i < 4; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>& o, uint64_t v) {
  for (int i = 0; i < 8; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutBE32(std::vector<uint8_t>& o, uint32_t v) {
  for (int i = 3; i >= 0; --i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Bitwise CRC-32 as PNG uses it. The mask is all ones when the low bit is set and zero otherwise,
// which replaces a branch. Inverting on entry and exit lets an earlier result be passed as crc to
// continue over more bytes.
uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
// The length counts the data alone, while the checksum covers the type and the data, hence the
// joined buffer. The type must have at least four characters.
void Chunk(std::vector<uint8_t>& o, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(o, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> td(type, type + 4);
  td.insert(td.end(), data.begin(), data.end());
  o.insert(o.end(), td.begin(), td.end());
  PutBE32(o, Crc32(td.data(), td.size()));
}
}  // namespace

std::vector<uint8_t> MakePng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, static_cast<uint32_t>(w));
  PutBE32(ihdr, static_cast<uint32_t>(h));
  // Eight bits per channel, colour type 6 (RGBA), then the standard compression and filter methods
  // and no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // Every PNG row starts with a filter byte; 0 means the pixels follow unchanged. A 64 by 48
    // image thus gives 48 * (1 + 256) = 12336 raw bytes.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) raw.insert(raw.end(), {r, g, b, a});
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // A stored block holds at most 65535 bytes because its length has 16 bits. The loop body runs at
  // least once, so even empty input gets the final block that deflate needs.
  do {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    // The length is repeated with its bits inverted: 12336 is 0x3030, so the four bytes are 30 30
    // CF CF.
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed bytes, filter bytes included, which closes the zlib stream.
  uint32_t s1 = 1, s2 = 0;
  for (uint8_t c : raw) {
    s1 = (s1 + c) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  PutBE32(z, (s2 << 16) | s1);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

std::vector<uint8_t> BundleWriter::Write() const {
  std::string text = rawHeader.empty() ? header.dump() : rawHeader;
  std::vector<uint8_t> out = {'S', 'W', 'B', 'U', 'N', 'D', 'L', 'E'};
  Put32(out, 1);
  Put32(out, static_cast<uint32_t>(text.size()));
  Put32(out, static_cast<uint32_t>(blobs.size()));
  // Offsets count from the start of the file: 20 bytes of fixed header (8 + 3 * 4), 16 per table
  // entry, then the text. Three blobs and 1000 bytes of text put the first blob at 1068.
  uint64_t offset = 20 + 16 * blobs.size() + text.size();
  for (const auto& b : blobs) {
    Put64(out, offset);
    Put64(out, b.size());
    offset += b.size();
  }
  out.insert(out.end(), text.begin(), text.end());
  // Same order as the table and no padding, as the offsets assume.
  for (const auto& b : blobs) out.insert(out.end(), b.begin(), b.end());
  return out;
}

BundleWriter KitchenBundle() {
  using nlohmann::json;
  BundleWriter w;
  // Sprites name these by index, and their width and height must match the sizes given here.
  w.blobs = {MakePng(64, 48, 90, 90, 90), MakePng(12, 4), MakePng(8, 8, 30, 160, 60)};
  json square = json::array({json::array({-3, -2}), json::array({3, -2}), json::array({3, 2}), json::array({-3, 2})});
  // Nodes refer to each other by position in the list: 0 is the root, 1 the background, 2 to 4 the
  // hidden items, 5 the patch. Moving or inserting a node means updating parent, hiddenItems,
  // backgroundItem and patchItemGO; -1 stands for none.
  w.header = {
      {"name", "kitchen"},
      {"sceneWidth", 1024},
      {"sceneHeight", 768},
      {"pixelsPerUnit", 2},
      {"sprites",
       json::array({{{"name", "background"}, {"blob", 0}, {"width", 64}, {"height", 48}, {"pivot", {0.5, 0.5}}},
                    {{"name", "knife"}, {"blob", 1}, {"width", 12}, {"height", 4}, {"pivot", {0.5, 0.5}}},
                    {{"name", "cup"}, {"blob", 2}, {"width", 8}, {"height", 8}}})},
      {"nodes",
       json::array({
           {{"name", "kitchen"},
            {"parent", -1},
            {"components",
             json::array({{{"type", "HOGameSceneManager"},
                           {"sceneWidth", 1024},
                           {"sceneHeight", 768},
                           {"hiddenItems", {2, 3, 4}},
                           {"backgroundItem", 1}}})}},
           {{"name", "background"}, {"parent", 0}, {"pos", {512, 384, 10}}, {"sprite", 0}, {"sortOrder", 0},
            {"components", json::array({{{"type", "HOGameBackground"}}})}},
           {{"name", "knife_item01_diff1_layout_1"}, {"parent", 1}, {"pos", {300, 200, 0}}, {"rot", 15},
            {"scale", {1, 1}}, {"sprite", 1}, {"sortOrder", 40}, {"color", {1, 1, 1, 1}}, {"polygon", square},
            {"components", json::array({{{"type", "HOGameHiddenItem"}, {"itemName", "knife"}, {"patchItemGO", -1}}})}},
           {{"name", "cup_item01_diff1_layout_1"}, {"parent", 1}, {"pos", {600, 500}}, {"sprite", 2},
            {"sortOrder", 41}, {"polygon", square},
            {"components", json::array({{{"type", "HOGameHiddenItem"}, {"itemName", "cup"}, {"patchItemGO", 5}}})}},
           {{"name", "cup_silhouette_1_1"}, {"parent", 1}, {"pos", {700, 100}}, {"sprite", 2}, {"active", false},
            {"material", "silhouette"}, {"polygon", square},
            {"components", json::array({{{"type", "HOGameHiddenItem"}, {"itemName", "cup"}}})}},
           {{"name", "cup_patch"}, {"parent", 3}, {"pos", {0, 0}}, {"sprite", 2},
            {"components", json::array({{{"type", "HOGameHiddenItemPatch"}}})}},
       })},
      {"contents", {{"pairs", {{1, 1}}}, {"silhouettePairs", {{1, 1}}}}},
  };
  return w;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Binary mode keeps the bytes unchanged, and truncating leaves no tail of a longer old file.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace content_test
