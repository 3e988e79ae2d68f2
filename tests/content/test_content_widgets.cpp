/*
 * Tests two interface components in a simulated app: a preloader that cycles four dots, and a text
 * label filled from a localization key. The preloader tests build their scene through the
 * fixture's Make, then advance time frame by frame and read dot positions, colours and running
 * tweens. The label test runs no frames, since the text is checked right after activation.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "content/ImagePreloader.h"
#include "content/LocaHelper.h"
#include "content/Localization.h"
#include "platform/StaticState.h"
#include "platform/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

using namespace korvix;
using platform::GameObject;
using platform::Image;
using platform::RectTransform;

namespace {

struct PreloaderTest : ::testing::Test {
  testing_support::TestApp t{0.1};  // the 0.8 s cycle is eight frames
  platform::Canvas* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
  GameObject* holder = platform::CreateUIObject(t.world(), canvas->gameObject(), "preloader");
  std::vector<Image*> dots;

  ImagePreloader* Make(bool autoPlay) {
    for (int i = 0; i < 4; ++i) {
      auto* o = platform::CreateUIObject(t.world(), holder, "dot" + std::to_string(i));
      // The dots begin at x 100 to 103, outside the row from -24 to 24, so the later range checks
      // pass only once the preloader has moved them.
      o->GetComponent<RectTransform>()->SetAnchoredPosition({100.f + i, 5});  // anywhere to begin with
      dots.push_back(o->AddComponent<Image>());
    }
    auto* p = holder->AddComponent<ImagePreloader>();
    p->isAutoPlay = autoPlay;
    for (auto* d : dots) p->dotsTr.push_back(platform::MakeHandle(d));
    return p;
  }
  float X(int i) { return dots[i]->gameObject()->GetComponent<RectTransform>()->anchoredPosition().x; }
};

}  // namespace

TEST_F(PreloaderTest, DotsCycleForever) {
  auto* p = Make(true);
  t.Frames(1);  // starts by itself
  ASSERT_TRUE(p->IsPlaying());
  EXPECT_EQ(dots[0]->gameObject()->GetComponent<RectTransform>()->anchoredPosition().y, 5);
  // Halfway through a cycle: the last dot has run half the way back, the others half a place on.
  double start = t.app->Time();
  while (t.app->Time() - start < 0.4 - 1e-6) t.Frames(1);
  // Four frames of 0.1 s make 0.4 s, half of the cycle. Places are 16 apart, so the first dot is
  // between -24 and -8 while the last crosses the whole row back.
  float half = X(3);
  EXPECT_GT(half, -24);
  EXPECT_LT(half, 24);
  EXPECT_GT(X(0), -24);
  EXPECT_LT(X(0), -8);
  EXPECT_NEAR(dots[3]->gameObject()->LocalScale().x, 0.7f, 1e-4);
  EXPECT_NEAR(dots[3]->color.a, 0.5f, 1e-4);
  // Many cycles later it still runs, and every dot stays inside the row.
  t.Seconds(8.0);
  EXPECT_TRUE(p->IsPlaying());
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(X(i), -24 - 1e-3);
    EXPECT_LE(X(i), 24 + 1e-3);
  }
  EXPECT_GE(dots[3]->color.a, 0.5f - 1e-4);

  p->StopAnim();
  EXPECT_FALSE(p->IsPlaying());
  float frozen = X(3);
  t.Seconds(0.5);
  EXPECT_EQ(X(3), frozen);

  p->StartAnim();  // starting again lays the dots out afresh
  // No frame runs between StartAnim and these checks, so the layout must happen inside the call
  // and exact values can be compared.
  EXPECT_EQ(X(0), -24);
  EXPECT_EQ(X(1), -8);
  EXPECT_EQ(X(2), 8);
  EXPECT_EQ(X(3), 24);
  EXPECT_EQ(dots[3]->color.a, 1);
}

TEST_F(PreloaderTest, NoAutoPlayAndDestroyKillsEverything) {
  auto* p = Make(false);
  t.Frames(2);
  EXPECT_FALSE(p->IsPlaying());
  p->StartAnim();
  t.Frames(2);
  EXPECT_TRUE(t.app->tweens().IsTweening(dots[3]->gameObject()));
  // Only the component is destroyed; the dots survive, so they can still be asked about their
  // tweens a frame later.
  t.world().Destroy(p);
  t.Frames(1);
  for (auto* d : dots) EXPECT_FALSE(t.app->tweens().IsTweening(d->gameObject()));
  t.Seconds(1.0);  // nothing left touches the dots
}

TEST_F(PreloaderTest, MissingDotsAreNoCrash) {
  auto* p = Make(false);
  t.world().DestroyImmediate(dots[2]->gameObject());
  p->StartAnim();
  EXPECT_FALSE(p->IsPlaying());
  // Cutting the list to two also drops the dead handle, so this refusal is about the number of
  // dots and not about a destroyed one.
  p->dotsTr.resize(2);
  p->StartAnim();
  EXPECT_FALSE(p->IsPlaying());
}

TEST(LocaHelper, FillsItsTextFromTheKey) {
  platform::StaticState::ResetAll();
  localization::LocalizationManager::SetTextSource([](const std::string& path) -> std::optional<std::string> {
    if (path == "loca/zh_s") return R"({"Keys": [{"key": "key_continue_btn", "value": "继续"}]})";
    return std::nullopt;
  });
  testing_support::TestApp t;
  auto* canvas = platform::CreateCanvas(t.world(), "ui", {800, 600});
  auto make = [&](const std::string& key) {
    auto* o = platform::CreateUIObject(t.world(), canvas->gameObject(), "label");
    // The label stays inactive until needKey is set, so the helper already has its key when
    // SetActive(true) is called.
    o->SetActive(false);
    auto* text = o->AddComponent<platform::Text>();
    text->SetText("layout text");
    o->AddComponent<localization::LocaHelper>()->needKey = key;
    o->SetActive(true);
    return text;
  };
  EXPECT_EQ(make("key_continue_btn")->GetText(), "继续");
  EXPECT_EQ(make("")->GetText(), "layout text");  // no key: untouched
  EXPECT_EQ(make("key_missing")->GetText(), "key_not_found: key_missing");
  platform::StaticState::ResetAll();
}
