// UI motions: the press bounce (also when the finger leaves the button or the press disables
// it), the glow fade and the spinners.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include "util/UiMotion.h"

using namespace platform;
using korvix::ButtonAnim;

namespace {

struct ButtonWorld {
  testing_support::TestApp t{1.0 / 60.0, 800, 600};
  Button* button = nullptr;
  ButtonAnim* anim = nullptr;
  ButtonWorld() {
    t.world().CreateObject("EventSystem")->AddComponent<EventSystem>();
    Canvas* canvas = CreateCanvas(t.world(), "Canvas", {800, 600}, 0);
    auto* o = CreateUIObject(t.world(), canvas->gameObject(), "Button");
    o->GetComponent<RectTransform>()->SetSizeDelta({200, 80});
    o->AddComponent<Image>();
    button = o->AddComponent<Button>();
    anim = o->AddComponent<ButtonAnim>();
    t.Frames(1);
  }
  float Scale() { return button->gameObject()->LocalScale().x; }
};

}  // namespace

TEST(UiMotion, APressShrinksTheButtonAndTheReleaseBouncesItBackEvenOffTheButton) {
  ButtonWorld w;
  EXPECT_FLOAT_EQ(w.button->pressedScale, 1.f) << "the bounce replaces the button's own shrink";
  w.t.app->input().PushDown(0, {400, 300});
  w.t.Frames(5);
  EXPECT_NEAR(w.Scale(), 0.9f, 1e-4);
  w.t.app->input().PushMove(0, {20, 20});  // off the button
  w.t.Frames(1);
  w.t.app->input().PushUp(0, {20, 20});
  w.t.Frames(5);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4);
}

TEST(UiMotion, AButtonPressedDownComesBackUpWhenThePressMadeItNonInteractable) {
  ButtonWorld w;
  w.button->onClick.Add(&w, [&] { w.button->interactable = false; });
  w.t.app->input().PushDown(0, {400, 300});
  w.t.Frames(5);
  w.button->interactable = false;  // a screen starting to hide
  w.t.app->input().PushUp(0, {400, 300});
  w.t.Frames(5);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4);
  // A button that is not interactable does not move at all.
  w.t.app->input().PushDown(0, {400, 300});
  w.t.Frames(5);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4);
  w.t.app->input().PushUp(0, {400, 300});
  w.t.Frames(1);
}

TEST(UiMotion, AButtonSwitchedOffWhilePressedComesBackAtFullSize) {
  ButtonWorld w;
  w.t.app->input().PushDown(0, {400, 300});
  w.t.Frames(5);
  w.button->gameObject()->SetActive(false);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4);
}

// A mouse pointer resting on the button grows it; a click on it bounces back to the hover size,
// a release off it back to full size; a button that cannot be pressed does not grow.
TEST(UiMotion, AHoveredButtonGrowsAndAClickComesBackToTheHoverSize) {
  ButtonWorld w;
  auto& in = w.t.app->input();
  EXPECT_FLOAT_EQ(w.button->hoverScale, 1.f) << "the motion replaces the button's own hover growth";
  in.SetHover(Vec2{400, 300});
  w.t.Frames(10);
  EXPECT_NEAR(w.Scale(), 1.06f, 1e-4);
  EXPECT_TRUE(w.anim->IsGrown());
  in.SetHover(std::nullopt);  // the backend shows no hover while the button is held
  in.PushDown(0, {400, 300});
  w.t.Frames(5);
  EXPECT_NEAR(w.Scale(), 0.9f, 1e-4);
  in.PushUp(0, {400, 300});
  in.SetHover(Vec2{400, 300});
  w.t.Frames(10);
  EXPECT_NEAR(w.Scale(), 1.06f, 1e-4) << "released under a resting pointer";

  // Pressed, dragged off, released there: full size, not the hover size.
  in.SetHover(std::nullopt);
  in.PushDown(0, {400, 300});
  w.t.Frames(2);
  in.PushMove(0, {20, 20});
  w.t.Frames(1);
  in.PushUp(0, {20, 20});
  in.SetHover(Vec2{20, 20});
  w.t.Frames(10);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4);

  in.SetHover(Vec2{400, 300});
  w.t.Frames(10);
  w.button->interactable = false;
  w.t.Frames(10);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4) << "not interactable: no growth";
  w.button->interactable = true;
  w.t.Frames(10);
  EXPECT_NEAR(w.Scale(), 1.06f, 1e-4);
  w.button->gameObject()->SetActive(false);
  EXPECT_NEAR(w.Scale(), 1.f, 1e-4) << "switched off while grown";
}

TEST(UiMotion, GlowFadesItsCopyAndHidesIt) {
  testing_support::TestApp t;
  Canvas* canvas = CreateCanvas(t.world(), "Canvas", {800, 600}, 0);
  auto* o = CreateUIObject(t.world(), canvas->gameObject(), "Label");
  auto* main = o->AddComponent<Text>();
  auto* glowO = CreateUIObject(t.world(), o, "Glow");
  auto* glow = glowO->AddComponent<Text>();
  auto* g = o->AddComponent<korvix::GlowText>();
  g->mainText = MakeHandle(main);
  g->glowText = MakeHandle(glow);
  g->SetText("x3");
  g->SetColor({1, 0, 0, 1});
  EXPECT_EQ(glow->GetText(), "x3");
  EXPECT_EQ(glow->color, Color::White()) << "only the main text takes the colour";
  glowO->SetActive(false);
  g->GlowAnim(0.5f);
  EXPECT_TRUE(glowO->ActiveSelf());
  EXPECT_FLOAT_EQ(glow->Alpha(), 1.f);
  t.Seconds(0.25);
  EXPECT_NEAR(glow->Alpha(), 0.5f, 0.05f);
  t.Seconds(0.3);
  EXPECT_FALSE(glowO->ActiveSelf());
}

TEST(UiMotion, SpinnersTurnAtTheirSpeed) {
  testing_support::TestApp t;
  auto* spinner = t.world().CreateObject("Spinner");
  spinner->SetLocalRotation(45);
  spinner->AddComponent<korvix::RotatedElement>();
  EXPECT_FLOAT_EQ(spinner->LocalRotation(), 0.f) << "starts from no rotation";
  t.Seconds(2.5);
  EXPECT_NEAR(spinner->LocalRotation(), 180.f, 1.f);
  t.Seconds(2.5);
  EXPECT_NEAR(std::fmod(spinner->LocalRotation(), 360.f), 0.f, 1.5f);

  auto* coin = t.world().CreateObject("Coin");
  auto* rot = coin->AddComponent<korvix::Rotate>();
  t.Seconds(0.9);  // 90 degrees about y: seen edge-on
  EXPECT_NEAR(rot->angle.y, 90.f, 2.f);
  EXPECT_NEAR(coin->LocalScale().x, 0.f, 0.04f);
  EXPECT_FLOAT_EQ(coin->LocalScale().y, 1.f);
}
