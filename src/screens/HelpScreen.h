#pragma once
// The help popup of the start and pause screens: one page that tells a new player how to play,
// each line beside a small picture (a tap, a drag, a pinch, a silhouette cell, a bomb cell, the
// hint), and OK.
#include <functional>
#include <vector>

#include "platform/Object.h"
#include "platform/ui/Selectable.h"
#include "screens/BaseScreen.h"

namespace korvix::ui {

class UiArt;

class HelpScreen : public platform::ComponentT<HelpScreen, BaseScreen> {
 public:
  platform::Handle<platform::Button> okBtn;

  void Show() { showScreen(nullptr, kDefaultFade); }
  void setScreenType() override { SetCurrentScreenType(ScreenTypes::Other); }
  void RemapReferences(const platform::CloneMap& m) override;

 protected:
  void OnCreate() override;
  void OnDestroyHook() override;
};

// One line of the page: its picture (a UI art name) and its text's localisation key.
struct HelpLine {
  const char* picture;
  const char* textKey;
};
// The page's lines, in reading order.
const std::vector<HelpLine>& HelpLines();

// Lays the screen out (inactive) under `layer` and returns it.
HelpScreen* BuildHelpScreen(const UiArt& art, platform::GameObject* layer);

}  // namespace korvix::ui
