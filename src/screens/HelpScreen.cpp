/*
 * Builds the help popup in code and wires its one button. BuildHelpScreen makes the root inactive,
 * lays out the window, the intro and a grid from HelpLines, then adds the component and fills its
 * handles. When the screen wakes, OnCreate attaches the OK click, and OnDestroyHook takes it off.
 */
#include "screens/HelpScreen.h"

#include <string>

#include "content/Localization.h"
#include "screens/UiKit.h"

namespace korvix::ui {

using korvix::localization::LocalizationManager;
using platform::GameObject;
using platform::MakeHandle;

void HelpScreen::OnCreate() {
  isPopup = true;
  if (auto* b = okBtn.Get()) b->onClick.Add(this, [this] { hideScreen(nullptr); });
  // BuildHelpScreen sets no back button, so OK takes that role too.
  if (!backButton) backButton = okBtn;
}

void HelpScreen::OnDestroyHook() {
  if (auto* b = okBtn.Get()) b->onClick.Remove(this);
}

void HelpScreen::RemapReferences(const platform::CloneMap& m) {
  BaseScreen::RemapReferences(m);
  m.Remap(okBtn);
}

const std::vector<HelpLine>& HelpLines() {
  static const std::vector<HelpLine> lines = {
      {"help_tap", "key_help_tap"},
      {"help_drag", "key_help_drag"},
      {"help_pinch", "key_help_pinch"},
      {"help_silhouette", "key_help_silhouette"},
      {"help_bomb", "key_help_bomb"},
      {"help_hint", "key_help_hint"},
  };
  return lines;
}

HelpScreen* BuildHelpScreen(const UiArt& art, GameObject* layer) {
  GameObject* root = kit::Fill(layer, "HelpScreen");
  root->SetActive(false);  // components are wired before the screen first wakes
  platform::Image* dim = kit::MakeDimmer(root);
  kit::Window w = kit::MakeWindow(art, root, "Window", {1240, 840}, LocalizationManager::GetLoca("key_help_title"));
  GameObject* body = w.body;

  GameObject* intro = kit::Node(body, "Intro", {0, 1}, {1, 1}, {0.5f, 1}, {0, -6}, {-40, 64});
  auto* it = kit::AddText(intro, LocalizationManager::GetLoca("key_help_text"), 40, kit::kInk);
  it->wrap = false;

  // Two columns of three lines: a picture on a soft plate, its text beside it.
  const auto& lines = HelpLines();
  constexpr float kLineH = 160, kTop = -84, kGap = 12;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float col = static_cast<float>(i % 2);
    const float y = kTop - static_cast<float>(i / 2) * (kLineH + kGap);
    // A line is 12 narrower than half the body and shifted 6 outwards, which leaves 24 between the
    // columns.
    GameObject* line = kit::Node(body, std::string("Line_") + lines[i].picture, {col * 0.5f, 1}, {col * 0.5f + 0.5f, 1},
                                 {0.5f, 1}, {col == 0 ? -6.f : 6.f, y}, {-12, kLineH});
    kit::AddSliced(line, art.Get("panel_dark"), {1, 1, 1, 0.16f});
    GameObject* pic = kit::Node(line, "Picture", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {14, 0}, {140, 140});
    kit::AddImage(pic, art.Get(lines[i].picture));
    // The text starts at 166: 14 of margin, 140 of picture and a gap of 12. Its width gives up
    // 184, so 18 stay free on the right.
    GameObject* text = kit::Node(line, "Text", {0, 0}, {1, 1}, {0, 0.5f}, {166, 0}, {-184, -16});
    auto* t = kit::AddText(text, LocalizationManager::GetLoca(lines[i].textKey), 31, kit::kInk, platform::TextAlign::Left);
    t->wrap = true;
  }

  auto* ok = kit::MakeButton(art, body, "OkBtn", "green", LocalizationManager::GetLoca("key_ok_btn"), {0.5f, 0}, {0, 52},
                             {320, 100});
  auto* s = root->AddComponent<HelpScreen>();
  s->isPopup = true;  // before the first show, which runs before the screen wakes
  s->backgroundFaderImg = MakeHandle(dim);
  s->windowRt = MakeHandle(w.root->GetComponent<platform::RectTransform>());
  // OnCreate reads this handle for the click and the back button, so it must be set before the
  // root is activated.
  s->okBtn = MakeHandle(ok);
  return s;
}

}  // namespace korvix::ui
