/*
 * Builds UI objects from a few small steps that stack on each other: an object is created and laid
 * out, then given an image, a text or a button component. Labels stretch over their parent, and a
 * labelled button is a placed box with such a label as its child, found again later by its object
 * name.
 */
#include "shop/ShellWidgets.h"

namespace korvix::shell {

using namespace platform;

GameObject* Stretched(World& w, GameObject* parent, const std::string& name) {
  GameObject* o = CreateUIObject(w, parent, name);
  o->GetComponent<RectTransform>()->StretchToParent();
  return o;
}

GameObject* Placed(World& w, GameObject* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
  GameObject* o = CreateUIObject(w, parent, name);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetPivot(anchor);
  rt->SetLayout(anchor, anchor, offset, size);
  return o;
}

Image* Box(GameObject* o, Color c) {
  auto* img = o->AddComponent<Image>();
  img->color = c;
  return img;
}

Text* Label(World& w, GameObject* parent, const std::string& text, float size, Color c, TextAlign align) {
  GameObject* o = Stretched(w, parent, "Label");
  auto* t = o->AddComponent<Text>();
  t->SetText(text);
  t->fontSize = size;
  t->alignment = align;
  t->verticalAlignment = TextVAlign::Middle;
  t->color = c;
  // Presses pass through the text to the box behind it, which belongs to the button.
  t->raycastTarget = false;
  return t;
}

Button* LabelButton(World& w, GameObject* parent, const std::string& name, const std::string& caption, Vec2 anchor,
                    Vec2 offset, Vec2 size, Color bg) {
  GameObject* o = Placed(w, parent, name, anchor, offset, size);
  Box(o, bg);
  auto* b = o->AddComponent<Button>();
  Label(w, o, caption, 26);
  return b;
}

Text* CaptionOf(const Button* b) {
  if (!b) return nullptr;
  // Relies on the child name that Label gives; renaming it there breaks this lookup.
  GameObject* label = b->gameObject()->Find("Label");
  return label ? label->GetComponent<Text>() : nullptr;
}

}  // namespace korvix::shell
