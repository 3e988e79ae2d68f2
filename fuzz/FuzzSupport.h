#pragma once
// Shared by the harnesses: quiet logging (a reader's complaints are expected on every input)
// and a check that stops the run on a broken promise, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>

#include "platform/Log.h"

namespace fuzz {

inline void Quiet() {
  static bool done = [] {
    platform::Log::SetConsole(false);
    return true;
  }();
  (void)done;
}

#define FUZZ_CHECK(cond)                                                        \
  do {                                                                          \
    if (!(cond)) {                                                              \
      std::fprintf(stderr, "%s:%d: broken promise: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

}  // namespace fuzz
