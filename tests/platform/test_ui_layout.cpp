// Sliders, layout groups, size fitters.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "test_scene2d_support.h"

using namespace platform;
using scene2d_test::RecApp;

namespace {

// Builds small UI trees on an 800 x 600 canvas and checks the numbers that sliders, layout groups
// and size fitters produce. The fixture supplies an event system and a canvas, Box adds elements
// under it, and InParent reads a result back after running the layout. Slider tests feed pointer
// input and then run a frame, since the press or move is dispatched during that frame. Layout
// tests set plain fields and sizes first, update the canvas, and only then compare rectangles.
// Expected values are worked out from sizes, padding and spacing, so a change to one input moves
// several expectations.
struct LayoutTest : ::testing::Test {
  RecApp t{800, 600};
  Canvas* canvas = nullptr;
  void SetUp() override {
    t.world().CreateObject("EventSystem")->AddComponent<EventSystem>();
    // The reference size equals the window, so the scale is 1 and pointer pixels can be compared
    // directly with element sizes.
    canvas = CreateCanvas(t.world(), "ui", {800, 600});
  }
  // A null parent means the canvas itself. Only the size delta is set, so the element keeps the
  // default centred anchors: a 200 x 20 box covers x 300..500 and y 290..310.
  RectTransform* Box(const std::string& name, Vec2 size, GameObject* parent = nullptr) {
    auto* o = CreateUIObject(t.world(), parent ? parent : canvas->gameObject(), name);
    auto* rt = o->GetComponent<RectTransform>();
    rt->SetSizeDelta(size);
    return rt;
  }
  // The element's rectangle relative to the parent's top-left corner (x right, y down).
  Rect InParent(RectTransform* rt) {
    // Runs the layout first, so that fields and sizes changed just before the call show in the
    // result.
    canvas->UpdateLayout();
    Rect r = rt->CanvasRect(), p = rt->ParentRect()->CanvasRect();
    // Canvas y grows upwards, so the distance from the top is the difference of the two yMax
    // values. With a parent top at 450 and a child top at 430, y is 20.
    return {r.x - p.x, p.yMax() - r.yMax(), r.w, r.h};
  }
};

void ExpectRect(const Rect& a, const Rect& b) {
  EXPECT_NEAR(a.x, b.x, 1e-2f);
  EXPECT_NEAR(a.y, b.y, 1e-2f);
  EXPECT_NEAR(a.w, b.w, 1e-2f);
  EXPECT_NEAR(a.h, b.h, 1e-2f);
}

}  // namespace

// ---- Slider ---------------------------------------------------------------------------------

