/*
 * Turns the art manifest into a table of named sprites and builds interface elements from them as
 * child objects. The UiArt constructors fill the table through parse; pictures are loaded only
 * when Get first asks for their name, and the outcome is cached. The kit builders place objects
 * through Node and pass on whatever Get returns, null included, so missing art does not stop a
 * layout from being built. They set up looks and press targets only; click handlers and fades are
 * not attached here.
 */
#include "screens/UiKit.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/ui/Canvas.h"
#include "util/AudioManager.h"
#include "util/UiMotion.h"

namespace korvix::ui {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

// The renderer is kept by reference and used by later Get calls, so it must outlive this object.
// Without a manifest the table stays empty and Loaded() stays false, yet Get can still be called
// and returns null.
UiArt::UiArt(platform::Renderer& renderer, const platform::Resources& resources) : mRenderer(renderer) {
  mDir = resources.DataDir() + "/ui";
  auto text = resources.LoadText(MANIFEST_PATH);
  if (!text) {
    platform::Log::Error("[UiArt] no UI art manifest: screens are drawn in flat colours");
    return;
  }
  parse(*text);
}

UiArt::UiArt(platform::Renderer& renderer, const std::string& manifestText, std::string dir)
    : mRenderer(renderer), mDir(std::move(dir)) {
  parse(manifestText);
}

namespace {
// The UI art manifest: {"sprites": {"name": {"file": "button.png", "border": [l, b, r, t]}}}.
// The border (nine-slice insets in pixels, negative ones read as 0) is optional.
struct SpriteEntry {
  std::string file;
  // Optional so that parse can tell an absent border, which keeps the Entry default, from one of
  // the wrong length, which drops the sprite.
  std::optional<std::vector<float>> border;
};
SEEKWELL_JSON_FIELDS(SpriteEntry, file, border)
struct SpriteManifest {
  // Entries stay raw JSON here and are decoded one at a time in parse, so one malformed sprite
  // does not cost the others.
  std::optional<std::map<std::string, nlohmann::json>> sprites;
};
SEEKWELL_JSON_FIELDS(SpriteManifest, sprites)
}  // namespace

// Failures have two levels: an unreadable manifest or a missing "sprites" ends the parse with
// mLoaded false, while a bad entry is logged and passed over. mLoaded therefore says that the
// manifest was read, not that every sprite in it was accepted.
void UiArt::parse(const std::string& text) {
  const std::string where = std::string("[UiArt] ") + MANIFEST_PATH + ": ";
  auto manifest = platform::FromJson<SpriteManifest>(text);
  if (!manifest.ok || !manifest.value.sprites) {
    platform::Log::Error(where + (manifest.ok ? std::string("sprites: missing") : manifest.error) +
                         "; screens are drawn in flat colours");
    return;
  }
  auto skip = [&](const std::string& why) { platform::Log::Warn(where + why + "; the sprite is skipped"); };
  for (auto& e : platform::FromJsonEach<SpriteEntry>(*manifest.value.sprites, "sprites", skip)) {
    if (e.value.file.empty()) {
      skip(e.place + ".file: missing");
      continue;
    }
    // Get appends this path to mDir unchanged, so a path leading out of the folder has to be
    // dropped before it reaches mEntries.
    if (!platform::Resources::IsSafeRelativePath(e.value.file)) {
      skip(e.place + ".file: refused path " + e.value.file + " (it must stay inside the UI folder)");
      continue;
    }
    Entry entry;
    entry.file = e.value.file;
    if (const auto& b = e.value.border) {
      if (b->size() != 4) {
        skip(e.place + ".border: expected 4 numbers, got " + std::to_string(b->size()));
        continue;
      }
      // The order is left, bottom, right, top; [12, -3, 12, 20] is stored as 12, 0, 12, 20.
      entry.border = {std::max(0.f, (*b)[0]), std::max(0.f, (*b)[1]), std::max(0.f, (*b)[2]), std::max(0.f, (*b)[3])};
    }
    mEntries[e.key] = entry;
  }
  mLoaded = true;
}

platform::SpritePtr UiArt::Get(const std::string& name) const {
  if (auto it = mCache.find(name); it != mCache.end()) return it->second;
  auto it = mEntries.find(name);
  platform::SpritePtr out;
  if (it != mEntries.end()) {
    if (auto loaded = platform::LoadSprite(mRenderer, mDir + "/" + it->second.file, 100)) {
      // Border and name are written to a copy, so the sprite that LoadSprite handed back is left
      // unchanged.
      auto s = std::make_shared<platform::Sprite>(*loaded);
      s->border = it->second.border;
      s->name = name;
      out = s;
    }
  }
  if (!out && mWarned.insert(name).second) platform::Log::Warn("[UiArt] no UI sprite '" + name + "'");
  // Failures are cached as null too, so a missing picture is not looked for on disk again each
  // time a layout asks for it.
  mCache[name] = out;
  return out;
}

namespace kit {

// The parent must not be null, as its world is used to create the child. On an axis where the
// anchors differ, size is added to the parent's extent: 0 fills it, as in Fill, and a negative
// value insets it, as in MakeWindow's body.
GameObject* Node(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos,
                 Vec2 size) {
  GameObject* o = platform::CreateUIObject(*parent->world(), parent, name);
  auto* rt = o->GetComponent<platform::RectTransform>();
  rt->SetPivot(pivot);
  rt->SetLayout(anchorMin, anchorMax, pos, size);
  return o;
}

GameObject* Node(GameObject* parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size) {
  return Node(parent, name, anchor, anchor, {0.5f, 0.5f}, pos, size);
}

GameObject* Fill(GameObject* parent, const std::string& name) {
  return Node(parent, name, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

platform::Image* AddImage(GameObject* o, platform::SpritePtr sprite, Color color, bool raycast) {
  auto* img = o->AddComponent<platform::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->raycastTarget = raycast;
  img->preserveAspect = true;
  return img;
}

platform::Image* AddSliced(GameObject* o, platform::SpritePtr sprite, Color color) {
  auto* img = o->AddComponent<platform::Image>();
  img->sprite = std::move(sprite);
  img->color = color;
  img->type = platform::ImageType::Sliced;
  return img;
}

platform::Text* AddText(GameObject* o, const std::string& text, float size, Color color, platform::TextAlign align,
                        float outline, Color outlineColor) {
  auto* t = o->AddComponent<platform::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = align;
  t->verticalAlignment = platform::TextVAlign::Middle;
  t->outlineWidth = outline;
  t->outlineColor = outlineColor;
  t->raycastTarget = false;
  // Long captions shrink to fit instead of running out of their box.
  t->bestFit = true;
  t->maxSize = size;
  // The lower limit is half the size but at least 12, and never above the size itself: 40 gives
  // 20, 16 gives 12, and 10 stays 10.
  t->minSize = std::min(size, std::max(12.f, size * 0.5f));
  return t;
}

platform::Button* MakeButton(const UiArt& art, GameObject* parent, const std::string& name, const std::string& colour,
                             const std::string& caption, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& icon) {
  GameObject* o = Node(parent, name, anchor, pos, size);
  auto* bg = AddSliced(o, art.Get("button_" + colour));
  bg->raycastTarget = true;
  auto* b = o->AddComponent<platform::Button>();
  b->targetGraphic = platform::MakeHandle<platform::Graphic>(bg);
  o->AddComponent<ButtonAnim>();
  o->AddComponent<SoundClickOnBtn>();
  // The caption sits a little above the centre: the lower lip of the button is its shadow.
  const float lip = size.y * 0.08f;
  // Left edge of the caption box; 18 is also its right margin. With an icon on a 300 x 100 button,
  // the icon is 62 wide and left becomes 84, so the box is 300 - 102 = 198 wide and shifted right
  // by 33, running from 84 to 282.
  float left = 18;
  if (!icon.empty()) {
    const float is = size.y * 0.62f;
    GameObject* io = Node(o, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {16, lip}, {is, is});
    AddImage(io, art.Get(icon));
    left = 16 + is + 6;
  }
  GameObject* label = Node(o, "Caption", {0, 0}, {1, 1}, {0.5f, 0.5f}, {(left - 18) * 0.5f, lip}, {-(left + 18), -lip * 2});
  AddText(label, caption, size.y * 0.42f, Color::White(), platform::TextAlign::Center, 2.5f);
  return b;
}

platform::Button* MakeRoundButton(const UiArt& art, GameObject* parent, const std::string& name,
                                  const std::string& colour, const std::string& icon, Vec2 anchor, Vec2 pos, float size) {
  GameObject* o = Node(parent, name, anchor, pos, {size, size});
  // Raycast is passed as true because AddImage leaves it off by default, and this image is what
  // receives the button's presses.
  auto* bg = AddImage(o, art.Get("button_round_" + colour), Color::White(), true);
  auto* b = o->AddComponent<platform::Button>();
  b->targetGraphic = platform::MakeHandle<platform::Graphic>(bg);
  o->AddComponent<ButtonAnim>();
  o->AddComponent<SoundClickOnBtn>();
  GameObject* io = Node(o, "Icon", {0.5f, 0.5f}, {0, size * 0.03f}, {size * 0.5f, size * 0.5f});
  AddImage(io, art.Get(icon));
  return b;
}

Window MakeWindow(const UiArt& art, GameObject* parent, const std::string& name, Vec2 size, const std::string& title) {
  Window w;
  w.root = Node(parent, name, {0.5f, 0.5f}, {0, -10}, size);
  auto* frame = AddSliced(w.root, art.Get("panel_window"));
  frame->raycastTarget = true;  // presses on the window do not fall through to what is behind
  // The insets are uneven to clear the title ribbon: in a 600 x 800 window the body is 528 x 676,
  // with 36 free at each side, 84 at the top and 40 at the bottom.
  w.body = Node(w.root, "Body", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, -22}, {-72, -124});
  if (!title.empty()) {
    // The ribbon takes 72% of the width up to 560: a 600 window gives 432, a 900 one is capped at
    // 560. It is centred 6 below the top edge and 92 high, so 40 of it stands out above the
    // window. With an empty title it is not built and w.title stays null.
    const float tw = std::min(size.x * 0.72f, 560.f);
    GameObject* ribbon = Node(w.root, "Title", {0.5f, 1}, {0.5f, 1}, {0.5f, 0.5f}, {0, -6}, {tw, 92});
    AddSliced(ribbon, art.Get("panel_title"));
    GameObject* label = Node(ribbon, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {-60, -24});
    w.title = AddText(label, title, 40, Color::White(), platform::TextAlign::Center, 3);
  }
  return w;
}

platform::Image* MakeDimmer(GameObject* parent) {
  GameObject* o = Fill(parent, "Dimmer");
  auto* img = o->AddComponent<platform::Image>();
  // kDim itself has alpha 1, so its channels are copied with alpha 0; using it directly would
  // start the screen dark instead of letting it fade.
  img->color = {kDim.r, kDim.g, kDim.b, 0};
  img->raycastTarget = true;  // the dimmer blocks presses on what lies behind the screen
  return img;
}

}  // namespace kit
}  // namespace korvix::ui
