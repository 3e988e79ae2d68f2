#pragma once
// The screens' art and the small builders their layouts are made with.
//
// UiArt reads the UI art drawn at build time (data/ui/manifest.json: every sprite's file, size
// and nine-slice border) and hands out sprites by name. A missing manifest or picture is logged
// once and gives no sprite: the element then draws as a flat colour and the game goes on.
//
// The builders make the usual pieces - a rectangle placed against its parent, an image, a text
// in the game's font, a glossy button with a caption and an optional icon, a window with its
// title ribbon, a counter plate - so that every screen looks alike.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Object.h"
#include "platform/Renderer.h"
#include "platform/Resources.h"
#include "platform/scene2d/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace korvix::ui {

class UiArt {
 public:
  static constexpr const char* MANIFEST_PATH = "ui/manifest.json";

  // Reads the manifest from `resources`; sprites are loaded through `renderer` on first use.
  UiArt(platform::Renderer& renderer, const platform::Resources& resources);
  // Parses a manifest text whose files lie in `dir`.
  UiArt(platform::Renderer& renderer, const std::string& manifestText, std::string dir);

  bool Loaded() const { return mLoaded; }
  size_t Count() const { return mEntries.size(); }
  bool Has(const std::string& name) const { return mEntries.count(name) > 0; }
  // The sprite, or nullptr (logged once per name) when it is unknown or its file is missing.
  platform::SpritePtr Get(const std::string& name) const;

 private:
  struct Entry {
    std::string file;
    platform::SpriteBorder border;
  };
  void parse(const std::string& text);
  platform::Renderer& mRenderer;
  std::string mDir;
  bool mLoaded = false;
  std::map<std::string, Entry> mEntries;
  mutable std::map<std::string, platform::SpritePtr> mCache;
  mutable std::set<std::string> mWarned;
};

namespace kit {

// Colours shared by the layouts.
inline constexpr platform::Color kInk{0.30f, 0.17f, 0.08f, 1};        // text on parchment
inline constexpr platform::Color kCream{1.0f, 0.97f, 0.88f, 1};       // text on dark plates
inline constexpr platform::Color kGold{1.0f, 0.84f, 0.35f, 1};
inline constexpr platform::Color kShadow{0.18f, 0.08f, 0.02f, 0.9f};  // outline of light texts
inline constexpr platform::Color kDim{0.04f, 0.02f, 0.08f, 1};        // screen dimmer (alpha animated)

// A child with a rectangle: anchors (min = max for a point), pivot, position and size.
platform::GameObject* Node(platform::GameObject* parent, const std::string& name, platform::Vec2 anchorMin,
                           platform::Vec2 anchorMax, platform::Vec2 pivot, platform::Vec2 pos, platform::Vec2 size);
// Anchored at one point.
platform::GameObject* Node(platform::GameObject* parent, const std::string& name, platform::Vec2 anchor,
                           platform::Vec2 pos, platform::Vec2 size);
// Stretched over the parent.
platform::GameObject* Fill(platform::GameObject* parent, const std::string& name);

platform::Image* AddImage(platform::GameObject* o, platform::SpritePtr sprite, platform::Color color = platform::Color::White(),
                          bool raycast = false);
platform::Image* AddSliced(platform::GameObject* o, platform::SpritePtr sprite, platform::Color color = platform::Color::White());
platform::Text* AddText(platform::GameObject* o, const std::string& text, float size, platform::Color color,
                        platform::TextAlign align = platform::TextAlign::Center, float outline = 0,
                        platform::Color outlineColor = kShadow);

// A glossy button ("green", "orange", "blue", "red", "purple", "grey") with a caption and an
// optional icon before it. It bounces when pressed and clicks.
platform::Button* MakeButton(const UiArt& art, platform::GameObject* parent, const std::string& name,
                             const std::string& colour, const std::string& caption, platform::Vec2 anchor,
                             platform::Vec2 pos, platform::Vec2 size, const std::string& icon = "");
// A round button with an icon ("icon_close", "icon_pause", ...).
platform::Button* MakeRoundButton(const UiArt& art, platform::GameObject* parent, const std::string& name,
                                  const std::string& colour, const std::string& icon, platform::Vec2 anchor,
                                  platform::Vec2 pos, float size);

struct Window {
  platform::GameObject* root = nullptr;   // the window rectangle (its scale is animated)
  platform::GameObject* body = nullptr;   // content area inside the frame
  platform::Text* title = nullptr;
};
// A parchment window with a title ribbon on its top edge, centred in parent.
Window MakeWindow(const UiArt& art, platform::GameObject* parent, const std::string& name, platform::Vec2 size,
                  const std::string& title);

// A full-screen dimmer image (alpha 0; the screen fades it in).
platform::Image* MakeDimmer(platform::GameObject* parent);

}  // namespace kit
}  // namespace korvix::ui
