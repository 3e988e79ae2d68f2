// The guide mask: the dimmed area is the canvas minus the uncovered rectangles (no gaps, no
// overlaps, whatever the rectangles do), a press outside them hits the mask and one inside
// passes to what lies below, content comes and goes with the mask, and with the canvas's
// raycaster off every press passes.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GuideMask.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

using platform::Rect;
using platform::Vec2;

namespace {

float Area(const Rect& r) { return r.w * r.h; }

struct MaskFixture {
  testing_support::TestApp t{1.0 / 60.0, 800, 600};
  platform::Canvas* canvas = nullptr;
  platform::GuideMask* mask = nullptr;
  platform::Image* below = nullptr;  // a button-sized element of another canvas under the mask
  MaskFixture() {
    platform::StaticState::ResetAll();
    t.world().CreateObject("EventSystem")->AddComponent<platform::EventSystem>();
    auto* under = platform::CreateCanvas(t.world(), "Under", {800, 600}, 0, 1);
    auto* b = platform::CreateUIObject(t.world(), under->gameObject(), "Below");
    b->GetComponent<platform::RectTransform>()->StretchToParent();
    below = b->AddComponent<platform::Image>();
    canvas = platform::CreateCanvas(t.world(), "Guide", {800, 600}, 0, 2);
    auto* m = platform::CreateUIObject(t.world(), canvas->gameObject(), "Mask");
    m->GetComponent<platform::RectTransform>()->StretchToParent();
    mask = m->AddComponent<platform::GuideMask>();
    t.Frames(1);
  }
  ~MaskFixture() {
    t.world().DestroyAll();
    platform::StaticState::ResetAll();
  }
  // A target rectangle in canvas units (= pixels here), bottom-left based.
  platform::RectTransform* Target(Rect r) {
    auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "Target");
    auto* rt = o->GetComponent<platform::RectTransform>();
    rt->SetLayout({0, 0}, {0, 0}, r.Center(), {r.w, r.h});
    rt->SetPivot({0.5f, 0.5f});
    return rt;
  }
  platform::GameObject* Hit(Vec2 p) {
    auto r = platform::EventSystem::Current(t.world())->Raycast(p);
    return r.object;
  }
};

}  // namespace

TEST(GuideMask, DimmedAreaIsTheCanvasMinusTheHoles) {
  struct Case {
    const char* what;
    std::vector<Rect> holes;
    float uncovered;  // area of the holes' union inside the canvas
  };
  const Case cases[] = {
      {"no hole", {}, 0},
      {"one hole", {{100, 100, 200, 100}}, 200 * 100},
      {"two apart", {{50, 50, 100, 100}, {500, 300, 100, 200}}, 100 * 100 + 100 * 200},
      {"two overlapping", {{100, 100, 200, 200}, {200, 200, 200, 200}}, 2 * 200 * 200 - 100 * 100},
      {"one inside another", {{100, 100, 400, 400}, {200, 200, 50, 50}}, 400 * 400},
      {"partly outside the canvas", {{700, 500, 200, 200}}, 100 * 100},
      {"empty", {{300, 300, 0, 50}}, 0},
  };
  for (const Case& c : cases) {
    MaskFixture f;
    std::vector<platform::RectTransform*> targets;
    for (const Rect& r : c.holes) targets.push_back(f.Target(r));
    f.mask->SetTargets(targets);
    f.mask->Show();
    f.t.Frames(1);
    const auto dim = f.mask->DimmedRects();
    float dimmed = 0;
    for (size_t i = 0; i < dim.size(); ++i) {
      dimmed += Area(dim[i]);
      for (const Rect& h : f.mask->Holes()) {
        const float ox = std::min(dim[i].xMax(), h.xMax()) - std::max(dim[i].x, h.x);
        const float oy = std::min(dim[i].yMax(), h.yMax()) - std::max(dim[i].y, h.y);
        EXPECT_FALSE(ox > 0.01f && oy > 0.01f) << c.what << ": a dimmed piece covers a hole";
      }
      for (size_t j = i + 1; j < dim.size(); ++j) {
        const float ox = std::min(dim[i].xMax(), dim[j].xMax()) - std::max(dim[i].x, dim[j].x);
        const float oy = std::min(dim[i].yMax(), dim[j].yMax()) - std::max(dim[i].y, dim[j].y);
        EXPECT_FALSE(ox > 0.01f && oy > 0.01f) << c.what << ": dimmed pieces overlap";
      }
    }
    EXPECT_NEAR(dimmed, 800.f * 600.f - c.uncovered, 1.f) << c.what;
  }
}

TEST(GuideMask, PressesOutsideTheHolesHitTheMaskAndInsidePassThrough) {
  MaskFixture f;
  auto* target = f.Target({100, 100, 200, 100});
  f.mask->SetTargets({target});
  EXPECT_FALSE(platform::GuideMask::IsShowing());
  EXPECT_EQ(f.Hit({500, 400}), f.below->gameObject()) << "a hidden mask catches nothing";
  f.mask->Show();
  f.t.Frames(1);
  EXPECT_TRUE(platform::GuideMask::IsShowing());
  EXPECT_EQ(f.Hit({500, 400}), f.mask->gameObject());
  EXPECT_EQ(f.Hit({150, 150}), f.below->gameObject()) << "the hole lets the press through";
  // A target that moves takes its hole along (the mask refreshes every frame).
  target->SetAnchoredPosition({600, 450});
  f.t.Frames(1);
  EXPECT_EQ(f.Hit({150, 150}), f.mask->gameObject());
  EXPECT_EQ(f.Hit({600, 450}), f.below->gameObject());
  // With the guide canvas's raycaster off, every press passes.
  f.canvas->gameObject()->GetComponent<platform::GraphicRaycaster>()->SetEnabled(false);
  EXPECT_EQ(f.Hit({500, 400}), f.below->gameObject());
  f.canvas->gameObject()->GetComponent<platform::GraphicRaycaster>()->SetEnabled(true);
  // A target that goes away leaves no hole.
  target->gameObject()->SetActive(false);
  f.t.Frames(1);
  EXPECT_EQ(f.Hit({600, 450}), f.mask->gameObject());
  f.mask->Hide();
  EXPECT_FALSE(platform::GuideMask::IsShowing());
  EXPECT_EQ(f.Hit({500, 400}), f.below->gameObject());
}

TEST(GuideMask, ContentShowsAndHidesWithTheMask) {
  MaskFixture f;
  auto* a = platform::CreateUIObject(f.t.world(), f.canvas->gameObject(), "A");
  auto* b = platform::CreateUIObject(f.t.world(), f.canvas->gameObject(), "B");
  f.mask->SetContent({a});
  EXPECT_FALSE(a->ActiveSelf()) << "content of a hidden mask is hidden";
  f.mask->Show();
  EXPECT_TRUE(a->ActiveSelf());
  // New content replaces the old, which goes away.
  f.mask->SetContent({b});
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_TRUE(b->ActiveSelf());
  f.mask->Hide();
  EXPECT_FALSE(b->ActiveSelf());
}
