#pragma once
// Registers the hidden-object scene's components with the scene bundle reader, so that a
// shipped bundle ("crimescenes/<name>") becomes a live scene template: HOGameSceneManager on
// the root, HOGameHiddenItem, HOGameBackground, HOGamePassiveItem, HOGameHiddenItemPatch.
#include "content/SceneTemplate.h"

namespace korvix {

void RegisterSceneComponents(SceneComponentRegistry& registry = SceneComponentRegistry::Default());

}  // namespace korvix
