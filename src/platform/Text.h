#pragma once
// Small text helpers shared by the engine and the game.
#include <string>

namespace platform {

// ASCII letters in lower case; every other byte (UTF-8 text included) stays as it is.
inline std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace platform
