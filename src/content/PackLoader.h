#pragma once
// Numbered sprite packs shipped with the game: the text resource "packCollection<N>" lists the
// pictures of pack N, {"PackSprites": ["packs/3/a.png", ...], "pixelsPerUnit": 100}.
// Loading a pack releases the pictures of earlier packs that nobody holds any more.
#include <memory>
#include <string>
#include <vector>

#include "platform/Renderer.h"
#include "platform/scene2d/Sprite.h"

namespace korvix {

struct PackCollection {
  std::vector<platform::SpritePtr> PackSprites;
  int SpritesCount() const { return static_cast<int>(PackSprites.size()); }
  // The sprite at `num`, or null outside the pack.
  platform::SpritePtr GetSpriteByNum(int num) const;
};

class PackLoader {
 public:
  static constexpr const char* kResourcePrefix = "packCollection";
  // Null (logged) when the pack does not exist or does not read. A pack whose pictures are
  // partly missing keeps the ones that load, in order.
  static std::shared_ptr<PackCollection> LoadPack(int packId, platform::Renderer* renderer = nullptr);
  // Releases the textures of packs no longer held. Returns how many textures were released.
  static int UnloadUnusedPacks(platform::Renderer& renderer);
  static void Reset();
};

}  // namespace korvix
