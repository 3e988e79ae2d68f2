#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/sdl/SdlInput.h"
#include "test_sdl_support.h"

using namespace platform;
using testing_support::SdlWindow;

namespace {

constexpr int W = 320, H = 240;

void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

SDL_Event Button(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Wheel(float y, int x, int cy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = static_cast<Sint32>(y);
  e.wheel.preciseY = y;
  e.wheel.mouseX = x;
  e.wheel.mouseY = cy;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEv(Uint32 type, SDL_Keycode k, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event WindowEv(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

float Dist(const Input& in) {
  auto& t = in.Touches();
  return t.size() == 2 ? Vec2::Distance(t[0].position, t[1].position) : -1.f;
}

}  // namespace

TEST(SdlInput, MouseIsOneFingerInEngineScreenSpace) {
  SdlWindow w(W, H);
  Push(Button(SDL_MOUSEBUTTONDOWN, 50, 40));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 1);
  const Touch& t = w.input.Touches()[0];
  EXPECT_EQ(t.phase, TouchPhase::Began);
  EXPECT_EQ(t.position, Vec2(50, H - 40));  // y up, origin bottom-left

  Push(Motion(60, 30));
  Push(Motion(70, 20));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 1);
  EXPECT_EQ(w.input.Touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(w.input.Touches()[0].position, Vec2(70, H - 20));
  EXPECT_EQ(w.input.Touches()[0].deltaPosition, Vec2(20, 20));

  Push(Button(SDL_MOUSEBUTTONUP, 70, 20));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 1);
  EXPECT_EQ(w.input.Touches()[0].phase, TouchPhase::Ended);
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 0);

  // Moving without a press, and the right button, touch nothing.
  Push(Motion(10, 10));
  Push(Button(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT));
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 0);
}

TEST(SdlInput, RealFingersBecomeTouchesAndNothingArrivesTwice) {
  SdlWindow w(W, H);
  Push(Finger(SDL_FINGERDOWN, 1, 0.25f, 0.5f));
  Push(Finger(SDL_FINGERDOWN, 2, 0.75f, 0.25f));
  // What SDL synthesises from those fingers (mouse) and from a mouse (fingers) is dropped.
  Push(Button(SDL_MOUSEBUTTONDOWN, 80, 120, SDL_TOUCH_MOUSEID));
  Push(Finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 2);
  const Touch* a = &w.input.Touches()[0];
  const Touch* b = &w.input.Touches()[1];
  EXPECT_NE(a->fingerId, b->fingerId);
  EXPECT_EQ(a->position, Vec2(W * 0.25f, H * 0.5f));
  EXPECT_EQ(b->position, Vec2(W * 0.75f, H * 0.75f));

  Push(Finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f));
  Push(Finger(SDL_FINGERMOTION, 1, 2.0f, -1.0f));  // outside the window: clamped to its edge
  Push(Finger(SDL_FINGERUP, 2, 0.75f, 0.25f));
  w.Frame();
  const Touch* moved = w.input.Find(a->fingerId);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->phase, TouchPhase::Moved);
  EXPECT_EQ(moved->position, Vec2(W, H));
  EXPECT_EQ(w.input.Find(b->fingerId)->phase, TouchPhase::Ended);
  Push(Finger(SDL_FINGERUP, 1, 1, 0));
  w.Frame();
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 0);
}

