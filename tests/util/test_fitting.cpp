// Screen fitting: the aspect class of every supported screen shape (landscape and portrait), the
// hand-tuned settings a ManualScaler picks, and the gap filler between two elements.
#include <gtest/gtest.h>

#include <string>

#include "TestApp.h"
#include "platform/StaticState.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "util/BrixTools.h"
#include "util/ScreenFitting.h"

using brixtools::BrixTools;
using korvix::ManualScaler;
using korvix::ResizeBetweenElems;
using R = BrixTools::RatioTypes;

namespace {

// Sets the screen size for one scope through a static call, and the destructor resets all static
// state so the next case starts fresh. It must be a named local: a temporary would be reset before
// the checks run.
struct ScreenSize {
  explicit ScreenSize(int w, int h) { BrixTools::SetScreenSizeForTests(w, h); }
  ~ScreenSize() { platform::StaticState::ResetAll(); }
};

}  // namespace

TEST(ScreenFitting, EveryAspectClassIsFoundInLandscapeAndPortrait) {
  struct Case {
    int w, h;
    R cls;
    // Several classes can share a key, so both are checked: 1280x800 is 1.6, which lies 0.066 from
    // 1.666 and 0.1 from 1.5, and 1836x1080 is 1.7, which also lands on 1.666.
    float key;  // the ManualScaler key
  };
  const Case cases[] = {
      {1280, 960, R::RATIO_4_X_3, 1.333f},      {1024, 1024, R::RATIO_4_X_3, 1.333f},  // square: nearest is 4:3
      {1440, 960, R::RATIO_3_X_2, 1.5f},        {1280, 800, R::RATIO_16_X_10, 1.666f},
      {1800, 1080, R::RATIO_5_X_3, 1.666f},     {1836, 1080, R::RATIO_17_X_10, 1.666f},
      {1920, 1080, R::RATIO_16_X_9, 1.777f},    {1280, 720, R::RATIO_16_X_9, 1.777f},
      {2106, 1080, R::RATIO_19_5_X_10, 1.95f},  {2160, 1080, R::RATIO_18_X_9, 2.0f},
      {2220, 1080, R::RATIO_18_5_X_9, 2.055f},  {2244, 1080, R::RATIO_18_7_X_9, 2.077f},
      {2280, 1080, R::RATIO_19_X_9, 2.111f},    {2316, 1080, R::RATIO_19_3_X_9, 2.144f},
      {2340, 1080, R::RATIO_19_5_X_9, 2.166f},  {1080, 2340, R::RATIO_19_5_X_9, 2.166f},
      {1080, 1920, R::RATIO_16_X_9, 1.777f},    {2592, 1080, R::RATIO_19_5_X_9, 2.166f},  // 2.4: beyond the last
  };
  // One app and one scaler serve every case, because KeyFor gets the ratio as an argument and only
  // the screen size changes between passes.
  testing_support::TestApp t;
  auto* o = t.world().CreateObject("Scaled");
  auto* scaler = o->AddComponent<ManualScaler>();
  for (const Case& c : cases) {
    ScreenSize size(c.w, c.h);
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_EQ(korvix::ScreenAspect::CurrentClass(), c.cls) << what;
    // The long side is divided by the short one, so 1080x2340 must give the same key as 2340x1080.
    EXPECT_FLOAT_EQ(scaler->KeyFor(korvix::ScreenAspect::LongOverShort()), c.key) << what;
  }
}

TEST(ScreenFitting, ManualScalerTakesTheNearestKeyAndTheEarlierOneOnATie) {
  testing_support::TestApp t(1.0 / 60.0, 1280, 960);
  auto* o = t.world().CreateObject("Scaled");
  o->SetActive(false);
  auto* scaler = o->AddComponent<ManualScaler>();
  struct Case {
    float r, key;
  };
  // Exactly halfway between 1.333 and 1.5 (as floats) keeps the earlier key.
  const float half = (1.333f + 1.5f) / 2;
  // 1.0 lies below the first key and 2.4 above the last, so both clamp to the end keys. One float
  // step above the midpoint is enough to switch to 1.5.
  const Case cases[] = {{1.0f, 1.333f}, {half, 1.333f}, {std::nextafter(half, 2.f), 1.5f}, {1.78f, 1.777f},
                        {2.17f, 2.166f}, {2.4f, 2.166f}};
  o->SetActive(true);
  for (const Case& c : cases) EXPECT_FLOAT_EQ(scaler->KeyFor(c.r), c.key) << c.r;
}

