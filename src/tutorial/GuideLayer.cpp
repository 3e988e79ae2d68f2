// The guide layer's layout: the canvas, the mask, the marker and the five panels, each with its
// picture, its text and a short looping animation of the gesture it teaches. Everything is
// drawn with the UI art's pieces (the dark plate, the pointing hand, the magnifier) in the
// style of the level screen; without the art the pieces are flat colours.
#include <cmath>

#include "content/Localization.h"
#include "platform/App.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "tutorial/GuideUI.h"
#include "util/Access.h"

namespace korvix::tutorial {

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Vec2;

namespace {

constexpr Color kCream{1.0f, 0.97f, 0.88f, 1};
constexpr Color kGold{1.0f, 0.84f, 0.35f, 1};
constexpr Color kOutline{0.18f, 0.08f, 0.02f, 0.9f};
// Where the pointing hand's fingertip lies in its picture (x from the left, y from the bottom).
constexpr Vec2 kHandTip{44.f / 128.f, 1.f - 8.f / 128.f};

struct Builder {
  platform::World& w;
  const GuideLayerOptions& opt;

  platform::SpritePtr art(const char* name) const { return opt.art ? opt.art(name) : nullptr; }

  GameObject* node(GameObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) const {
    auto* o = platform::CreateUIObject(w, parent, name);
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->SetPivot(pivot);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    return o;
  }
  GameObject* fill(GameObject* parent, const char* name) const {
    auto* o = platform::CreateUIObject(w, parent, name);
    o->GetComponent<RectTransform>()->StretchToParent();
    return o;
  }
  // The dark rounded plate of the level screen's read-outs.
  void plate(GameObject* o) const {
    auto* img = fill(o, "Plate")->AddComponent<platform::Image>();
    img->raycastTarget = false;
    if (auto s = art("panel_dark")) {
      img->sprite = std::move(s);
      img->type = platform::ImageType::Sliced;
      img->pixelsPerUnitMultiplier = 1.6f;
    } else {
      img->color = {0.1f, 0.07f, 0.12f, 0.85f};
    }
  }
  platform::Text* text(GameObject* parent, const char* name, const std::string& s, float size, Color c, Vec2 anchorMin,
                       Vec2 anchorMax) const {
    auto* o = platform::CreateUIObject(w, parent, name);
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    auto* t = o->AddComponent<platform::Text>();
    t->text = s;
    t->fontSize = size;
    t->color = c;
    t->alignment = platform::TextAlign::Center;
    t->verticalAlignment = platform::TextVAlign::Middle;
    t->wrap = true;
    t->bestFit = true;
    t->minSize = size * 0.6f;
    t->maxSize = size;
    t->outlineWidth = 2;
    t->outlineColor = kOutline;
    t->raycastTarget = false;
    return t;
  }
  // The pointing hand; its pivot is the fingertip, so that placing it places the tip.
  GameObject* hand(GameObject* parent, const char* name, Vec2 anchor, Vec2 pos, float size, bool mirrored,
                   float degrees) const {
    auto* o = node(parent, name, anchor, mirrored ? Vec2{1 - kHandTip.x, kHandTip.y} : kHandTip, pos, {size, size});
    auto* img = o->AddComponent<platform::Image>();
    img->raycastTarget = false;
    if (auto s = art("icon_hand")) {
      img->sprite = std::move(s);
      img->preserveAspect = true;
    } else {
      img->color = {1.0f, 0.86f, 0.72f, 1};
    }
    if (mirrored) o->SetLocalScale({-1, 1});
    o->SetLocalRotation(degrees);
    return o;
  }
  GameObject* icon(GameObject* parent, const char* name, const char* sprite, Vec2 pos, float size) const {
    auto* o = node(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, {size, size});
    auto* img = o->AddComponent<platform::Image>();
    img->raycastTarget = false;
    if (auto s = art(sprite)) {
      img->sprite = std::move(s);
      img->preserveAspect = true;
    } else {
      img->color = kGold;
    }
    return o;
  }

