/*
 * Converts modes to names and back; a spelling must change in both functions together.
 */
#include "core/ModeTypes.h"

namespace korvix {

const char* ModeName(ModeTypes mode) {
  switch (mode) {
    case ModeTypes::standart: return "standart";
    case ModeTypes::bomb: return "bomb";
    case ModeTypes::silhouette: return "silhouette";
  }
  // Reached only by a value cast from outside the enum; ModeFromName reads "" as standart.
  return "";
}

ModeTypes ModeFromName(const std::string& name) {
  if (name == "bomb") return ModeTypes::bomb;
  if (name == "silhouette") return ModeTypes::silhouette;
  return ModeTypes::standart;
}

}  // namespace korvix
