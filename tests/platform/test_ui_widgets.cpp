// Images, texts, buttons and alpha groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyShortcut.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "test_scene2d_support.h"

using namespace platform;
using scene2d_test::FakePng;
using scene2d_test::RecApp;

namespace {

// Checks the UI widgets by what they produce: mesh geometry, recorded draw calls, scales, tints
// and click counts. The fixture sets up an event system and a canvas as large as the 800 x 600
// window, so the expected positions can be worked out in window pixels. Some tests call a widget
// directly, such as BuildMesh or ResolvedFontSize. Others queue input and run frames, because
// pointer, hover, key and tint changes are seen in the frame that follows. Tests that read the
// draws look at what the last frame recorded.
struct UiTest : ::testing::Test {
  RecApp t{800, 600};
  Canvas* canvas = nullptr;
  void SetUp() override {
    t.world().CreateObject("EventSystem")->AddComponent<EventSystem>();
    canvas = CreateCanvas(t.world(), "ui", {800, 600});
  }
  template <class T>
  T* Element(const std::string& name, Vec2 size, GameObject* parent = nullptr) {
    // With no parent given the element hangs directly under the canvas, centred: a 100 x 50
    // element covers 350..450 x 275..325 of the window, which is why the tests tap at (400, 300).
    auto* o = CreateUIObject(t.world(), parent ? parent : canvas->gameObject(), name);
    o->GetComponent<RectTransform>()->SetSizeDelta(size);
    return o->AddComponent<T>();
  }
  SpritePtr Sprite(uint32_t w, uint32_t h, SpriteBorder border = {}) {
    auto png = FakePng(w, h);
    auto s = LoadSpriteFromPng(t.app->renderer(), "pic" + std::to_string(w) + "x" + std::to_string(h), png);
    // The border goes on a copy so that the loaded sprite stays unchanged. The name holds only the
    // size, so Sprite(30, 30, border) and Sprite(30, 30) ask for the same picture name and yet
    // must differ in their borders.
    auto copy = std::make_shared<platform::Sprite>(*s);
    copy->border = border;
    return copy;
  }
  // Presses and releases with a frame after each, so the press has been handled before the release
  // arrives. Once it returns, the click has already been delivered and can be counted. The point
  // is in window pixels, y down.
  void Tap(Vec2 p) {
    t.input().PushDown(0, p);
    t.Frames(1);
    t.input().PushUp(0, p);
    t.Frames(1);
  }
};

void ExpectVec(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 0.05f);
  EXPECT_NEAR(a.y, b.y, 0.05f);
}