TEST_F(LayoutTest, SliderFollowsTheFingerAndReportsChanges) {
  auto* root = Box("slider", {200, 20});  // centred: x 300..500
  // The image gives the press something to hit; without a graphic here the pointer would not find
  // the slider.
  root->gameObject()->AddComponent<Image>();
  auto* slider = root->gameObject()->AddComponent<Slider>();
  auto* area = Box("fill area", {0, 0}, root->gameObject());
  // The area has to span the whole slider, because the fill and handle anchors are fractions of
  // it: 0.25 of 200 gives the width of 50 checked below.
  area->StretchToParent();
  auto* fill = Box("fill", {0, 0}, area->gameObject());
  fill->gameObject()->AddComponent<Image>();
  auto* handle = Box("handle", {10, 20}, area->gameObject());
  slider->fillRect = MakeHandle(fill);
  slider->handleRect = MakeHandle(handle);
  slider->minValue = 0;
  slider->maxValue = 10;
  std::vector<float> changes;
  slider->onValueChanged.Add(this, [&](float v) { changes.push_back(v); });

  slider->SetValue(2.5f);
  // The value is normalised over the range before it becomes an anchor: (2.5 - 0) / (10 - 0) =
  // 0.25.
  EXPECT_EQ(fill->anchorMax(), (Vec2{0.25f, 1}));
  EXPECT_NEAR(fill->Width(), 50, 1e-3f);
  EXPECT_EQ(handle->anchorMin().x, 0.25f);
  // Press at 40 %, drag to 90 %, past the end, release.
  t.input().PushDown(0, {380, 300});
  t.Frames(1);
  // (380 - 300) / 200 = 0.4 of the range 0..10.
  EXPECT_NEAR(slider->value(), 4, 1e-4f);
  // y 330 lies above the slider's 290..310, yet the drag still counts: the pressed slider keeps
  // the pointer, and only x matters here.
  t.input().PushMove(0, {480, 330});
  t.Frames(1);
  EXPECT_NEAR(slider->value(), 9, 1e-4f);
  t.input().PushMove(0, {900, 300});
  t.Frames(1);
  // x 900 is far past the right end at 500, so the fraction is clamped to 1.
  EXPECT_EQ(slider->value(), 10);
  t.input().PushUp(0, {900, 300});
  t.Frames(1);
  // One entry each for 2.5, 4, 9 and 10; the release at an unchanged position adds none.
  EXPECT_EQ(changes.size(), 4u);
  // Whole numbers, no notification, bad values.
  slider->wholeNumbers = true;
  slider->SetValueWithoutNotify(3.4f);
  EXPECT_EQ(slider->value(), 3);
  EXPECT_EQ(changes.size(), 4u);
  slider->SetValue(std::nanf(""));
  // NaN becomes the minimum. The value goes from 3 to 0, which is a real change and makes the
  // fifth event.
  EXPECT_EQ(slider->value(), 0);
  slider->SetValue(0);  // unchanged: no event
  EXPECT_EQ(changes.size(), 5u);
  // Not interactable: the finger does nothing.
  slider->interactable = false;
  // On an interactable slider this press would set 9, so a value still at 0 shows that it was
  // ignored.
  t.input().PushDown(0, {480, 300});
  t.Frames(1);
  t.input().PushUp(0, {480, 300});
  t.Frames(1);
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(LayoutTest, ReversedAndVerticalSlidersFillFromTheirStart) {
  auto* root = Box("slider", {20, 200});  // y 200..400
  root->gameObject()->AddComponent<Image>();
  auto* slider = root->gameObject()->AddComponent<Slider>();
  auto* fill = Box("fill", {0, 0}, root->gameObject());
  slider->fillRect = MakeHandle(fill);
  slider->direction = SliderDirection::TopToBottom;
  slider->SetValue(0.25f);
  // Filling from the top keeps the upper anchor at 1 and lowers the other one to 1 - 0.25 = 0.75.
  EXPECT_EQ(fill->anchorMin(), (Vec2{0, 0.75f}));
  EXPECT_EQ(fill->anchorMax(), (Vec2{1, 1}));
  t.input().PushDown(0, {400, 250});  // a quarter from the bottom = three quarters from the top
  t.Frames(1);
  EXPECT_NEAR(slider->value(), 0.75f, 1e-4f);
}

// ---- Layout groups --------------------------------------------------------------------------

TEST_F(LayoutTest, HorizontalRowTable) {
  // The row is 400 wide with three children of 100 and gaps of 10, so packed children use 320 and
  // leave 80: 0 before the first child when left aligned, 40 when centred, 80 when right aligned.
  // Expanded slots share 400 - 20 = 380, about 126.67 each, and a child of 100 centred in one
  // starts 13.33 into it.
  struct Case {
    const char* what;
    bool controlWidth, expandWidth;
    TextAnchor align;
    float x0, x1, x2, width;  // child x from the group's left edge, child width
    float y, height;
  } cases[] = {
      {"packed, centred", false, false, TextAnchor::MiddleCenter, 40, 150, 260, 100, 10, 80},
      {"packed, left", false, false, TextAnchor::UpperLeft, 0, 110, 220, 100, 0, 80},
      {"packed, right, bottom", false, false, TextAnchor::LowerRight, 80, 190, 300, 100, 20, 80},
      {"slots expanded, children centred in them", false, true, TextAnchor::MiddleCenter,
       (380.f / 3 - 100) / 2, 380.f / 3 + 10 + (380.f / 3 - 100) / 2, 2 * (380.f / 3 + 10) + (380.f / 3 - 100) / 2, 100, 10, 80},
      {"children stretched", true, true, TextAnchor::UpperLeft, 0, 380.f / 3 + 10, 2 * (380.f / 3 + 10), 380.f / 3, 0, 80},
  };
  for (auto& c : cases) {
    // Each case gets its own app and canvas, so no children or settings carry over from the
    // previous row.
    RecApp local(800, 600);
    Canvas* cv = CreateCanvas(local.world(), "ui", {800, 600});
    auto* row = CreateUIObject(local.world(), cv->gameObject(), "row");
    row->GetComponent<RectTransform>()->SetSizeDelta({400, 100});
    auto* g = row->AddComponent<HorizontalLayoutGroup>();
    g->spacing = 10;
    g->childControlWidth = c.controlWidth;
    g->childForceExpandWidth = c.expandWidth;
    g->childForceExpandHeight = false;
    g->childAlignment = c.align;
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 3; ++i) {
      auto* k = CreateUIObject(local.world(), row, "slot" + std::to_string(i));
      auto* rt = k->GetComponent<RectTransform>();
      rt->SetSizeDelta({100, 80});
      // A group that controls the width works from the layout properties rather than the size
      // delta, so the child states its preferred width here.
      if (c.controlWidth) k->AddComponent<LayoutElement>()->preferredWidth = 100;
      kids.push_back(rt);
    }
    cv->UpdateLayout();
    SCOPED_TRACE(c.what);
    Rect p = row->GetComponent<RectTransform>()->CanvasRect();
    float xs[3] = {c.x0, c.x1, c.x2};
    for (int i = 0; i < 3; ++i) {
      Rect r = kids[static_cast<size_t>(i)]->CanvasRect();
      EXPECT_NEAR(r.x - p.x, xs[i], 1e-2f) << i;
      EXPECT_NEAR(r.w, c.width, 1e-2f) << i;
      EXPECT_NEAR(p.yMax() - r.yMax(), c.y, 1e-2f) << i;
      EXPECT_NEAR(r.h, c.height, 1e-2f) << i;
    }
  }
}

