/*
 * Turns a checked scene bundle into a SceneTemplate: textures and sprites first, then the object
 * tree, then the components on it. Components are made by factories looked up by type name in a
 * registry. Each factory gets a context through which it resolves node indices to objects and
 * reports its error. Sprites, objects and the node map all share the bundle's own indexing, so a
 * stored index can be used directly. The first failure ends the build with a null result and an
 * error text.
 */
#include "content/SceneTemplate.h"

#include <set>

#include "platform/Log.h"
#include "platform/scene2d/PolygonCollider2D.h"
#include "platform/scene2d/SpriteRenderer.h"

namespace korvix {

using nlohmann::json;
using platform::GameObject;

// The first reason wins, so a later, more general failure can't hide it. The constant false lets a
// caller fail and return in one statement.
bool SceneComponentContext::Fail(const std::string& why) {
  if (error.empty()) error = why;
  return false;
}

namespace {
bool ReadIndex(SceneComponentContext& ctx, const json& v, const std::string& path, GameObject** out) {
  if (!v.is_number_integer()) return ctx.Fail(path + ": expected a node index");
  long long idx = v.get<long long>();
  // -1 means "no node" and succeeds with null. With 5 nodes, 0 to 4 resolve, while 5 and -2 are
  // errors.
  if (idx == -1) {
    *out = nullptr;
    return true;
  }
  if (idx < 0 || static_cast<size_t>(idx) >= ctx.nodes.Size())
    return ctx.Fail(path + ": node index " + std::to_string(idx) + " out of range");
  *out = ctx.nodes.Node(static_cast<int>(idx));
  return true;
}
}  // namespace

// A missing key and a JSON null both succeed with null in `out`, so a factory that requires the
// reference must test the pointer as well as the result.
bool SceneComponentContext::NodeRef(const char* key, GameObject** out) {
  *out = nullptr;
  auto it = fields.find(key);
  if (it == fields.end() || it->is_null()) return true;
  return ReadIndex(*this, *it, std::string(key), out);
}

bool SceneComponentContext::NodeRefs(const char* key, std::vector<GameObject*>* out) {
  out->clear();
  auto it = fields.find(key);
  if (it == fields.end() || it->is_null()) return true;
  if (!it->is_array()) return Fail(std::string(key) + ": expected a list of node indices");
  for (size_t i = 0; i < it->size(); ++i) {
    GameObject* g = nullptr;
    if (!ReadIndex(*this, (*it)[i], std::string(key) + "[" + std::to_string(i) + "]", &g)) return false;
    // Entries of -1 are dropped, so positions can shift: [4, -1, 7] gives two objects, the second
    // from list entry 2.
    if (g) out->push_back(g);
  }
  return true;
}

SceneComponentRegistry& SceneComponentRegistry::Default() {
  static SceneComponentRegistry registry;
  return registry;
}

void SceneComponentRegistry::Register(const std::string& type, SceneComponentFactory factory) {
  // Registering a type again replaces its factory.
  mFactories[type] = std::move(factory);
}

void SceneComponentRegistry::Unregister(const std::string& type) { mFactories.erase(type); }

// The result points into mFactories, so don't hold it across an Unregister of that type or a
// Clear.
const SceneComponentFactory* SceneComponentRegistry::Find(const std::string& type) const {
  auto it = mFactories.find(type);
  return it == mFactories.end() ? nullptr : &it->second;
}

void SceneComponentRegistry::Clear() { mFactories.clear(); }

void SceneTemplate::ReleaseTextures(platform::Renderer& renderer) {
  for (auto id : textures)
    if (id) renderer.ReleaseTexture(id);
  // Zeroing the ids makes a second call release nothing, and keeping the size leaves the indices
  // matched to the sprites.
  textures.assign(textures.size(), 0);
}

std::shared_ptr<SceneTemplate> BuildSceneTemplate(std::shared_ptr<const SceneBundle> bundlePtr, const std::string& name,
                                                  const SceneTemplateOptions& options, std::string& error) {
  error.clear();
  if (!bundlePtr || bundlePtr->nodes.empty()) {
    error = "no scene in the bundle";
    return nullptr;
  }
  const SceneBundle& bundle = *bundlePtr;
  const SceneComponentRegistry& registry = options.registry ? *options.registry : SceneComponentRegistry::Default();
  auto tpl = std::make_shared<SceneTemplate>();
  tpl->name = name;
  tpl->bundle = bundlePtr;

  // Pictures first, so that a picture that does not decode rejects the bundle before any
  // object exists.
  if (options.textures && options.textures->size() != bundle.sprites.size()) {
    error = "textures given for " + std::to_string(options.textures->size()) + " of " +
            std::to_string(bundle.sprites.size()) + " sprites";
    return nullptr;
  }
  for (size_t si = 0; si < bundle.sprites.size(); ++si) {
    const BundleSprite& s = bundle.sprites[si];
    platform::TextureId id = 0;
    // Textures come ready-made from the options, or else from the renderer; with neither, sprites
    // are built with id 0 and keep their sizes.
    if (options.textures) {
      id = (*options.textures)[si];
    } else if (options.renderer) {
      id = options.renderer->LoadTextureFromMemory(name + "#" + s.name, bundle.Blob(s.blob));
      if (!id) {
        error = "sprite \"" + s.name + "\": picture does not decode";
        return nullptr;
      }
    }
    tpl->textures.push_back(id);
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->name = s.name;
    sprite->texture = id;
    sprite->textureWidth = s.width;
    sprite->textureHeight = s.height;
    sprite->rect = {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
    sprite->pivot = s.pivot;
    sprite->pixelsPerUnit = bundle.pixelsPerUnit;
    tpl->sprites.push_back(std::move(sprite));
  }

  // The tree (parents always come before their children).
  std::vector<GameObject*> objects;
  objects.reserve(bundle.nodes.size());
  tpl->root = std::make_unique<GameObject>(name);
  for (size_t i = 0; i < bundle.nodes.size(); ++i) {
    const BundleNode& n = bundle.nodes[i];
    // The root takes the template's name rather than its node's. A node 3 with parent 1 finds
    // objects[1] already filled, which is why parents must come first.
    GameObject* obj = i == 0 ? tpl->root.get() : objects[static_cast<size_t>(n.parent)]->CreateChild(n.name);
    obj->SetLocalPosition(n.pos);
    obj->SetLocalRotation(n.rot);
    obj->SetLocalScale(n.scale);
    objects.push_back(obj);
  }

  auto fail = [&](const std::string& why) -> std::shared_ptr<SceneTemplate> {
    error = why;
    return nullptr;
  };

  // Made once all objects exist, so a component can refer to a node later in the tree.
  SceneNodeMap map(objects);
  std::set<std::string> skipped;
  for (size_t i = 0; i < bundle.nodes.size(); ++i) {
    const BundleNode& n = bundle.nodes[i];
    GameObject& obj = *objects[i];
    if (n.sprite >= 0) {
      auto* sr = obj.AddComponent<platform::SpriteRenderer>();
      sr->sprite = tpl->sprites[static_cast<size_t>(n.sprite)];
      sr->color = n.color;
      sr->sortingOrder = n.sortOrder;
      if (n.material == "silhouette") sr->material = platform::SpriteMaterial::Silhouette(options.silhouetteColor);
    }
    if (!n.polygon.empty()) obj.AddComponent<platform::PolygonCollider2D>()->points = n.polygon;
    for (size_t c = 0; c < n.components.size(); ++c) {
      const BundleComponent& bc = n.components[c];
      const SceneComponentFactory* f = registry.Find(bc.type);
      if (!f) {
        // insert() reports true only for a new type, so ten uses of one unknown type give one
        // warning and one skippedTypes entry.
        if (skipped.insert(bc.type).second) {
          platform::Log::Warn("[SceneTemplate] " + name + ": unknown component type \"" + bc.type + "\" skipped");
          tpl->skippedTypes.push_back(bc.type);
        }
        continue;
      }
      SceneComponentContext ctx{obj, bc.fields, map, bundle, static_cast<int>(i), {}};
      bool ok = false;
      try {
        ok = (*f)(ctx);
      } catch (const std::exception& e) {  // a factory reading a field of the wrong JSON type
        // `ok` is still false here, and Fail keeps any reason the factory gave before it threw.
        ctx.Fail(e.what());
      }
      if (!ok)
        return fail("nodes[" + std::to_string(i) + "].components[" + std::to_string(c) + "] " + bc.type + ": " +
                    (ctx.error.empty() ? std::string("rejected") : ctx.error));
    }
  }
  // Active flags last: factories may look at the tree as authored.
  for (size_t i = 0; i < bundle.nodes.size(); ++i) objects[i]->SetActive(bundle.nodes[i].active);
  return tpl;
}

}  // namespace korvix
