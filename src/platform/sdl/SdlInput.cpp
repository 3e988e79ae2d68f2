/*
 * Keeps the held state of the left mouse button, the real fingers and one synthetic pinch, and
 * turns each SDL event into down, move, up or cancel calls on Input. Handle runs per event and
 * EndEvents once after them; wheel and ctrl+drag events only set a target distance, which
 * EndEvents then applies to the pinch fingers. All three sources draw ids from one pool, so an id
 * must be freed when its finger is lifted or cancelled. Positions stay y down internally and are
 * flipped just before they reach Input.
 */
#include "platform/sdl/SdlInput.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform::sdl {

void SdlInputMapper::SetGeometry(int windowW, int windowH, int pixelW, int pixelH) {
  // At least 1 in each direction, because WindowToPixels divides by the window size.
  mWinW = std::max(windowW, 1);
  mWinH = std::max(windowH, 1);
  mPixW = std::max(pixelW, 1);
  mPixH = std::max(pixelH, 1);
}

// With an 800 wide window and a 1600 pixel drawable, x = 100 becomes 200.
Vec2 SdlInputMapper::WindowToPixels(float x, float y) const {
  return {x * static_cast<float>(mPixW) / static_cast<float>(mWinW),
          y * static_cast<float>(mPixH) / static_cast<float>(mWinH)};
}

Vec2 SdlInputMapper::NormalToPixels(float x, float y) const {
  // Infinity also becomes 0 here, so it lands on the left edge rather than being clamped to the
  // right one.
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  return {Clamp01(x) * static_cast<float>(mPixW), Clamp01(y) * static_cast<float>(mPixH)};
}

// With a drawable 1080 pixels high, y = 100 from the top becomes 980 from the bottom.
Vec2 SdlInputMapper::ToEngine(Vec2 p) const { return {p.x, static_cast<float>(mPixH) - p.y}; }

// Hands out the lowest id not in use: with 0 and 2 held it returns 1. A freed id can come back at
// once.
int SdlInputMapper::Allocate() {
  int id = 0;
  while (mUsed.count(id)) ++id;
  mUsed.insert(id);
  return id;
}

void SdlInputMapper::Free(int id) { mUsed.erase(id); }

// Finger 0 lies left of the centre and finger 1 right, at the same height: distance 200 around x =
// 500 gives 400 and 600. Nothing clamps them to the window, so a pinch near an edge can have a
// finger outside it.
Vec2 SdlInputMapper::PinchFinger(int which, float dist) const {
  float half = dist * 0.5f;
  return ToEngine({mPinchCenter.x + (which == 0 ? -half : half), mPinchCenter.y});
}

void SdlInputMapper::BeginPinch(PinchMode mode, Vec2 center, Input& input) {
  mPinch = mode;
  mPinchCenter = center;
  // Both are reset so that no distance is carried over from the previous gesture.
  mPinchDist = mPinchTarget = kPinchStart;
  mCtrlStartY = center.y;
  mPinchBegan = true;
  for (int i = 0; i < 2; ++i) {
    mPinchIds[i] = Allocate();
    input.PushDown(mPinchIds[i], PinchFinger(i, mPinchDist));
  }
}

// Does nothing without a pinch, so callers need not check. The fingers lift at the distance last
// applied, so a target not yet reached by EndEvents is dropped.
void SdlInputMapper::EndPinch(Input& input, bool cancel) {
  if (mPinch == PinchMode::None) return;
  for (int i = 0; i < 2; ++i) {
    if (cancel)
      input.PushCancel(mPinchIds[i]);
    else
      input.PushUp(mPinchIds[i], PinchFinger(i, mPinchDist));
    Free(mPinchIds[i]);
    mPinchIds[i] = -1;
  }
  mPinch = PinchMode::None;
  mPinchBegan = false;
}

void SdlInputMapper::CancelAll(Input& input) {
  if (mMouseDown) {
    input.PushCancel(mMouseId);
    Free(mMouseId);
    mMouseDown = false;
    mMouseId = -1;
  }
  EndPinch(input, true);
  for (auto& [key, id] : mFingers) {
    input.PushCancel(id);
    Free(id);
  }
  mFingers.clear();
}