Rect BoxOf(const UIMesh& m) {
  // An empty mesh gives a zero rectangle, which is what the cases that fill nothing expect as
  // their box.
  if (m.vertices.empty()) return {};
  float x0 = m.vertices[0].pos.x, x1 = x0, y0 = m.vertices[0].pos.y, y1 = y0;
  for (auto& v : m.vertices) {
    x0 = std::min(x0, v.pos.x);
    x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y);
    y1 = std::max(y1, v.pos.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// ---- Image ----------------------------------------------------------------------------------

TEST_F(UiTest, FilledImageGeometry) {
  struct Case {
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    // The share of the 100 x 100 rectangle that must be covered. The box alone can't tell a wedge
    // from a square: an eighth turn is the triangle (50, 50), (50, 0), (0, 0) with area 1250, a
    // quarter turn is the full 50 x 50 square with area 2500, and both have the same box.
    float areaFraction;
    Rect box;  // in a 100 x 100 rectangle from (0, 0)
  } cases[] = {
      {FillMethod::Horizontal, 0, 0.25f, true, 0.25f, {0, 0, 25, 100}},
      {FillMethod::Horizontal, 1, 0.25f, true, 0.25f, {75, 0, 25, 100}},
      {FillMethod::Vertical, 0, 0.6f, true, 0.6f, {0, 0, 100, 60}},
      {FillMethod::Vertical, 1, 0.6f, true, 0.6f, {0, 40, 100, 60}},
      {FillMethod::Radial360, 0, 0.125f, true, 0.125f, {0, 0, 50, 50}},   // bottom, clockwise: to the left
      {FillMethod::Radial360, 0, 0.25f, true, 0.25f, {0, 0, 50, 50}},
      {FillMethod::Radial360, 0, 0.25f, false, 0.25f, {50, 0, 50, 50}},   // counter-clockwise: to the right
      {FillMethod::Radial360, 2, 0.5f, true, 0.5f, {50, 0, 50, 100}},     // from the top, clockwise: right half
      {FillMethod::Radial360, 1, 0.75f, true, 0.75f, {0, 0, 100, 100}},
      {FillMethod::Radial360, 3, 1.0f, true, 1.0f, {0, 0, 100, 100}},
      {FillMethod::Horizontal, 0, 0, true, 0, {}},
      {FillMethod::Radial360, 0, -3, true, 0, {}},      // clamped
      {FillMethod::Horizontal, 0, 7, true, 1, {0, 0, 100, 100}},
  };
  auto* img = Element<Image>("fill", {100, 100});
  img->sprite = Sprite(64, 64);
  img->type = ImageType::Filled;
  // One mesh serves every case, so BuildMesh has to replace the old content. If it appended, the
  // second case would measure 5000 instead of 2500.
  UIMesh m;
  for (const auto& c : cases) {
    img->fillMethod = c.method;
    img->fillOrigin = c.origin;
    img->fillAmount = c.amount;
    img->fillClockwise = c.clockwise;
    img->BuildMesh({0, 0, 100, 100}, {0, 0}, m);
    SCOPED_TRACE(::testing::Message() << int(c.method) << " origin " << c.origin << " amount " << c.amount);
    EXPECT_NEAR(m.Area(), c.areaFraction * 10000, 0.5f);
    Rect b = BoxOf(m);
    EXPECT_NEAR(b.x, c.box.x, 1e-3f);
    EXPECT_NEAR(b.y, c.box.y, 1e-3f);
    EXPECT_NEAR(b.w, c.box.w, 1e-3f);
    EXPECT_NEAR(b.h, c.box.h, 1e-3f);
  }
  // Texture coordinates follow the cut: a horizontal quarter samples a quarter of the picture.
  img->fillMethod = FillMethod::Horizontal;
  img->fillOrigin = 0;
  img->fillAmount = 0.25f;
  // Built again because the mesh still holds the last case, whose amount of 7 was clamped to the
  // whole picture.
  img->BuildMesh({0, 0, 100, 100}, {0, 0}, m);
  float maxU = 0;
  for (auto& v : m.vertices) maxU = std::max(maxU, v.uv.x);
  EXPECT_NEAR(maxU, 0.25f, 1e-5f);
}

TEST_F(UiTest, SlicedImageKeepsItsBordersAndShrinksThemWhenTooSmall) {
  auto* img = Element<Image>("frame", {200, 100});
  // A border of 10 on each side of a 30 x 30 picture leaves a 10 x 10 middle, the part that
  // stretches.
  img->sprite = Sprite(30, 30, {10, 10, 10, 10});
  img->type = ImageType::Sliced;
  UIMesh m;
  img->BuildMesh({0, 0, 200, 100}, {0, 0}, m);
  // Three columns by three rows make nine quads, each of two triangles, so six indices per quad.
  EXPECT_EQ(m.indices.size(), 9u * 6);
  // The distinct x positions are the column edges. The 10 px borders keep their width and the
  // middle takes the other 180 px, from 10 to 190.
  std::vector<float> xs;
  for (auto& v : m.vertices) xs.push_back(v.pos.x);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{0, 10, 190, 200}));
  img->fillCenter = false;
  img->BuildMesh({0, 0, 200, 100}, {0, 0}, m);
  EXPECT_EQ(m.indices.size(), 8u * 6);
  // Without the centre quad the area is 20000 - 14400 = 5600, the frame alone.
  EXPECT_NEAR(m.Area(), 200 * 100 - 180 * 80, 1e-2f);
  // A rectangle narrower than both borders: they shrink to share it and the middle vanishes.
  img->fillCenter = true;
  img->BuildMesh({0, 0, 10, 100}, {0, 0}, m);
  EXPECT_NEAR(BoxOf(m).w, 10, 1e-4f);
  // The area catches overlapping borders, which the box would miss: two columns still 10 wide
  // would each cover the full width and count it twice.
  EXPECT_NEAR(m.Area(), 1000, 1e-2f);
  // Without borders a sliced image draws like a simple one.
  img->sprite = Sprite(30, 30);
  img->BuildMesh({0, 0, 200, 100}, {0, 0}, m);
  // Six indices are a single quad, so no empty border quads are left in the mesh.
  EXPECT_EQ(m.indices.size(), 6u);
}

