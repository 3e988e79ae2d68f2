// The scene bundle reader on any bytes: it either rejects them with a reason or hands back a
// bundle whose every index and blob lies inside what it read.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "content/SceneBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Quiet();
  korvix::SceneBundleReadResult r = korvix::ReadSceneBundle(std::vector<uint8_t>(data, data + size));
  if (!r.bundle) {
    FUZZ_CHECK(!r.error.empty());
    return 0;
  }
  const korvix::SceneBundle& b = *r.bundle;
  for (auto [offset, length] : b.blobs) FUZZ_CHECK(offset <= b.bytes.size() && length <= b.bytes.size() - offset);
  for (const auto& s : b.sprites) {
    FUZZ_CHECK(s.blob >= 0 && static_cast<size_t>(s.blob) < b.blobs.size());
    FUZZ_CHECK(s.width > 0 && s.height > 0);
  }
  FUZZ_CHECK(!b.nodes.empty());
  for (size_t i = 0; i < b.nodes.size(); ++i) {
    const auto& n = b.nodes[i];
    FUZZ_CHECK(i == 0 ? n.parent == -1 : (n.parent >= 0 && static_cast<size_t>(n.parent) < i));
    FUZZ_CHECK(n.sprite >= -1 && n.sprite < static_cast<int>(b.sprites.size()));
    FUZZ_CHECK(n.polygon.empty() || n.polygon.size() >= korvix::SceneBundleLimits::kMinPolygonPoints);
  }
  return 0;
}
