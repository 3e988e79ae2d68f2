#pragma once
// Process-wide state (singletons, class-level stores, caches, hooks) registers here how to bring
// it back to the state of a fresh process. ResetAll() runs every registered reset, so whoever
// starts with it (every test fixture) starts from a fresh game and cannot forget one piece.
//
// Registration goes upwards: the owner of the state registers itself from its own .cpp, so a
// lower layer never names a higher one. A translation unit the program does not link registers
// nothing, and then none of its state exists either.
#include <string>
#include <vector>

namespace platform {

class StaticState {
 public:
  using ResetFn = void (*)();

  // A namespace-scope object in the .cpp that owns the state:
  //   const platform::StaticState::Registration kReset{"ShopManager", &ShopManager::ResetForTests};
  // A second registration under the same name replaces the first.
  struct Registration {
    Registration(const char* name, ResetFn reset);
  };

  // Runs every registered reset, in the order they were registered.
  static void ResetAll();
  // Names of the registered resets, in that order (for logs and tests).
  static std::vector<std::string> Names();
};

}  // namespace platform