TEST_F(UiTest, PreserveAspectFitsThePictureInsideTheRectangleAtThePivot) {
  auto* img = Element<Image>("icon", {200, 100});
  img->sprite = Sprite(50, 50);
  img->preserveAspect = true;
  UIMesh m;
  // The square picture grows to the smaller ratio, min(200 / 50, 100 / 50) = 2, and becomes 100 x
  // 100. The 100 units of spare width are shared out by the pivot: at 0.5 the left edge moves from
  // -100 to -50.
  img->BuildMesh({-100, -50, 200, 100}, {0.5f, 0.5f}, m);
  Rect b = BoxOf(m);
  EXPECT_EQ(b, (Rect{-50, -50, 100, 100}));
  img->BuildMesh({0, 0, 200, 100}, {0, 0}, m);  // pivot at the left: picture on the left
  EXPECT_EQ(BoxOf(m), (Rect{0, 0, 100, 100}));
  img->SetNativeSize();
  // The native size comes from the 50 x 50 picture and replaces the 200 x 100 set at creation,
  // whatever preserveAspect says.
  EXPECT_EQ(img->rectTransform()->Size(), (Vec2{50, 50}));
}

TEST_F(UiTest, ImageDrawsInScreenPixelsWithGroupAlpha) {
  auto* outer = CreateUIObject(t.world(), canvas->gameObject(), "outer");
  // The outer object fills the canvas, so the image centred in it is also centred in the window.
  outer->GetComponent<RectTransform>()->StretchToParent();
  auto* g1 = outer->AddComponent<CanvasGroup>();
  g1->alpha = 0.5f;
  auto* img = Element<Image>("img", {100, 50}, outer);
  img->color = {1, 0, 0, 0.8f};
  auto* g2 = img->gameObject()->AddComponent<CanvasGroup>();
  g2->alpha = 0.5f;
  t.Frames(1);
  ASSERT_EQ(t.renderer().draws.size(), 1u);
  auto& d = t.renderer().draws[0];
  // Alphas multiply down the tree: 0.5 of the outer group times 0.5 of the image's own group times
  // 0.8 of its colour gives 0.2.
  EXPECT_NEAR(d.color.a, 0.8f * 0.25f, 1e-5f);
  EXPECT_EQ(d.texture, 0u);  // no sprite: a flat colour
  // Centred 100 x 50 in an 800 x 600 window, y down: top-left at (350, 275).
  EXPECT_EQ(d.positions[0], (Vec2{350, 275}));
  EXPECT_EQ(d.positions[2], (Vec2{450, 325}));
  // This cuts off the groups above but keeps the group's own alpha, so 0.8 * 0.5 = 0.4 is left.
  g2->ignoreParentGroups = true;
  t.Frames(1);
  EXPECT_NEAR(t.renderer().draws[0].color.a, 0.8f * 0.5f, 1e-5f);
  // AlphaAt covers the groups only; the image's own 0.8 is not part of it.
  EXPECT_NEAR(CanvasGroup::AlphaAt(img->gameObject()), 0.5f, 1e-6f);
  // Parent groups must count again here, otherwise the outer alpha of 0 would not reach the image.
  g2->ignoreParentGroups = false;
  g1->alpha = 0;  // an invisible subtree draws nothing
  t.Frames(1);
  EXPECT_TRUE(t.renderer().draws.empty());
}