TEST_F(LayoutTest, VerticalColumnWithPaddingSkipsIgnoredAndInactiveChildrenAndShrinksToMinimum) {
  auto* col = Box("column", {200, 300});
  auto* g = col->gameObject()->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: the first child lands at x 10, y 20 with a width of 200
  // - 20 = 180.
  g->padding = {10, 10, 20, 20};
  g->spacing = 5;
  g->childControlWidth = g->childControlHeight = true;
  g->childForceExpandWidth = true;
  g->childForceExpandHeight = false;
  auto* a = Box("a", {0, 0}, col->gameObject());
  auto* ea = a->gameObject()->AddComponent<LayoutElement>();
  ea->preferredHeight = 50;
  ea->minHeight = 30;
  auto* skipped = Box("skipped", {0, 0}, col->gameObject());
  skipped->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
  auto* off = Box("off", {0, 0}, col->gameObject());
  off->gameObject()->SetActive(false);
  auto* b = Box("b", {0, 0}, col->gameObject());
  auto* eb = b->gameObject()->AddComponent<LayoutElement>();
  eb->preferredHeight = 100;
  eb->minHeight = 40;
  ExpectRect(InParent(a), {10, 20, 180, 50});
  // 20 + 50 + 5 = 75. The ignored and inactive children between a and b add neither height nor a
  // second gap.
  ExpectRect(InParent(b), {10, 75, 180, 100});
  EXPECT_NEAR(layout::PreferredSize(col, RectAxis::Vertical), 20 + 50 + 5 + 100 + 20, 1e-3f);
  // Too little room: sizes go from preferred towards minimum together.
  col->SetSizeDelta({200, 40 + 5 + 70});  // inner 75 = minimum 30 + 40 + 5 exactly
  ExpectRect(InParent(a), {10, 20, 180, 30});
  ExpectRect(InParent(b), {10, 55, 180, 40});
  // A flexible child takes the spare room.
  col->SetSizeDelta({200, 300});
  eb->flexibleHeight = 1;
  // The inner height is 300 - 40 = 260; a and the gap take 55, so b gets 205, its preferred 100
  // plus all of the spare 105.
  ExpectRect(InParent(b), {10, 75, 180, 300 - 40 - 55});
}

TEST_F(LayoutTest, SizeFitterWrapsABoxAroundItsText) {
  // A toast: a box with a vertical layout fitted to a text that is itself fitted.
  auto* box = Box("box", {10, 10});
  auto* g = box->gameObject()->AddComponent<VerticalLayoutGroup>();
  g->padding = {10, 10, 5, 5};
  g->childControlWidth = g->childControlHeight = true;
  auto* boxFit = box->gameObject()->AddComponent<ContentSizeFitter>();
  // Both axes follow the content, so the initial 10 x 10 size is replaced: 110 + 20 wide and 24 +
  // 10 high.
  boxFit->horizontalFit = boxFit->verticalFit = FitMode::PreferredSize;
  auto* textRt = Box("text", {0, 0}, box->gameObject());
  auto* text = textRt->gameObject()->AddComponent<Text>();
  text->fontSize = 20;
  text->text = "aaaaaaaaaa";  // 110 x 24 with the headless metrics
  canvas->UpdateLayout();
  EXPECT_NEAR(box->Width(), 130, 1e-2f);
  EXPECT_NEAR(box->Height(), 34, 1e-2f);
  ExpectRect(InParent(textRt), {10, 5, 110, 24});
  // A longer text grows the box; a fixed width makes it wrap and grow in height instead.
  text->text = std::string(20, 'a');
  canvas->UpdateLayout();
  // Twenty characters measure 220, plus 20 of horizontal padding.
  EXPECT_NEAR(box->Width(), 240, 1e-2f);
  boxFit->horizontalFit = FitMode::Unconstrained;
  // Only the width matters here: 130 leaves 110 for the text after padding. The vertical fit is
  // still on and replaces the height passed in.
  box->SetSizeDelta({130, box->Height()});
  canvas->UpdateLayout();
  EXPECT_NEAR(box->Width(), 130, 1e-2f);
  EXPECT_NEAR(box->Height(), 10 + 24 * 2, 1e-2f);  // 220 px in 110 px: two lines
  // Nothing in it: just the padding.
  text->text.clear();
  canvas->UpdateLayout();
  EXPECT_NEAR(box->Height(), 10, 1e-2f);
}
