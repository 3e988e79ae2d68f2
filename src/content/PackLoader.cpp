#include "content/PackLoader.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/App.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/StaticState.h"

namespace korvix {

using platform::Log;

namespace {
struct Loaded {
  std::weak_ptr<PackCollection> pack;
  std::vector<platform::TextureId> textures;
};
std::vector<Loaded>& Packs() {
  static std::vector<Loaded> packs;
  return packs;
}
}  // namespace

platform::SpritePtr PackCollection::GetSpriteByNum(int num) const {
  if (num < 0 || num >= SpritesCount()) return nullptr;
  return PackSprites[static_cast<size_t>(num)];
}

int PackLoader::UnloadUnusedPacks(platform::Renderer& renderer) {
  int released = 0;
  auto& packs = Packs();
  // A texture is released only when no live pack still uses it.
  std::vector<platform::TextureId> inUse;
  for (auto& p : packs)
    if (!p.pack.expired()) inUse.insert(inUse.end(), p.textures.begin(), p.textures.end());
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
    auto j = nlohmann::json::parse(*text, nullptr, false);
    auto list = j.is_object() ? j.find("PackSprites") : j.end();
    if (j.is_discarded() || !j.is_object() || list == j.end() || !list->is_array()) {
      Log::Warn("[PackLoader] " + name + ": expected {\"PackSprites\": [paths]}");
    } else {
      float ppu = 100;
      if (auto it = j.find("pixelsPerUnit"); it != j.end() && it->is_number() && it->get<double>() > 0)
        ppu = it->get<float>();
      result = std::make_shared<PackCollection>();
      Loaded record;
      for (const auto& e : *list) {
        auto path = e.is_string() ? services->resources().Locate(e.get<std::string>()) : std::nullopt;
        platform::SpritePtr s = path ? platform::LoadSprite(*renderer, *path, ppu) : nullptr;
        if (!s) {
          Log::Warn("[PackLoader] " + name + ": picture " + (e.is_string() ? e.get<std::string>() : e.dump()) +
                    " does not load");
          continue;
        }
        record.textures.push_back(s->texture);
        result->PackSprites.push_back(std::move(s));
      }
      record.pack = result;
      Packs().push_back(std::move(record));
    }
  }
  if (renderer) UnloadUnusedPacks(*renderer);
  return result;
}

}  // namespace korvix

namespace {
// Every test starts from a fresh game (see platform/StaticState.h).
const platform::StaticState::Registration kReset{"PackLoader", &korvix::PackLoader::Reset};
}  // namespace
