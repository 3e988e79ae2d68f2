#pragma once
// The scene template built from a bundle: a detached object tree (not in any world) that the
// level copies into the scene with World::Instantiate. Nodes get their transform and active
// flag, a SpriteRenderer and a PolygonCollider2D where the bundle gives a sprite or a polygon,
// and the game components the bundle names, made by factories registered per type name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/SceneBundle.h"
#include "platform/Object.h"
#include "platform/Renderer.h"
#include "platform/WorkerPool.h"
#include "platform/scene2d/Sprite.h"

namespace korvix {

// Node index -> object of the template being built.
class SceneNodeMap {
 public:
  explicit SceneNodeMap(std::vector<platform::GameObject*> nodes) : mNodes(std::move(nodes)) {}
  platform::GameObject* Node(int index) const {
    return index >= 0 && static_cast<size_t>(index) < mNodes.size() ? mNodes[index] : nullptr;
  }
  size_t Size() const { return mNodes.size(); }

 private:
  std::vector<platform::GameObject*> mNodes;
};

// What a component factory gets. Fields that name other nodes hold node indices; read them
// with NodeRef/NodeRefs, which reject indices outside the bundle.
struct SceneComponentContext {
  platform::GameObject& object;
  const nlohmann::json& fields;
  const SceneNodeMap& nodes;
  const SceneBundle& bundle;
  int nodeIndex;
  std::string error;  // a factory that fails sets this and returns false

  bool Fail(const std::string& why);
  // A single node index (-1 or absent = none -> *out = nullptr). False on a bad value.
  bool NodeRef(const char* key, platform::GameObject** out);
  // A list of node indices (absent = empty). False on a bad value.
  bool NodeRefs(const char* key, std::vector<platform::GameObject*>* out);
};

using SceneComponentFactory = std::function<bool(SceneComponentContext&)>;

// Game component factories by type name. The scene code registers its types at start-up;
// tests make their own registry or Clear() the default one.
class SceneComponentRegistry {
 public:
  static SceneComponentRegistry& Default();
  void Register(const std::string& type, SceneComponentFactory factory);
  void Unregister(const std::string& type);
  const SceneComponentFactory* Find(const std::string& type) const;
  void Clear();
  size_t Size() const { return mFactories.size(); }

 private:
  std::map<std::string, SceneComponentFactory> mFactories;
};

struct SceneTemplate {
  std::string name;                              // the bundle path it was loaded as
  std::unique_ptr<platform::GameObject> root;    // detached; copy it with World::Instantiate
  std::shared_ptr<const SceneBundle> bundle;     // the parsed record
  std::vector<platform::TextureId> textures;     // per sprite, in bundle order
  std::vector<platform::SpritePtr> sprites;      // per sprite, shared by the nodes that draw it
  std::vector<std::string> skippedTypes;         // component types no factory knew

  // Textures stay in the renderer's cache (keyed by bundle path and sprite name) so that a
  // level played again does not decode its pictures twice. This releases them, for every
  // template of the same bundle, when the owner knows the scene is no longer needed.
  void ReleaseTextures(platform::Renderer& renderer);
};

struct SceneTemplateOptions {
  platform::Renderer* renderer = nullptr;  // null: no textures (ids stay 0)
  const SceneComponentRegistry* registry = nullptr;  // null: the default registry
  // Fill colour of nodes drawn with the "silhouette" material.
  platform::Color silhouetteColor{0.12f, 0.12f, 0.16f, 1};
  // How a loader (SourceLoader) makes the pictures, frame by frame: decoded on `pool`'s
  // threads (null: on the main thread), at most `frameBudgetSeconds` of main-thread work per
  // frame; `silhouetteLevel` keeps every picture's alpha plane (the panel shows outlines).
  platform::WorkerPool* pool = nullptr;
  double frameBudgetSeconds = 0.008;
  bool silhouetteLevel = false;
  // Textures already made for the bundle's sprites, in sprite order: nothing is decoded then.
  const std::vector<platform::TextureId>* textures = nullptr;
};

// Builds the template named `name` (texture keys are name + "#" + sprite name). Returns null
// and sets `error` when a texture does not decode or a factory rejects its fields; unknown
// component types are logged once each and skipped.
std::shared_ptr<SceneTemplate> BuildSceneTemplate(std::shared_ptr<const SceneBundle> bundle, const std::string& name,
                                                  const SceneTemplateOptions& options, std::string& error);

}  // namespace korvix