TEST_F(UiTest, CanvasDrawsInHierarchyOrderAndMasksClip) {
  auto* a = Element<Image>("a", {100, 100});
  a->color = {1, 0, 0, 1};
  auto* b = Element<Image>("b", {50, 50}, a->gameObject());
  b->color = {0, 1, 0, 1};
  auto* c = Element<Image>("c", {100, 100});
  c->color = {0, 0, 1, 1};
  a->gameObject()->AddComponent<RectMask2D>();
  t.Frames(1);
  auto& draws = t.renderer().draws;
  // Drawing goes depth first: a, then its child b, then a's sibling c.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].color, a->color);
  EXPECT_EQ(draws[1].color, b->color);
  EXPECT_EQ(draws[2].color, c->color);
  ASSERT_TRUE(draws[1].clip.has_value());
  // The mask clips to its own rectangle, 100 x 100 centred in the window. It applies to b, which
  // lies below it in the tree, and not to c beside it.
  EXPECT_EQ(*draws[1].clip, (Rect{350, 250, 100, 100}));
  EXPECT_FALSE(draws[2].clip.has_value());
  c->gameObject()->SetSiblingIndex(0);  // now drawn first
  t.Frames(1);
  EXPECT_EQ(t.renderer().draws[0].color, c->color);
}

// ---- Text -----------------------------------------------------------------------------------

TEST_F(UiTest, TextWrapsInItsRectangleAndIsRasterisedOnlyWhenItChanges) {
  auto* text = Element<Text>("label", {50, 200});
  text->fontSize = 20;  // headless metrics: 11 px per latin glyph, 24 px per line
  text->text = "aaaaaaaaaa";  // 110 px on one line
  // Four glyphs (44 px) fit in 50 px, so ten break as 4 + 4 + 2, three lines of 24 px. The
  // preferred width is still that of the unwrapped line, while the height is the wrapped one.
  ExpectVec(text->PreferredSize(), {110, 72});  // wrapped at 50 px: three lines
  // The wrapped block takes the width of the rectangle, 50, and not the 44 px of its longest line.
  ExpectVec(text->TextBlockSize(), {50, 72});
  text->wrap = false;
  ExpectVec(text->TextBlockSize(), {110, 24});
  text->wrap = true;
  t.Frames(3);
  // The count runs over the whole life of the text: three frames with the same content cost one
  // rasterisation.
  EXPECT_EQ(text->RasterCount(), 1);
  EXPECT_EQ(t.backend->renderer.Stats().texts, 0);  // nothing rasterised in the last frame
  text->color.a = 0.3f;  // a fade is applied when drawing
  // Scaling is also left to drawing, so an animated label doesn't rasterise again on each step.
  text->gameObject()->SetLocalScale({1.5f, 1.5f});
  t.Frames(1);
  EXPECT_EQ(text->RasterCount(), 1);
  EXPECT_NEAR(t.renderer().draws.back().color.a, 0.3f, 1e-6f);
  text->text = "bb";
  t.Frames(1);
  EXPECT_EQ(text->RasterCount(), 2);
  // The alpha stays at 0.3, so only the change in red, green and blue can cause the new picture.
  text->color = {1, 0, 0, 0.3f};  // a new colour is a new picture
  t.Frames(1);
  EXPECT_EQ(text->RasterCount(), 3);
  text->text.clear();  // empty: nothing drawn, nothing rasterised
  t.Frames(1);
  EXPECT_EQ(text->RasterCount(), 3);
}