TEST(SdlInput, WheelIsATwoFingerPinchAroundTheCursor) {
  SdlWindow w(W, H);
  const Vec2 cursor(100, H - 80);
  Push(Wheel(1, 100, 80));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 2);
  for (auto& t : w.input.Touches()) EXPECT_EQ(t.phase, TouchPhase::Began);
  float d0 = Dist(w.input);
  EXPECT_FLOAT_EQ(d0, sdl::SdlInputMapper::kPinchStart);
  EXPECT_EQ((w.input.Touches()[0].position + w.input.Touches()[1].position) * 0.5f, cursor);

  w.Frame();  // the first notch moves the fingers apart one frame after they went down
  for (auto& t : w.input.Touches()) EXPECT_EQ(t.phase, TouchPhase::Moved);
  EXPECT_NEAR(Dist(w.input), d0 * sdl::SdlInputMapper::kWheelStep, 0.01f);

  Push(Wheel(-2, 100, 80));  // two notches back: closer together than at the start
  w.Frame();
  EXPECT_NEAR(Dist(w.input), d0 / sdl::SdlInputMapper::kWheelStep, 0.01f);
  EXPECT_EQ((w.input.Touches()[0].position + w.input.Touches()[1].position) * 0.5f, cursor);

  // A quiet wheel ends the gesture: both fingers go up together.
  int frames = 0;
  while (w.input.TouchCount() == 2 && w.input.Touches()[0].phase != TouchPhase::Ended && frames < 60) {
    w.Frame();
    ++frames;
  }
  ASSERT_EQ(w.input.TouchCount(), 2);
  EXPECT_EQ(w.input.Touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(w.input.Touches()[1].phase, TouchPhase::Ended);
  EXPECT_NEAR(frames, sdl::SdlInputMapper::kWheelQuiet * 60, 2);
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 0);
}

TEST(SdlInput, CtrlDragPinchesAndAClickEndsAWheelPinch) {
  SdlWindow w(W, H);
  Push(KeyEv(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
  Push(Button(SDL_MOUSEBUTTONDOWN, 160, 120));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 2);  // two fingers, no single mouse finger
  float d0 = Dist(w.input);
  Push(Motion(160, 120 - static_cast<int>(sdl::SdlInputMapper::kCtrlDragDouble)));  // drag up: apart
  w.Frame();
  EXPECT_NEAR(Dist(w.input), 2 * d0, 0.01f);
  Push(Motion(160, 120 + static_cast<int>(sdl::SdlInputMapper::kCtrlDragDouble)));  // drag down: together
  w.Frame();
  EXPECT_NEAR(Dist(w.input), d0 / 2, 0.01f);
  Push(Button(SDL_MOUSEBUTTONUP, 160, 320));
  w.Frame();
  for (auto& t : w.input.Touches()) EXPECT_EQ(t.phase, TouchPhase::Ended);
  Push(KeyEv(SDL_KEYUP, SDLK_LCTRL));
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 0);

  // Without ctrl a press is one finger again; a press during a wheel pinch ends the pinch first.
  Push(Wheel(1, 50, 50));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 2);
  Push(Button(SDL_MOUSEBUTTONDOWN, 200, 100));
  w.Frame();
  w.Frame();
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 1);
  EXPECT_EQ(w.input.Touches()[0].position, Vec2(200, H - 100));
  // And the wheel does nothing while the mouse finger is down.
  Push(Wheel(1, 50, 50));
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 1);
}

TEST(SdlInput, KeysFocusAndQuit) {
  SdlWindow w(W, H);
  Push(KeyEv(SDL_KEYDOWN, SDLK_ESCAPE));
  w.Frame();
  EXPECT_TRUE(w.input.BackPressed());
  w.Frame();
  EXPECT_FALSE(w.input.BackPressed());
  Push(KeyEv(SDL_KEYDOWN, SDLK_AC_BACK));
  w.Frame();
  EXPECT_TRUE(w.input.BackPressed());
  SDL_Event repeat = KeyEv(SDL_KEYDOWN, SDLK_ESCAPE);
  repeat.key.repeat = 1;  // a held key is one press
  Push(repeat);
  w.Frame();
  EXPECT_FALSE(w.input.BackPressed());
  Push(KeyEv(SDL_KEYDOWN, SDLK_F11));
  w.Frame();
  EXPECT_TRUE(w.input.KeyPressed(Key::Fullscreen));

  // Losing focus lifts a held finger (as Canceled) and is reported once.
  Push(Button(SDL_MOUSEBUTTONDOWN, 10, 10));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 1);
  Push(WindowEv(SDL_WINDOWEVENT_FOCUS_LOST));
  w.Frame();
  ASSERT_EQ(w.input.TouchCount(), 1);
  EXPECT_EQ(w.input.Touches()[0].phase, TouchPhase::Canceled);
  EXPECT_EQ(w.backend->PollFocusChange(), -1);
  EXPECT_EQ(w.backend->PollFocusChange(), 0);
  Push(Button(SDL_MOUSEBUTTONUP, 10, 10));  // the release after the cancel is nothing
  Push(WindowEv(SDL_WINDOWEVENT_FOCUS_GAINED));
  w.Frame();
  w.Frame();
  EXPECT_EQ(w.input.TouchCount(), 0);
  EXPECT_EQ(w.backend->PollFocusChange(), 1);

  EXPECT_TRUE(w.Frame());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(w.Frame());
  EXPECT_FALSE(w.Frame());  // stays closed
}