int SdlInputMapper::TakeFocusChange() {
  // Compares states rather than counting events, so focus lost and regained between two calls
  // yields 0.
  if (mFocused == mReportedFocus) return 0;
  mReportedFocus = mFocused;
  return mFocused ? 1 : -1;
}

bool SdlInputMapper::Handle(const SDL_Event& e, Input& input, double now) {
  switch (e.type) {
    case SDL_QUIT:
      mQuit = true;
      return true;

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          mFocused = mHadFocus = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          // A finger held when the window goes away would otherwise stay down for ever.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) mFocused = false;
          CancelAll(input);
          // The release of ctrl may go to another window; a stale flag would turn the next plain
          // click into a pinch.
          mCtrl = false;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          mQuit = true;
          break;
        case SDL_WINDOWEVENT_LEAVE:
          mMouseInside = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_EXPOSED:  // the window's picture was lost: draw it again
          mResized = true;
          break;
        default:
          break;
      }
      return true;

    case SDL_APP_WILLENTERBACKGROUND:
      mFocused = false;
      CancelAll(input);
      return true;
    case SDL_APP_DIDENTERFOREGROUND:
      mFocused = true;
      return true;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      SDL_Keycode k = e.key.keysym.sym;
      bool down = e.type == SDL_KEYDOWN;
      // Tracked before the return below, since releases matter here. Releasing one ctrl key clears
      // the flag even while the other is held; the click handler also asks SDL_GetModState.
      if (k == SDLK_LCTRL || k == SDLK_RCTRL) mCtrl = down;
      if (!down || e.key.repeat) return true;
      if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) input.PushKey(Key::Back);
      else if (k == SDLK_h) input.PushKey(Key::Hint);
      else if (k == SDLK_p || k == SDLK_SPACE || k == SDLK_PAUSE) input.PushKey(Key::Pause);
      else if (k == SDLK_F11) {
        input.PushKey(Key::Fullscreen);
        // F11 goes out twice: as a key through Input and as a flag collected by
        // TakeFullscreenToggle.
        mToggleFullscreen = true;
      } else if (k == SDLK_F1) input.PushKey(Key::Debug);
      else input.PushKey(Key::Other);
      return true;
    }

    case SDL_MOUSEBUTTONDOWN: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Vec2 p = WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      mMousePos = p;
      // A second down would overwrite mMouseId and leave the first finger held with its id never
      // freed.
      if (mMouseDown || mPinch == PinchMode::CtrlDrag) return true;  // already pressed
      EndPinch(input, false);  // a click ends a wheel pinch
      if (mCtrl || (SDL_GetModState() & KMOD_CTRL)) {
        BeginPinch(PinchMode::CtrlDrag, p, input);
      } else {
        mMouseDown = true;
        mMouseId = Allocate();
        input.PushDown(mMouseId, ToEngine(p));
      }
      return true;
    }

    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
      Vec2 p = WindowToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      mMousePos = p;
      mMouseInside = true;
      if (mMouseDown) input.PushMove(mMouseId, ToEngine(p));
      // Measured from where the drag began, not added up: 200 pixels up gives 200 * 2 = 400, 200
      // down gives 100. Only the button, not the ctrl key, is checked for ending the drag.
      if (mPinch == PinchMode::CtrlDrag) {
        // Up (y decreasing) moves the fingers apart: zoom in.
        float d = kPinchStart * std::exp2((mCtrlStartY - p.y) / kCtrlDragDouble);
        mPinchTarget = std::clamp(d, kPinchMin, kPinchMax);
      }
      return true;
    }

    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
      Vec2 p = WindowToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      mMousePos = p;
      if (mMouseDown) {
        input.PushUp(mMouseId, ToEngine(p));
        Free(mMouseId);
        mMouseDown = false;
        mMouseId = -1;
      }
      if (mPinch == PinchMode::CtrlDrag) EndPinch(input, false);
      return true;
    }

    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
      // Pinching while a finger is already down would make a three-finger mess: ignore.
      if (mMouseDown || mPinch == PinchMode::CtrlDrag || !mFingers.empty()) return true;
      // The whole-notch value is the fallback when no precise one is given.
      float y = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (!std::isfinite(y) || y == 0) return true;
      // Limits one event to a factor of about 4 (1.15 to the power 10).
      y = std::clamp(y, -10.f, 10.f);
      // The centre is fixed by the first notch; later notches of the same gesture keep it even if
      // the cursor moves.
      if (mPinch == PinchMode::None)
        BeginPinch(PinchMode::Wheel,
                   WindowToPixels(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY)), input);
      // Notches multiply the target: two in one frame take 200 to 230 and then 264.5, which
      // EndEvents applies as a single move.
      mPinchTarget = std::clamp(mPinchTarget * std::pow(kWheelStep, y), kPinchMin, kPinchMax);
      mLastWheel = now;
      return true;
    }

    case SDL_FINGERDOWN: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      // (SDL knows its touch devices only while video is up; asking before that crashes.)
      SDL_TouchDeviceType type =
          SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetTouchDeviceType(e.tfinger.touchId) : SDL_TOUCH_DEVICE_INVALID;
      // A touchpad reports fingers relative to itself, not to the window: the mouse covers it.
      if (type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) return false;
      // The device is part of the key so that equal finger ids on two devices stay apart.
      auto key = std::make_pair(static_cast<int64_t>(e.tfinger.touchId), static_cast<int64_t>(e.tfinger.fingerId));
      Vec2 p = NormalToPixels(e.tfinger.x, e.tfinger.y);
      if (auto it = mFingers.find(key); it != mFingers.end()) {
        input.PushMove(it->second, ToEngine(p));  // a repeated down is a move
        return true;
      }
      // A real finger replaces the synthetic pair, whose ids are freed before the new one is
      // allocated.
      EndPinch(input, false);
      int id = Allocate();
      mFingers[key] = id;
      input.PushDown(id, ToEngine(p));
      return true;
    }

    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
      auto key = std::make_pair(static_cast<int64_t>(e.tfinger.touchId), static_cast<int64_t>(e.tfinger.fingerId));
      auto it = mFingers.find(key);
      // After CancelAll a finger still touching is no longer in the map, so its motion and lift
      // are ignored until it goes down again.
      if (it == mFingers.end()) return false;
      Vec2 p = ToEngine(NormalToPixels(e.tfinger.x, e.tfinger.y));
      if (e.type == SDL_FINGERMOTION) {
        input.PushMove(it->second, p);
      } else {
        input.PushUp(it->second, p);
        Free(it->second);
        mFingers.erase(it);
      }
      return true;
    }

    default:
      return false;
  }
}

void SdlInputMapper::EndEvents(Input& input, double now) {
  // Tested before the step below, so the last move and the lift never happen in the same call.
  if (mPinch == PinchMode::Wheel && !mPinchBegan && now - mLastWheel >= kWheelQuiet && mPinchDist == mPinchTarget)
    EndPinch(input, false);
  if (mPinch != PinchMode::None && !mPinchBegan && mPinchDist != mPinchTarget) {
    // One step per frame: the fingers' positions at the start of the gesture are seen alone
    // in the first frame, so the first notch already counts as a change of distance.
    mPinchDist = mPinchTarget;
    for (int i = 0; i < 2; ++i) input.PushMove(mPinchIds[i], PinchFinger(i, mPinchDist));
  }
  // Cleared last: the call that follows BeginPinch moves nothing, and the next one may.
  mPinchBegan = false;
  // The resting mouse pointer, for hover states; none while anything is held.
  const bool resting = mMouseInside && !mMouseDown && mPinch == PinchMode::None && mFingers.empty();
  input.SetHover(resting ? std::optional<Vec2>(ToEngine(mMousePos)) : std::nullopt);
}

}  // namespace platform::sdl
