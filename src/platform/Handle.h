#pragma once
// Checked references: a Handle<T> reads as empty once its target has been destroyed.
// Every engine object and component owns a LifeToken; handles share it and check it.
#include <memory>

namespace platform {

struct LifeToken {
  bool alive = true;
};

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target, std::shared_ptr<const LifeToken> token) : mPtr(target), mToken(std::move(token)) {}
  // Converts from a handle to a derived type.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : mPtr(other.Raw()), mToken(other.Token()) {}

  T* Get() const { return (mToken && mToken->alive) ? mPtr : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  void Reset() { mPtr = nullptr; mToken.reset(); }

  // Same target (even when both are gone).
  bool operator==(const Handle& o) const { return mPtr == o.mPtr && mToken == o.mToken; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

  // Raw access without the liveness check; only for conversions and identity.
  T* Raw() const { return mPtr; }
  const std::shared_ptr<const LifeToken>& Token() const { return mToken; }

 private:
  T* mPtr = nullptr;
  std::shared_ptr<const LifeToken> mToken;
};

// Anything that can be the target of handles.
class Lifetime {
 public:
  Lifetime() : mToken(std::make_shared<LifeToken>()) {}
  Lifetime(const Lifetime&) : mToken(std::make_shared<LifeToken>()) {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  virtual ~Lifetime() { mToken->alive = false; }
  const std::shared_ptr<LifeToken>& Token() const { return mToken; }
  bool IsDestroyed() const { return !mToken->alive; }

 protected:
  void MarkDead() { mToken->alive = false; }

 private:
  std::shared_ptr<LifeToken> mToken;
};

template <class T>
Handle<T> MakeHandle(T* target) {
  if (!target) return {};
  return Handle<T>(target, target->Token());
}

}  // namespace platform
