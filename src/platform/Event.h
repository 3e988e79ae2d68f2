#pragma once
// Observer lists raised synchronously. A handler is identified by a key (usually its owner);
// Add() removes an earlier handler with the same key first, so repeated set-up never doubles it.
// Handlers may add or remove handlers while the event is being raised.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

template <class... Args>
class Event {
 public:
  using Fn = std::function<void(Args...)>;

  Event() = default;
  // Handlers belong to the object they were added to: a copied object starts with none.
  Event(const Event&) {}
  Event& operator=(const Event&) {
    mHandlers.clear();
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  // Removes any handler with this key, then adds fn. Returns the key.
  const void* Add(const void* key, Fn fn) {
    Remove(key);
    mHandlers.push_back({key, std::move(fn), mNextSerial++});
    return key;
  }
  // Adds a handler without a key (cannot be removed individually except by Clear).
  void AddAnonymous(Fn fn) { mHandlers.push_back({nullptr, std::move(fn), mNextSerial++}); }
  void Remove(const void* key) {
    if (!key) return;
    std::erase_if(mHandlers, [key](const Entry& e) { return e.key == key; });
  }
  void Clear() { mHandlers.clear(); }
  bool Empty() const { return mHandlers.empty(); }
  size_t Count() const { return mHandlers.size(); }

  void Invoke(Args... args) const {
    // Copy so that handlers may change the list while it runs; skip entries removed meanwhile.
    auto snapshot = mHandlers;
    for (auto& e : snapshot) {
      if (!Contains(e.serial)) continue;
      e.fn(args...);
    }
  }
  void operator()(Args... args) const { Invoke(args...); }

 private:
  struct Entry {
    const void* key;
    Fn fn;
    uint64_t serial;
  };
  bool Contains(uint64_t serial) const {
    return std::any_of(mHandlers.begin(), mHandlers.end(), [serial](const Entry& e) { return e.serial == serial; });
  }
  std::vector<Entry> mHandlers;
  uint64_t mNextSerial = 1;
};

}  // namespace platform
