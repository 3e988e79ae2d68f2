#include "platform/Input.h"

#include <algorithm>

namespace platform {

void Input::PushDown(int id, Vec2 pos) { mQueue.push_back({Raw::Down, id, pos}); }
void Input::PushMove(int id, Vec2 pos) { mQueue.push_back({Raw::Move, id, pos}); }
void Input::PushUp(int id, Vec2 pos) { mQueue.push_back({Raw::Up, id, pos}); }
void Input::PushCancel(int id) { mQueue.push_back({Raw::Cancel, id, {}}); }
void Input::PushKey(Key key) { mKeyQueue.push_back(key); }

const Touch* Input::Find(int id) const {
  for (auto& t : mTouches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

bool Input::KeyPressed(Key key) const { return std::find(mKeys.begin(), mKeys.end(), key) != mKeys.end(); }

void Input::ConsumeBack() { Consume(Key::Back); }

void Input::Consume(Key key) { std::erase(mKeys, key); }

void Input::Clear() {
  mQueue.clear();
  mKeyQueue.clear();
  mKeys.clear();
  mTouches.clear();
  mHover.reset();
}

void Input::BeginFrame() {
  mKeys.swap(mKeyQueue);
  mKeyQueue.clear();
  std::erase_if(mTouches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : mTouches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Apply queued events in order. A touch reports one phase per frame, so an event that would
  // end a touch which began this frame (a tap shorter than a frame) waits for the next frame,
  // and so does everything queued after it: no tap is ever lost.
  size_t i = 0;
  for (; i < mQueue.size(); ++i) {
    const Raw& e = mQueue[i];
    Touch* t = nullptr;
    for (auto& x : mTouches)
      if (x.fingerId == e.id) t = &x;
    bool stop = false;
    switch (e.kind) {
      case Raw::Down:
        if (t) {
          if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) { stop = true; break; }
          t->deltaPosition += e.pos - t->position;  // repeated down: treat as a move
          t->position = e.pos;
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        } else {
          mTouches.push_back({e.id, e.pos, {}, TouchPhase::Began});
        }
        break;
      case Raw::Move:
        if (!t) break;  // move without a press: ignored
        if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) { stop = true; break; }
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        break;
      case Raw::Up:
      case Raw::Cancel:
        if (!t) break;
        if (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
          stop = true;
          break;
        }
        if (e.kind == Raw::Up) {
          t->deltaPosition += e.pos - t->position;
          t->position = e.pos;
          t->phase = TouchPhase::Ended;
        } else {
          t->phase = TouchPhase::Canceled;
        }
        break;
    }
    if (stop) break;
  }
  mQueue.erase(mQueue.begin(), mQueue.begin() + static_cast<long>(i));
}

}  // namespace platform
