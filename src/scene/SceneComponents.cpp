/*
 * Turns the fields of scene bundle nodes into live components on the node's object.
 * RegisterSceneComponents ties a component name to a maker; the maker adds its component first,
 * then copies fields and node references onto it through the shared context. A maker stops at the
 * first bad field or reference and returns false, and the component it added is then only partly
 * filled.
 */
#include "scene/SceneComponents.h"

#include <cmath>
#include <limits>

#include "platform/scene2d/PolygonCollider2D.h"
#include "scene/HOGameItems.h"
#include "scene/HOGameSceneManager.h"

namespace korvix {

namespace {

using platform::GameObject;

// An optional whole number field; a present field of another kind rejects the bundle.
bool IntField(SceneComponentContext& ctx, const char* key, int32_t& out) {
  auto it = ctx.fields.find(key);
  // A missing or null field succeeds without touching out, so whatever the caller put there
  // beforehand acts as the default.
  if (it == ctx.fields.end() || it->is_null()) return true;
  if (it->is_number_integer()) {
    auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return ctx.Fail(std::string(key) + " is out of range");
    out = static_cast<int32_t>(v);
    return true;
  }
  if (it->is_number_float()) {
    double d = it->get<double>();
    // A number written as 3.0 is accepted as 3, while 3.5 is refused. The 1e9 bound keeps the cast
    // inside int32_t, whose limit is about 2.147e9.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e9) {
      out = static_cast<int32_t>(d);
      return true;
    }
  }
  return ctx.Fail(std::string(key) + " must be a whole number");
}

// Null entries are dropped, so the result can be shorter than the input and the indexes need not
// line up.
std::vector<platform::Handle<GameObject>> Handles(const std::vector<GameObject*>& v) {
  std::vector<platform::Handle<GameObject>> out;
  for (auto* o : v)
    if (o) out.push_back(platform::MakeHandle(o));
  return out;
}

bool MakeManager(SceneComponentContext& ctx) {
  auto* m = ctx.object.AddComponent<HOGameSceneManager>();
  // The bundle's own size is the default and the node's fields override it. The positive check
  // comes after both, so it covers either source.
  int32_t w = static_cast<int32_t>(ctx.bundle.sceneWidth), h = static_cast<int32_t>(ctx.bundle.sceneHeight);
  if (!IntField(ctx, "sceneWidth", w) || !IntField(ctx, "sceneHeight", h)) return false;
  if (w <= 0 || h <= 0) return ctx.Fail("the scene size must be positive");
  m->SceneWidth = w;
  m->SceneHeight = h;
  std::vector<GameObject*> hidden, passive, patch;
  GameObject* bg = nullptr;
  if (!ctx.NodeRefs("hiddenItems", &hidden) || !ctx.NodeRefs("passiveItems", &passive) ||
      !ctx.NodeRefs("patchItems", &patch) || !ctx.NodeRef("backgroundItem", &bg))
    return false;
  m->sceneNodes.hidden = Handles(hidden);
  m->sceneNodes.passive = Handles(passive);
  m->sceneNodes.patch = Handles(patch);
  if (bg) m->sceneNodes.background = platform::MakeHandle(bg);
  // Reached only when the four lookups above succeeded, so pending is not set here for a partly
  // resolved set of nodes.
  m->sceneNodes.pending = true;
  return true;
}

bool MakeHiddenItem(SceneComponentContext& ctx) {
  auto* it = ctx.object.AddComponent<HOGameHiddenItem>();
  auto name = ctx.fields.find("itemName");
  if (name != ctx.fields.end()) {
    if (!name->is_string()) return ctx.Fail("itemName must be a text");
    it->itemName = name->get<std::string>();
  }
  // An absent or empty itemName falls back to the object's name; a null one has already been
  // refused above.
  if (it->itemName.empty()) it->itemName = ctx.object.Name();
  if (!IntField(ctx, "standardGroup", it->standardGroup) || !IntField(ctx, "bombGroup", it->bombGroup) ||
      !IntField(ctx, "silhouetteDiff", it->silhouetteDiff) || !IntField(ctx, "silhouetteLayout", it->silhouetteLayout))
    return false;
  auto closed = ctx.fields.find("isClosed");
  if (closed != ctx.fields.end() && !closed->is_null()) {
    if (!closed->is_boolean()) return ctx.Fail("isClosed must be true or false");
    it->isClosed = closed->get<bool>();
  }
  GameObject* patch = nullptr;
  if (!ctx.NodeRef("patchItemGO", &patch)) return false;
  if (patch == &ctx.object) return ctx.Fail("an item cannot be its own patch");
  if (patch) it->patchItemGO = platform::MakeHandle(patch);
  return true;
}

bool MakeBackground(SceneComponentContext& ctx) {
  ctx.object.AddComponent<HOGameBackground>();
  // The background takes every press that no item takes: without an outline of its own it is
  // hit over its whole picture.
  if (!ctx.object.GetComponent<platform::PolygonCollider2D>()) ctx.object.AddComponent<platform::PolygonCollider2D>();
  return true;
}

}  // namespace

void RegisterSceneComponents(SceneComponentRegistry& r) {
  r.Register("HOGameSceneManager", MakeManager);
  r.Register("HOGameHiddenItem", MakeHiddenItem);
  r.Register("HOGameBackground", MakeBackground);
  r.Register("HOGamePassiveItem", [](SceneComponentContext& ctx) {
    ctx.object.AddComponent<HOGamePassiveItem>();
    return true;
  });
  r.Register("HOGameHiddenItemPatch", [](SceneComponentContext& ctx) {
    ctx.object.AddComponent<HOGameHiddenItemPatch>();
    return true;
  });
}

}  // namespace korvix
