#pragma once
// Turns SDL's events into the engine's touch list, the way a phone reports fingers:
// - real touches (finger down/motion/up, normalised coordinates) become touches;
// - the left mouse button is one finger;
// - the wheel, or a ctrl+drag, becomes a two-finger pinch around the cursor: two synthetic
//   fingers that go down together, move apart (zoom in) or together (zoom out), at most one
//   step per frame, and go up together when the gesture ends;
// - mouse events that SDL made from touches, and touches that SDL made from the mouse, are
//   dropped so that nothing arrives twice;
// - Escape and the Android back key are Key::Back, F11 is Key::Fullscreen, F1 Key::Debug.
// Positions are converted to engine screen space: drawable pixels, origin bottom-left, y up.
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "platform/Input.h"
#include "platform/Math.h"

union SDL_Event;

namespace platform::sdl {

class SdlInputMapper {
 public:
  // Pinch tuning: the synthetic fingers start kPinchStart pixels apart; one wheel notch scales
  // the distance by kWheelStep; dragging with ctrl by kCtrlDragDouble pixels doubles it.
  static constexpr float kPinchStart = 200.f;
  static constexpr float kPinchMin = 40.f, kPinchMax = 1600.f;
  static constexpr float kWheelStep = 1.15f;
  static constexpr float kCtrlDragDouble = 200.f;
  static constexpr double kWheelQuiet = 0.2;  // seconds without a notch that end a wheel pinch

  // Window size in window units and drawable size in pixels (different on high-DPI screens).
  void SetGeometry(int windowW, int windowH, int pixelW, int pixelH);

  // One SDL event at time `now` (seconds). Returns true when the event was input-related.
  bool Handle(const SDL_Event& e, Input& input, double now);
  // After the frame's events: ends a quiet wheel pinch, moves the pinch fingers one step.
  void EndEvents(Input& input, double now);
  // Lifts every finger this mapper holds as Canceled (focus lost, window hidden).
  void CancelAll(Input& input);

  // Set by events, read and cleared by the backend.
  bool TakeQuit() { return std::exchange(mQuit, false); }
  bool TakeFullscreenToggle() { return std::exchange(mToggleFullscreen, false); }
  // Focus changes: +1 gained, -1 lost since the last call (net), 0 none.
  int TakeFocusChange();
  // Resized or exposed since the last call: the picture must be drawn again.
  bool TakeResized() { return std::exchange(mResized, false); }

  // Whether the window has ever reported having the focus (some displays never say).
  bool HadFocus() const { return mHadFocus; }
  bool PinchActive() const { return mPinch != PinchMode::None; }
  bool MouseDown() const { return mMouseDown; }
  int ActiveFingers() const { return static_cast<int>(mFingers.size()); }

 private:
  enum class PinchMode : uint8_t { None, Wheel, CtrlDrag };

  Vec2 WindowToPixels(float x, float y) const;   // window units -> drawable pixels (y down)
  Vec2 NormalToPixels(float x, float y) const;   // 0..1 of the window -> drawable pixels
  Vec2 ToEngine(Vec2 yDownPixels) const;          // -> y up
  int Allocate();
  void Free(int id);
  void BeginPinch(PinchMode mode, Vec2 center, Input& input);
  void EndPinch(Input& input, bool cancel);
  Vec2 PinchFinger(int which, float dist) const;

  int mWinW = 1, mWinH = 1, mPixW = 1, mPixH = 1;
  std::set<int> mUsed;

  bool mMouseDown = false;
  int mMouseId = -1;
  Vec2 mMousePos;  // last known cursor, drawable pixels y down
  bool mMouseInside = false;  // the cursor is over the window (it moved there and has not left)

  std::map<std::pair<int64_t, int64_t>, int> mFingers;  // (device, finger) -> engine id

  PinchMode mPinch = PinchMode::None;
  int mPinchIds[2] = {-1, -1};
  Vec2 mPinchCenter;
  float mPinchDist = 0, mPinchTarget = 0;
  float mCtrlStartY = 0;
  bool mPinchBegan = false;  // went down during this frame's events
  double mLastWheel = 0;

  bool mCtrl = false;
  bool mQuit = false, mToggleFullscreen = false, mResized = false;
  bool mFocused = true, mReportedFocus = true, mHadFocus = false;
};

}  // namespace platform::sdl