TEST_F(UiTest, TextAlignmentPlacesTheBlockInsideTheRectangle) {
  auto* text = Element<Text>("label", {200, 100});
  text->fontSize = 20;
  text->text = "aaaa";  // 44 x 24 px
  struct Case {
    TextAlign h;
    TextVAlign v;
    Vec2 topLeft;  // window pixels, y down; the rectangle spans 300..500 x 250..350
  } cases[] = {{TextAlign::Left, TextVAlign::Top, {300, 250}},
               {TextAlign::Center, TextVAlign::Middle, {378, 288}},
               {TextAlign::Right, TextVAlign::Bottom, {456, 326}}};
  for (auto& c : cases) {
    text->alignment = c.h;
    text->verticalAlignment = c.v;
    t.Frames(1);
    ASSERT_FALSE(t.renderer().draws.empty());
    EXPECT_EQ(t.renderer().draws.back().positions[0], c.topLeft);
  }
}

TEST_F(UiTest, BestFitShrinksTheTextUntilItFits) {
  auto* text = Element<Text>("title", {110, 24});
  text->bestFit = true;
  text->minSize = 8;
  text->maxSize = 40;
  // Wrapping is off so that the width really limits the size; wrapped text could trade width for
  // more lines.
  text->wrap = false;
  text->text = "aaaaaaaaaa";  // 0.55 em per glyph: fits at 20 (110 px wide, 24 px high)
  // One size up is too large both ways: at 21 the line would be 115.5 px wide and over 24 px high.
  EXPECT_EQ(text->ResolvedFontSize(), 20);
  text->text = "aaaaa";
  // Five glyphs would be 110 px wide even at size 40, so the width alone would allow the maximum.
  EXPECT_EQ(text->ResolvedFontSize(), 20);  // the height limits it now
  text->text = std::string(100, 'a');
  // At size 8 the line is still 440 px wide. The minimum wins over fitting, so the text overflows
  // its rectangle.
  EXPECT_EQ(text->ResolvedFontSize(), 8);  // nothing fits: the smallest size
  text->bestFit = false;
  text->fontSize = 33;
  EXPECT_EQ(text->ResolvedFontSize(), 33);
}

// ---- Button ---------------------------------------------------------------------------------

TEST_F(UiTest, ButtonClicksOnlyWhenInteractableAndReleasedOverIt) {
  auto* img = Element<Image>("btn", {100, 50});
  auto* btn = img->gameObject()->AddComponent<Button>();
  int clicks = 0;
  btn->onClick.Add(this, [&] { ++clicks; });
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
  // Press, slide off, release elsewhere: no click, and the press look is undone.
  t.input().PushDown(0, {400, 300});
  t.Frames(1);
  EXPECT_TRUE(btn->IsPressed());
  EXPECT_EQ(btn->gameObject()->LocalScale(), (Vec2{0.95f, 0.95f}));
  EXPECT_EQ(img->tint, btn->colors.pressedColor);
  // (100, 100) is far outside the button, so the release does not land on the object that was
  // pressed.
  t.input().PushMove(0, {100, 100});
  t.Frames(1);
  t.input().PushUp(0, {100, 100});
  t.Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(btn->IsPressed());
  EXPECT_EQ(btn->gameObject()->LocalScale(), (Vec2{1, 1}));
  EXPECT_EQ(img->tint, btn->colors.normalColor);

  btn->interactable = false;
  Tap({400, 300});
  // Press skips the pointer dispatch, so the button itself has to check that it is interactable.
  btn->Press();
  EXPECT_EQ(clicks, 1);
  // The tint follows the state when a frame runs, so checks of it come after one.
  t.Frames(1);
  EXPECT_EQ(img->tint, btn->colors.disabledColor);

  btn->interactable = true;
  auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
  // A group on an ancestor blocks the button although its own flag is true; IsInteractable
  // combines the two.
  group->interactable = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(btn->IsInteractable());
  group->interactable = true;
  Tap({400, 300});
  EXPECT_EQ(clicks, 2);
  btn->SetEnabled(false);
  Tap({400, 300});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, ButtonTurnedOffWhilePressedRestoresItsScale) {
  auto* img = Element<Image>("btn", {100, 50});
  auto* btn = img->gameObject()->AddComponent<Button>();
  t.input().PushDown(0, {400, 300});
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), (Vec2{0.95f, 0.95f}));
  // Interaction is lost in the middle of a press. The next frame has to undo the press scale
  // without waiting for the release.
  btn->interactable = false;
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), (Vec2{1, 1}));
  // The late release must not undo the scale a second time, so the size is checked again after it.
  t.input().PushUp(0, {400, 300});
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), (Vec2{1, 1}));
}