  // A panel object over the whole canvas, its content and its (empty) area.
  GuidePanel* panel(GameObject* root, const char* name, GuidePanel::Kind kind) const {
    auto* o = fill(root, name);
    auto* p = o->AddComponent<GuidePanel>();
    p->kind = kind;
    auto* area = node(o, "area", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    p->area = platform::MakeHandle(area->GetComponent<RectTransform>());
    auto* content = fill(o, "guide");
    p->guide = platform::MakeHandle(content);
    content->SetActive(false);
    o->SetActive(false);
    return p;
  }

  // A card with a gesture picture on the left and the explanation on the right.
  GameObject* card(GameObject* content, Vec2 anchor, Vec2 pos, const std::string& line1, const std::string& line2) const {
    auto* c = node(content, "Card", anchor, {0.5f, 0.5f}, pos, {700, 200});
    plate(c);
    node(c, "Gesture", {0, 0.5f}, {0, 0.5f}, {18, 0}, {180, 170});  // the panel's picture goes here
    auto* words = node(c, "Words", {0, 0}, {0, 0}, {0, 0}, {0, 0});
    auto* rt = words->GetComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({210, 20});
    rt->SetOffsetMax({-24, -20});
    text(words, "Line1", line1, 32, kCream, {0, line2.empty() ? 0.f : 0.38f}, {1, 1});
    if (!line2.empty()) text(words, "Line2", line2, 22, kGold, {0, 0}, {1, 0.38f});
    return c;
  }
};

RectTransform* Rt(GameObject* o) { return o ? o->GetComponent<RectTransform>() : nullptr; }

// Moves a UI element's anchored position between two points, to and fro without end. A
// pointer that only bobs for the eye (`pointer`) rests at `to` while the player asks for
// reduced motion; a gesture being shown keeps moving, as it is the lesson.
platform::Tween Swing(platform::TweenManager& tw, GameObject* o, Vec2 from, Vec2 to, float seconds,
                      bool pointer = false) {
  platform::Handle<RectTransform> rt = platform::MakeHandle(Rt(o));
  return tw.Number(0.f, 1.f, seconds,
                   [rt, from, to, pointer](float t) {
                     if (pointer && Access::ReducedMotion()) t = 1.f;
                     if (auto* r = rt.Get()) r->SetAnchoredPosition(from + (to - from) * t);
                   })
      .SetEase(platform::Ease::InOutSine)
      .SetLoops(-1, platform::LoopType::Yoyo)
      .SetUpdate(true)
      .SetLink(o);
}

std::string Loca(const char* key) { return localization::LocalizationManager::GetLoca(key); }

}  // namespace

GuideUI* BuildGuideLayer(platform::World& w, const GuideLayerOptions& opt) {
  Builder b{w, opt};
  // Sized by the window's height, as the game's screens are: the panels keep their place beside
  // the start screen's button and the level's panels at every width.
  platform::Canvas* canvas = platform::CreateCanvas(w, "GuideCanvas", opt.referenceResolution, 1.f, opt.sortingInLevel);
  GameObject* root = canvas->gameObject();

  // The mask first: everything after it draws above it.
  GameObject* maskObj = b.fill(root, "GuideMask");
  auto* mask = maskObj->AddComponent<platform::GuideMask>();

  // The marker: no picture, only a place that follows the tutorial item.
  GameObject* markerObj = b.node(root, "TutorHand", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* marker = markerObj->AddComponent<TutorHand>();
  markerObj->SetActive(false);

  auto* ui = root->AddComponent<GuideUI>();
  ui->canvas = platform::MakeHandle(canvas);
  ui->mask = platform::MakeHandle(mask);
  ui->geaphicRaycaster = platform::MakeHandle(root->GetComponent<platform::GraphicRaycaster>());
  ui->tutorHand = platform::MakeHandle(marker);
  ui->sortingInLevel = opt.sortingInLevel;
  ui->sortingOverScreens = opt.sortingOverScreens;

  // How to zoom: two hands pinch in and spread out.
  {
    GuidePanel* p = b.panel(root, "scalePanel", GuidePanel::Kind::Scale);
    GameObject* c = b.card(p->guide.Get(), {0.5f, 1}, {0, -150}, Loca("key_guide_scale"), Loca("key_guide_scale_desktop"));
    GameObject* pic = c->Find("Gesture");
    GameObject* left = b.hand(pic, "LeftHand", {0.5f, 0.5f}, {-14, 44}, 96, true, -18);
    GameObject* right = b.hand(pic, "RightHand", {0.5f, 0.5f}, {14, 44}, 96, false, 18);
    platform::Handle<GameObject> l = platform::MakeHandle(left), r = platform::MakeHandle(right);
    p->animation = [l, r](platform::TweenManager& tw) {
      std::vector<platform::Tween> anims;
      if (l && r) {
        anims.push_back(Swing(tw, l.Get(), {-12, 40}, {-52, 58}, 0.8f));
        anims.push_back(Swing(tw, r.Get(), {12, 40}, {52, 58}, 0.8f));
      }
      return anims;
    };
    ui->scalePanel = platform::MakeHandle(p);
  }
  // How to pan: one hand drags along a track.
  {
    GuidePanel* p = b.panel(root, "movePanel", GuidePanel::Kind::Move);
    GameObject* c = b.card(p->guide.Get(), {0.5f, 1}, {0, -150}, Loca("key_guide_move"), Loca("key_guide_move_desktop"));
    GameObject* pic = c->Find("Gesture");
    GameObject* track = b.node(pic, "Track", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 54}, {150, 10});
    auto* tImg = track->AddComponent<platform::Image>();
    tImg->color = {1, 1, 1, 0.35f};
    tImg->raycastTarget = false;
    GameObject* hand = b.hand(pic, "Hand", {0.5f, 0.5f}, {0, 54}, 96, false, 0);
    platform::Handle<GameObject> h = platform::MakeHandle(hand);
    p->animation = [h](platform::TweenManager& tw) {
      std::vector<platform::Tween> anims;
      if (h) anims.push_back(Swing(tw, h.Get(), {-56, 54}, {56, 54}, 0.9f));
      return anims;
    };
    ui->movePanel = platform::MakeHandle(p);
  }
  // Look: the magnifier searches, a touch anywhere goes on.
  {
    GuidePanel* p = b.panel(root, "lookPanel", GuidePanel::Kind::Look);
    GameObject* c = b.card(p->guide.Get(), {0.5f, 0.58f}, {0, 0}, Loca("key_guide_look"), Loca("key_guide_tap_on"));
    GameObject* pic = c->Find("Gesture");
    GameObject* glass = b.icon(pic, "Magnifier", "icon_magnifier", {0, 0}, 110);
    platform::Handle<GameObject> g = platform::MakeHandle(glass);
    platform::Handle<GameObject> tap = platform::MakeHandle(c->Find("Words") ? c->Find("Words")->Find("Line2") : nullptr);
    p->animation = [g, tap](platform::TweenManager& tw) {
      std::vector<platform::Tween> anims;
      if (g) {
        platform::Handle<RectTransform> rt = platform::MakeHandle(Rt(g.Get()));
        // Round and round a small circle, as an eye looks over a picture.
        anims.push_back(tw.Number(0.f, 2 * platform::kPi, 2.4f,
                             [rt](float a) {
                               if (Access::ReducedMotion()) a = 0;  // the glass rests
                               if (auto* r = rt.Get()) r->SetAnchoredPosition({22 * std::cos(a), 16 * std::sin(a)});
                             })
                       .SetEase(platform::Ease::Linear)
                       .SetLoops(-1)
                       .SetUpdate(true)
                       .SetLink(g.Get()));
      }
      if (tap)
        if (auto* t = tap->GetComponent<platform::Text>()) {
          platform::Handle<platform::Text> th = platform::MakeHandle(t);
          anims.push_back(tw.Number(1.f, 0.35f, 0.7f,
                             [th](float a) {
                               if (auto* x = th.Get()) x->SetAlpha(a);
                             })
                       .SetEase(platform::Ease::InOutSine)
                       .SetLoops(-1, platform::LoopType::Yoyo)
                       .SetUpdate(true)
                       .SetLink(t));
        }
      return anims;
    };
    ui->lookPanel = platform::MakeHandle(p);
  }
  // Get and level: a hand at the lower right of what is uncovered points at it, with a word
  // above it.
  // The level panel's hand points at the start button from its right end (the options and help
  // buttons lie below it); the get panel's from the lower right of the item.
  auto pointer = [&b](GuidePanel* p, const std::string& words, Vec2 bubbleSize, bool fromTheSide) {
    GameObject* content = p->guide.Get();
    GameObject* bubble = b.node(content, "Bubble", {0.5f, 1}, {0.5f, 0}, {0, 14}, bubbleSize);
    p->bubble = platform::MakeHandle(Rt(bubble));
    b.plate(bubble);
    b.text(bubble, "Text", words, 28, kCream, {0.04f, 0.08f}, {0.96f, 0.92f});
    const Vec2 anchor = fromTheSide ? Vec2{1, 0.5f} : Vec2{0.78f, 0.22f};
    const Vec2 away = fromTheSide ? Vec2{22, 0} : Vec2{18, -18}, at = fromTheSide ? Vec2{2, 0} : Vec2{0, 0};
    GameObject* hand = b.hand(content, "Hand", anchor, at, fromTheSide ? 84.f : 100.f, false, fromTheSide ? 90.f : 0.f);
    platform::Handle<GameObject> h = platform::MakeHandle(hand);
    p->animation = [h, away, at](platform::TweenManager& tw) {
      std::vector<platform::Tween> anims;
      if (h) anims.push_back(Swing(tw, h.Get(), away, at, 0.45f, true));
      return anims;
    };
  };
  {
    GuidePanel* p = b.panel(root, "getPanel", GuidePanel::Kind::Get);
    p->tutorHand = platform::MakeHandle(marker);
    pointer(p, Loca("key_guide_get"), {330, 64}, false);
    ui->getPanel = platform::MakeHandle(p);
  }
  {
    GuidePanel* p = b.panel(root, "levelPanel", GuidePanel::Kind::Level);
    pointer(p, Loca("key_guide_level"), {400, 50}, true);
    ui->levelPanel = platform::MakeHandle(p);
  }
  mask->Hide();
  return ui;
}

}  // namespace korvix::tutorial
