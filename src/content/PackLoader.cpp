/*
 * LoadPack reads a pack's JSON list, turns its pictures into sprites and gives the caller the
 * strong reference, while a list shared by the whole module keeps a weak one beside the texture
 * ids. A pack therefore lives as long as somebody outside holds it, and UnloadUnusedPacks releases
 * the textures of packs that have expired. LoadPack runs that sweep last, once the new pack is on
 * record, so a texture that an old and the new pack share survives the change.
 */
#include "content/PackLoader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/App.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

using platform::Log;

namespace {
// A pack's list: {"PackSprites": ["packs/3/a.png", ...], "pixelsPerUnit": 100}.
struct PackList {
  // The optional tells a missing list, which fails the load, from an empty one, which gives an
  // empty pack. Elements stay raw JSON so that a bad one costs only its own picture.
  std::optional<std::vector<nlohmann::json>> PackSprites;
  nlohmann::json pixelsPerUnit;  // a number above 0; otherwise 100 is used and the pack still loads
};
SEEKWELL_JSON_FIELDS(PackList, PackSprites, pixelsPerUnit)

struct Loaded {
  std::weak_ptr<PackCollection> pack;
  std::vector<platform::TextureId> textures;
};
std::vector<Loaded>& Packs() {
  static std::vector<Loaded> packs;
  return packs;
}
}  // namespace

// num counts the pictures that loaded, not the entries of the list: if the second of three failed,
// 1 gives the third.
platform::SpritePtr PackCollection::GetSpriteByNum(int num) const {
  if (num < 0 || num >= SpritesCount()) return nullptr;
  return PackSprites[static_cast<size_t>(num)];
}

// Ownership goes by pack: a sprite kept after its PackCollection is gone does not hold back its
// texture.
int PackLoader::UnloadUnusedPacks(platform::Renderer& renderer) {
  int released = 0;
  auto& packs = Packs();
  // A texture is released only when no live pack still uses it.
  std::vector<platform::TextureId> inUse;
  for (auto& p : packs)
    if (!p.pack.expired()) inUse.insert(inUse.end(), p.textures.begin(), p.textures.end());
  // With textures 1 and 2 in an expired pack and 2 and 3 in a live one, only 1 is released; 2
  // stays on the live pack's record.
  for (auto& p : packs)
    if (p.pack.expired())
      for (auto id : p.textures)
        if (std::find(inUse.begin(), inUse.end(), id) == inUse.end()) {
          renderer.ReleaseTexture(id);
          inUse.push_back(id);  // released once
          ++released;
        }
  std::erase_if(packs, [](const Loaded& p) { return p.pack.expired(); });
  return released;
}

// Forgets the records without releasing textures; later sweeps no longer know them.
void PackLoader::Reset() { Packs().clear(); }

std::shared_ptr<PackCollection> PackLoader::LoadPack(int packId, platform::Renderer* renderer) {
  auto* services = platform::Services::Get();
  if (!renderer)
    if (auto* app = platform::App::Get()) renderer = &app->renderer();
  std::string name = kResourcePrefix + std::to_string(packId);
  std::shared_ptr<PackCollection> result;
  auto text = services ? services->resources().LoadText(name) : std::nullopt;
  if (!text) {
    Log::Warn("[PackLoader] no pack resource " + name);
  } else if (!renderer) {
    Log::Warn("[PackLoader] no renderer to load " + name);
  } else {
    auto list = platform::FromJson<PackList>(*text);
    if (!list.ok || !list.value.PackSprites) {
      Log::Warn("[PackLoader] " + name + ": " + (list.ok ? std::string("PackSprites: missing") : list.error) +
                "; expected {\"PackSprites\": [paths]}");
    } else {
      float ppu = 100;
      if (!list.value.pixelsPerUnit.is_null()) {
        auto read = platform::FromJsonValue<float>(list.value.pixelsPerUnit);
        if (read.ok && read.value > 0)
          ppu = read.value;
        else
          Log::Warn("[PackLoader] " + name + ": pixelsPerUnit: " + (read.ok ? "must be above 0" : read.error) +
                    "; 100 is used");
      }
      result = std::make_shared<PackCollection>();
      Loaded record;
      auto skip = [&](const std::string& why) { Log::Warn("[PackLoader] " + name + ": " + why + "; the picture is skipped"); };
      for (auto& e : platform::FromJsonEach<std::string>(*list.value.PackSprites, "PackSprites", skip)) {
        if (e.value.empty()) {
          skip(e.place + ": no picture path");
          continue;
        }
        // Locate refuses paths that leave the data folder.
        auto path = services->resources().Locate(e.value);
        platform::SpritePtr s = path ? platform::LoadSprite(*renderer, *path, ppu) : nullptr;
        if (!s) {
          skip(e.place + ": picture " + e.value + " does not load");
          continue;
        }
        // The id is read before the move below, which leaves s null.
        record.textures.push_back(s->texture);
        result->PackSprites.push_back(std::move(s));
      }
      record.pack = result;
      Packs().push_back(std::move(record));
    }
  }
  // Runs after a failed load too, provided there is a renderer.
  if (renderer) UnloadUnusedPacks(*renderer);
  return result;
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"PackLoader", &korvix::PackLoader::Reset};
}  // namespace