// ---- Hover (a resting mouse pointer) ---------------------------------------------------------

TEST_F(UiTest, AHoveredButtonGrowsWhileInteractableAndGivesBackItsSize) {
  auto* img = Element<Image>("btn", {100, 50});
  auto* btn = img->gameObject()->AddComponent<Button>();
  auto* es = EventSystem::Current(t.world());
  const Vec2 grown{1.06f, 1.06f}, normal{1, 1};
  t.input().SetHover(Vec2{400, 300});
  t.Frames(1);
  EXPECT_TRUE(btn->IsHovered());
  EXPECT_EQ(es->Hovered(), btn->gameObject());
  EXPECT_EQ(btn->CurrentState(), SelectionState::Highlighted);
  EXPECT_EQ(btn->gameObject()->LocalScale(), grown);
  t.input().SetHover(Vec2{100, 100});
  t.Frames(1);
  EXPECT_FALSE(btn->IsHovered());
  EXPECT_EQ(btn->gameObject()->LocalScale(), normal);

  // A click from the hover: pressed inside the hover, the hover back after the release.
  int clicks = 0;
  btn->onClick.Add(this, [&] { ++clicks; });
  t.input().SetHover(Vec2{400, 300});
  t.Frames(1);
  t.input().SetHover(std::nullopt);  // the backend shows no hover while a button is held
  t.input().PushDown(0, {400, 300});
  t.Frames(1);
  // The press factor multiplies the hover scale instead of replacing it: 1.06 * 0.95 = 1.007.
  EXPECT_EQ(btn->gameObject()->LocalScale(), grown * 0.95f);
  t.input().PushUp(0, {400, 300});
  t.Frames(1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), normal) << "released with no pointer resting on it";
  t.input().SetHover(Vec2{400, 300});
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), grown);

  // Not interactable: no growth, and it grows again once it is.
  btn->interactable = false;
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), normal);
  EXPECT_EQ(img->tint, btn->colors.disabledColor);
  btn->interactable = true;
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), grown);

  // An animation that set its own scale meanwhile keeps it when the hover ends.
  btn->gameObject()->SetLocalScale({2, 2});
  t.input().SetHover(std::nullopt);
  t.Frames(1);
  EXPECT_EQ(btn->gameObject()->LocalScale(), (Vec2{2, 2}));

  // Turned off while hovered: back to its size.
  btn->gameObject()->SetLocalScale(normal);
  t.input().SetHover(Vec2{400, 300});
  t.Frames(1);
  btn->SetEnabled(false);
  // No frame runs in between: turning the button off restores the size and drops the hover at
  // once.
  EXPECT_EQ(btn->gameObject()->LocalScale(), normal);
  EXPECT_FALSE(btn->IsHovered());
}

