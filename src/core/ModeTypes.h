#pragma once
// The three level modes. Their names are the mode texts of level tables, of the scene manager
// and of the saved level in progress.
#include <cstdint>
#include <string>

namespace korvix {

enum class ModeTypes : int32_t { standart = 0, bomb = 1, silhouette = 2 };

// "standart", "bomb", "silhouette"; any other value gives "".
const char* ModeName(ModeTypes mode);
// Exact (case-sensitive) mode name to mode; any other text gives standart.
ModeTypes ModeFromName(const std::string& name);

}  // namespace korvix
