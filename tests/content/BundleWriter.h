#pragma once
// Makes scene bundle files for tests: a JSON header plus PNG blobs laid out as the game's
// bundle format says, and a small valid PNG maker (stored deflate blocks, no compression).
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace content_test {

std::vector<uint8_t> MakePng(int width, int height, uint8_t r = 200, uint8_t g = 80, uint8_t b = 40, uint8_t a = 255);

struct BundleWriter {
  nlohmann::json header;
  std::string rawHeader;  // used instead of header.dump() when set (for texts JSON cannot hold)
  std::vector<std::vector<uint8_t>> blobs;
  std::vector<uint8_t> Write() const;
};

// A small good scene: root "kitchen" (scene manager), a background, and three hidden items with
// sprites, polygons and components that name other nodes.
BundleWriter KitchenBundle();

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

}  // namespace content_test
