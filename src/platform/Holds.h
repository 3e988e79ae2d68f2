#pragma once
// Named holds on something the game can hold back (the level timer, the scene's input): one
// owner that says who holds it and why.
//
//   platform::Hold hold = GlobalGameData::Pause.Take("hint refill screen");
//   ... // held while `hold` lives
//
// A hold is a token that lets go when it is destroyed or released. Kept in a task's
// frame it ends when that task ends or is stopped, and kept as a member it ends with its
// owner: a flow that has ended cannot leave the hold set. Holders() and Describe() list the
// current holders (for logs, tests and the bot); every change is logged at debug level.
//
// Two ways of reading one as a bool, so that the call sites keep their words:
//   HoldFlag  true while anyone holds it     (`if (GlobalGameData::Pause)`)
//   Gate      true while nobody holds it     (`if (!HOGameSceneManager::canInput)`)
//
// Everything runs on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

namespace detail {
struct HoldsCore {
  std::string what;
  struct Entry {
    uint64_t id;
    std::string who;
  };
  std::vector<Entry> entries;
  uint64_t nextId = 1;
};
}  // namespace detail

class Hold {
 public:
  Hold() = default;
  Hold(Hold&& o) noexcept : mCore(std::move(o.mCore)), mId(o.mId) { o.mId = 0; }
  Hold& operator=(Hold&& o) noexcept;
  // A copy holds nothing: copying a component that keeps a hold (an instantiated copy) gives
  // the copy no hold of its own.
  Hold(const Hold&) {}
  Hold& operator=(const Hold& o) {
    if (this != &o) Release();
    return *this;
  }
  ~Hold() { Release(); }

  // Lets go now (nothing when it has already, or when its holds were cleared meanwhile).
  void Release();
  // Still holding.
  bool Active() const;

 private:
  friend class Holds;
  Hold(std::weak_ptr<detail::HoldsCore> core, uint64_t id) : mCore(std::move(core)), mId(id) {}
  std::weak_ptr<detail::HoldsCore> mCore;
  uint64_t mId = 0;
};

class Holds {
 public:
  // `what` names the thing held, for the log ("level timer", "scene input").
  explicit Holds(std::string what);
  Holds(const Holds&) = delete;
  Holds& operator=(const Holds&) = delete;

  // Holds it for `who` (a readable reason: "pause screen", "hint refill screen") until the
  // token goes. Several holders may hold it at once, the same one twice too.
  [[nodiscard]] Hold Take(std::string who);
  bool Held() const { return !mCore->entries.empty(); }
  std::vector<std::string> Holders() const;
  // "scene input: held by pause screen, lesson" or "scene input: free".
  std::string Describe() const;
  // Lets go of every hold at once (a fresh game, the end of a level); their tokens then let
  // go of nothing. Logged when anyone was still holding.
  void Clear(const std::string& why);

 private:
  std::shared_ptr<detail::HoldsCore> mCore;
};

class HoldFlag : public Holds {
 public:
  using Holds::Holds;
  explicit operator bool() const { return Held(); }
};

class Gate : public Holds {
 public:
  using Holds::Holds;
  explicit operator bool() const { return !Held(); }
};

}  // namespace platform
