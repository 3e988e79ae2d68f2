#pragma once
// Touch input as phones report it: a list of fingers with an id, a position in screen pixels
// (origin bottom-left, y up) and a phase. Backends push raw pointer events; BeginFrame()
// turns them into this frame's touch list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace platform {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// Keys the game reacts to: Back (Escape, the phone's back key), Hint (H), Pause (P or Space).
enum class Key : uint8_t { Back, Fullscreen, Debug, Hint, Pause, Other };

class Input {
 public:
  // Raw events from a backend (or a test), applied at the next BeginFrame.
  void PushDown(int fingerId, Vec2 pos);
  void PushMove(int fingerId, Vec2 pos);
  void PushUp(int fingerId, Vec2 pos);
  void PushCancel(int fingerId);
  void PushKey(Key key);
  // Where a mouse pointer rests over the window while no button is held (screen pixels, y up),
  // or none: no mouse, off the window, or a button held. Buttons under it show their hover state.
  void SetHover(std::optional<Vec2> position) { mHover = position; }
  std::optional<Vec2> Hover() const { return mHover; }

  // Called by the App at the start of a frame.
  void BeginFrame();

  const std::vector<Touch>& Touches() const { return mTouches; }
  int TouchCount() const { return static_cast<int>(mTouches.size()); }
  const Touch* Find(int fingerId) const;
  bool KeyPressed(Key key) const;  // pressed this frame
  bool BackPressed() const { return KeyPressed(Key::Back); }
  // Consumes the back key for this frame (the topmost handler takes it).
  void ConsumeBack();
  // Consumes every press of the key this frame.
  void Consume(Key key);
  void Clear();

 private:
  struct Raw {
    enum Kind : uint8_t { Down, Move, Up, Cancel } kind;
    int id;
    Vec2 pos;
  };
  std::vector<Raw> mQueue;
  std::vector<Key> mKeyQueue, mKeys;
  std::vector<Touch> mTouches;
  std::optional<Vec2> mHover;
};

}  // namespace platform
