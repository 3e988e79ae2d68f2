/*
 * Builds the connection warning panel under the canvas and an InternetChecker under the scene
 * root, then gives the checker handles to the panel and its text. The panel is created last so
 * that it draws on top, so this must run after the other canvas children are built.
 */
#include "screens/ConnectionBanner.h"

#include "content/Localization.h"

namespace korvix::ui {

InternetChecker* BuildConnectionBanner(const UiArt& art, const ScreenFrame& frame) {
  // Nothing has been created at this point, so a null result leaves no half-built banner behind.
  if (!frame.canvas || !frame.root) return nullptr;
  platform::GameObject* c = frame.canvas->gameObject();
  // Last child of the canvas: above the curtain, the screens and the panels.
  platform::GameObject* panel =
      kit::Node(c, "CheckConnectionPanel", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -24}, {1040, 116});
  kit::AddSliced(panel, art.Get("panel_dark"), {0.55f, 0.16f, 0.12f, 0.96f});
  // Stretched over the panel but 80 by 24 smaller: 960 by 92 inside 1040 by 116.
  platform::GameObject* textObj = kit::Node(panel, "Text", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-80, -24});
  platform::Text* text = kit::AddText(textObj, localization::LocalizationManager::GetLoca(InternetChecker::kWarningKey),
                                      40, kit::kCream, platform::TextAlign::Center, 2);
  text->wrap = true;

  platform::GameObject* holder = frame.root->world()->CreateObject("InternetChecker", frame.root);
  auto* checker = holder->AddComponent<InternetChecker>();
  checker->checkConnectionPanel = platform::MakeHandle(panel);
  checker->checkConnectionPanelText = platform::MakeHandle(text);
  return checker;
}

}  // namespace korvix::ui