TEST_F(UiTest, OnlyTheTopElementUnderThePointerIsHovered) {
  auto* below = Element<Image>("below", {200, 200})->gameObject()->AddComponent<Button>();
  // Added later, so it lies on top. It covers 350..450 x 250..350 in the middle of the button's
  // 300..500 x 200..400.
  auto* cover = Element<Image>("cover", {100, 100});  // a panel over it, no button
  t.input().SetHover(Vec2{400, 300});
  t.Frames(1);
  EXPECT_FALSE(below->IsHovered());
  // The search stops at the topmost element. As that one is no button, nothing is hovered and the
  // button below is not tried.
  EXPECT_EQ(EventSystem::Current(t.world())->Hovered(), nullptr);
  t.input().SetHover(Vec2{400 + 80, 300});  // beside the cover, still over the button
  t.Frames(1);
  EXPECT_TRUE(below->IsHovered());
  cover->gameObject()->GetComponent<RectTransform>()->SetSizeDelta({300, 300});
  // No pointer input is queued: the hover has to be worked out again each frame, because the
  // layout can change under a resting pointer.
  t.Frames(1);
  EXPECT_FALSE(below->IsHovered()) << "covered while the pointer rests";
}

// ---- Key shortcuts ---------------------------------------------------------------------------

TEST_F(UiTest, AShortcutKeyClicksItsButtonOnlyWhereAClickWouldReachIt) {
  auto* btn = Element<Image>("pause", {100, 50})->gameObject()->AddComponent<Button>();
  bool allowed = true;
  // The condition reads the flag by reference and is asked when the key comes, so changing the
  // flag later blocks or frees the shortcut.
  auto* shortcut = AddKeyShortcut(btn, Key::Pause, [&] { return allowed; });
  ASSERT_NE(shortcut, nullptr);
  int clicks = 0;
  btn->onClick.Add(this, [&] { ++clicks; });
  auto press = [&](Key k) {
    t.input().PushKey(k);
    t.Frames(1);
  };
  press(Key::Pause);
  EXPECT_EQ(clicks, 1);
  press(Key::Hint);  // another key
  t.Frames(1);       // and no key at all
  EXPECT_EQ(clicks, 1);

  struct Case {
    const char* what;
    std::function<void()> set, undo;
  };
  // Kept outside the table so that the undo step can destroy the object its set step created.
  GameObject* cover = nullptr;
  const Case blocked[] = {
      {"not interactable", [&] { btn->interactable = false; }, [&] { btn->interactable = true; }},
      {"turned off", [&] { btn->SetEnabled(false); }, [&] { btn->SetEnabled(true); }},
      {"hidden", [&] { btn->gameObject()->SetActive(false); }, [&] { btn->gameObject()->SetActive(true); }},
      {"its condition says no", [&] { allowed = false; }, [&] { allowed = true; }},
      {"covered by a screen", [&] { cover = Element<Image>("screen", {800, 600})->gameObject(); },
       [&] { t.world().Destroy(cover); }},
  };
  for (const auto& c : blocked) {
    c.set();
    press(Key::Pause);
    EXPECT_EQ(clicks, 1) << c.what;
    c.undo();
    // A frame between undo and the next press lets the restored state take effect, such as the
    // removal of the covering screen.
    t.Frames(1);
    press(Key::Pause);
    EXPECT_EQ(clicks, 2) << c.what << ", undone";
    // Back to 1, so that each case starts from the same count and the two checks hold for all of
    // them.
    clicks = 1;
  }
}

TEST_F(UiTest, OneKeyPressClicksOneButton) {
  // Two shortcuts on the same key (a button that opens a screen whose button answers the same
  // key): the first that clicks takes the key for the frame.
  auto* a = Element<Image>("a", {100, 50})->gameObject()->AddComponent<Button>();
  auto* b = Element<Image>("b", {100, 50})->gameObject()->AddComponent<Button>();
  // Moved to 500..600...
  b->gameObject()->GetComponent<RectTransform>()->SetAnchoredPosition({200, 0});
  AddKeyShortcut(a, Key::Pause);
  AddKeyShortcut(b, Key::Pause);
  int clicks = 0;
  a->onClick.Add(this, [&] { ++clicks; });
  b->onClick.Add(this, [&] { ++clicks; });
  t.input().PushKey(Key::Pause);
  t.Frames(1);
  EXPECT_EQ(clicks, 1);
}
