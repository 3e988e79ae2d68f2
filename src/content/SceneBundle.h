#pragma once
// Scene bundles: one file holding a scene template (object tree, components by type name,
// sprite pictures as PNG blobs, hit polygons). See docs/scene-bundle-format.md.
//
// ReadSceneBundle is strict: every length, offset, count, index and number is checked against
// the file before use. A bundle that fails any check is rejected whole with one error text
// naming the problem; nothing is half-read.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

namespace korvix {

struct SceneBundleLimits {
  static constexpr uint32_t kVersion = 1;
  static constexpr uint32_t kMaxBlobs = 4096;
  static constexpr size_t kMaxHeaderBytes = 16u << 20;
  static constexpr size_t kMaxSprites = 4096;
  static constexpr size_t kMaxNodes = 20000;
  static constexpr size_t kMaxComponentsPerNode = 32;
  static constexpr size_t kMinPolygonPoints = 3;
  static constexpr size_t kMaxPolygonPoints = 64;
  static constexpr int kMaxTextureSide = 8192;
  static constexpr int kMaxJsonDepth = 32;
  static constexpr double kMaxCoordinate = 1e6;  // positions and polygon points, world units
  static constexpr double kMaxScale = 1e4;
};

struct BundleSprite {
  std::string name;
  int blob = 0;
  int width = 0, height = 0;  // pixels
  platform::Vec2 pivot{0.5f, 0.5f};
};

struct BundleComponent {
  std::string type;
  nlohmann::json fields;  // the whole component object (its "type" included)
};

struct BundleNode {
  std::string name;
  int parent = -1;
  platform::Vec3 pos{};
  float rot = 0;
  platform::Vec2 scale{1, 1};
  bool active = true;
  int sprite = -1;
  int sortOrder = 0;
  platform::Color color{1, 1, 1, 1};
  std::string material = "plain";  // "plain" or "silhouette"
  std::vector<platform::Vec2> polygon;  // empty = no collider
  std::vector<BundleComponent> components;
};

struct SceneBundle {
  std::string name;
  float sceneWidth = 0, sceneHeight = 0, pixelsPerUnit = 1;
  std::vector<BundleSprite> sprites;
  std::vector<BundleNode> nodes;  // tree order; node 0 is the root
  std::vector<std::pair<int, int>> pairs, silhouettePairs;  // optional "contents"

  std::vector<uint8_t> bytes;                         // the whole file
  std::vector<std::pair<uint64_t, uint64_t>> blobs;   // offset, length (checked)
  std::span<const uint8_t> Blob(int index) const;
};

struct SceneBundleReadResult {
  std::shared_ptr<const SceneBundle> bundle;  // null on failure
  std::string error;                          // why it was rejected
};

SceneBundleReadResult ReadSceneBundle(std::vector<uint8_t> bytes);

}  // namespace korvix