TEST(SdlInput, HighDpiScalesWindowUnitsToPixels) {
  // A 640x360 window drawn at 1280x720 pixels: one window unit is two pixels.
  sdl::SdlInputMapper m;
  m.SetGeometry(640, 360, 1280, 720);
  Input in;
  SDL_Event down = Button(SDL_MOUSEBUTTONDOWN, 100, 60);
  m.Handle(down, in, 0);
  SDL_Event finger = Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  m.Handle(finger, in, 0);
  m.EndEvents(in, 0);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.Touches()[0].position, Vec2(200, 720 - 120));
  EXPECT_EQ(in.Touches()[1].position, Vec2(640, 360));
}

TEST(SdlInput, DesktopShortcutKeys) {
  struct Case {
    SDL_Keycode key;
    Key expected;
  };
  for (const Case c : {Case{SDLK_h, Key::Hint}, Case{SDLK_p, Key::Pause}, Case{SDLK_SPACE, Key::Pause},
                       Case{SDLK_PAUSE, Key::Pause}, Case{SDLK_ESCAPE, Key::Back}, Case{SDLK_a, Key::Other}}) {
    sdl::SdlInputMapper m;
    Input in;
    SDL_Event down = KeyEv(SDL_KEYDOWN, c.key);
    m.Handle(down, in, 0);
    SDL_Event repeat = down;
    repeat.key.repeat = 1;  // a held key is one press
    m.Handle(repeat, in, 0);
    in.BeginFrame();
    EXPECT_TRUE(in.KeyPressed(c.expected)) << SDL_GetKeyName(c.key);
    in.BeginFrame();
    EXPECT_FALSE(in.KeyPressed(c.expected)) << SDL_GetKeyName(c.key);
  }
}

// The resting mouse pointer is the hover position; a held button, a ctrl-drag zoom or the
// pointer leaving the window takes it away.
TEST(SdlInput, TheRestingMousePointerHovers) {
  sdl::SdlInputMapper m;
  m.SetGeometry(W, H, W, H);
  Input in;
  auto step = [&](SDL_Event e) {
    m.Handle(e, in, 0);
    m.EndEvents(in, 0);
    in.BeginFrame();
  };
  m.EndEvents(in, 0);
  EXPECT_FALSE(in.Hover()) << "no motion seen yet";
  step(Motion(30, 40));
  ASSERT_TRUE(in.Hover());
  EXPECT_EQ(*in.Hover(), Vec2(30, H - 40));
  step(Button(SDL_MOUSEBUTTONDOWN, 30, 40));
  EXPECT_FALSE(in.Hover());
  step(Motion(50, 40));
  EXPECT_FALSE(in.Hover());
  step(Button(SDL_MOUSEBUTTONUP, 50, 40));
  ASSERT_TRUE(in.Hover());
  EXPECT_EQ(*in.Hover(), Vec2(50, H - 40));
  step(Motion(60, 10, SDL_TOUCH_MOUSEID));  // a touch's emulated mouse is no pointer
  EXPECT_EQ(*in.Hover(), Vec2(50, H - 40));
  step(WindowEv(SDL_WINDOWEVENT_LEAVE));
  EXPECT_FALSE(in.Hover());
  step(Motion(70, 20));
  EXPECT_TRUE(in.Hover());
  step(KeyEv(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL));
  step(Button(SDL_MOUSEBUTTONDOWN, 70, 20));
  EXPECT_FALSE(in.Hover()) << "a ctrl-drag zoom is held";
}