TEST(ScreenFitting, ManualScalerMovesAndScalesItsElementForTheScreen) {
  struct Case {
    int w, h;
    float scale;
    // An offset added to the element's own position, not a replacement: from {100, 50}, the 4:3
    // case ends at {110, 50} and the 2340x1080 case at {70, 50}.
    platform::Vec2 pos;
  };
  const Case cases[] = {{1280, 960, 0.8f, {10, 0}}, {1920, 1080, 1.0f, {0, 5}}, {2340, 1080, 1.2f, {-30, 0}}};
  for (const Case& c : cases) {
    testing_support::TestApp t(1.0 / 60.0, c.w, c.h);
    platform::StaticState::ResetAll();
    platform::Canvas* canvas = platform::CreateCanvas(t.world(), "Canvas", {1920, 1080}, 1);
    auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "Element");
    // Kept inactive while the position and settings are filled in, because the scaler applies them
    // on activation; the checks follow with no frame run.
    o->SetActive(false);
    o->GetComponent<platform::RectTransform>()->SetAnchoredPosition({100, 50});
    auto* scaler = o->AddComponent<ManualScaler>();
    scaler->Ratio_4_x_3 = {{10, 0}, 0.8f};
    scaler->Ratio_16_x_9 = {{0, 5}, 1.0f};
    scaler->Ratio_19_5_x_9 = {{-30, 0}, 1.2f};
    o->SetActive(true);
    const auto p = o->GetComponent<platform::RectTransform>()->anchoredPosition();
    EXPECT_FLOAT_EQ(o->LocalScale().x, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.x, 100 + c.pos.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.y, 50 + c.pos.y) << c.w << "x" << c.h;
  }
  // The reset inside the loop runs at the start of a pass, so the last case needs this one.
  platform::StaticState::ResetAll();
}

TEST(ScreenFitting, ResizeBetweenElemsFillsTheGapWhenStartedAndWhenEnabledAgain) {
  testing_support::TestApp t(1.0 / 60.0, 1920, 1080);
  platform::Canvas* canvas = platform::CreateCanvas(t.world(), "Canvas", {1920, 1080}, 1);
  auto node = [&](const char* name, platform::Vec2 amin, platform::Vec2 amax, platform::Vec2 pivot, platform::Vec2 pos,
                  platform::Vec2 size) {
    auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), name);
    auto* rt = o->GetComponent<platform::RectTransform>();
    rt->SetPivot(pivot);
    rt->SetLayout(amin, amax, pos, size);
    return rt;
  };
  // Spans y = 910 to 1060: the pivot is on its top edge, 20 below the canvas top, and it is 150
  // high.
  auto* top = node("Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {0, 150});
  auto* bottom = node("Bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 200});
  auto* mid = node("Middle", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto* fill = mid->gameObject()->AddComponent<ResizeBetweenElems>();
  fill->topRT = platform::MakeHandle(top);
  fill->bottomRT = platform::MakeHandle(bottom);
  // The handles are set only after the component was added to an active object, so the first fill
  // is checked after a frame.
  t.Frames(1);
  // From y = 230 (top of the bottom element) to y = 1080 - 170 (bottom of the top element).
  platform::Rect r = mid->CanvasRect();
  EXPECT_NEAR(r.y, 230, 1e-3);
  EXPECT_NEAR(r.yMax(), 910, 1e-3);
  // The top edge stays at 1060, so a height of 250 moves the lower edge to 810.
  top->SetSizeDelta({0, 250});
  // No frame runs after the toggle, so the gap must be refilled during SetActive(true) itself.
  mid->gameObject()->SetActive(false);
  mid->gameObject()->SetActive(true);
  EXPECT_NEAR(mid->CanvasRect().yMax(), 810, 1e-3);
}
