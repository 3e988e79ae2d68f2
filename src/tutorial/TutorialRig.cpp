#include "tutorial/TutorialRig.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "rules/BoosterHintBtn.h"
#include "rules/HOGamePlayController.h"
#include "rules/TimerText.h"
#include "scene/ItemsContainer.h"
#include "tutorial/TutorWidgets.h"
#include "tutorial/TutorialGameUI.h"

namespace korvix {

using platform::Color;
using platform::GameObject;
using platform::RectTransform;
using platform::Vec2;

namespace {

constexpr Color kInk{0.30f, 0.17f, 0.08f, 1};  // text on the parchment bubble
constexpr Color kShadow{0.18f, 0.08f, 0.02f, 0.9f};

GameObject* Stretched(platform::World& w, GameObject* parent, const char* name) {
  auto* o = platform::CreateUIObject(w, parent, name);
  o->GetComponent<RectTransform>()->StretchToParent();
  return o;
}

// A child placed by its centre, `pos` from the parent's centre.
GameObject* Centred(platform::World& w, GameObject* parent, const char* name, Vec2 pos, Vec2 size) {
  auto* o = platform::CreateUIObject(w, parent, name);
  auto* rt = o->GetComponent<RectTransform>();
  rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(pos);
  rt->SetSizeDelta(size);
  return o;
}

platform::Image* Picture(GameObject* o, platform::SpritePtr sprite, Color flat, bool sliced) {
  auto* img = o->AddComponent<platform::Image>();
  img->raycastTarget = false;
  if (sprite) {
    img->sprite = std::move(sprite);
    if (sliced) img->type = platform::ImageType::Sliced;
  } else {
    img->color = flat;
  }
  return img;
}

}  // namespace

TutorialRig BuildTutorialUI(platform::World& w, const LevelScreenRig& level,
                            const std::function<platform::SpritePtr(const std::string&)>& artFn) {
  TutorialRig rig;
  if (!level.canvas) return rig;
  auto art = [&artFn](const char* name) -> platform::SpritePtr { return artFn ? artFn(name) : nullptr; };

  // The layer is the canvas's last child: it draws over the whole level screen.
  rig.root = Stretched(w, level.canvas->gameObject(), "TutorialGameUI");

  // The fader stops every tap that is not meant for the lesson; it dims nothing itself (the
  // spotlight does), so it costs no drawing.
  auto* faderObj = Stretched(w, rig.root, "Fader");
  auto* fader = faderObj->AddComponent<platform::Image>();
  fader->color = {0, 0, 0, 0};
  fader->raycastTarget = true;

  auto* focusObj = Stretched(w, rig.root, "Focus");
  auto* focus = focusObj->AddComponent<TutorFocusControl>();

  // Above the spotlight: the hint button during the hint lesson.
  auto* lifted = Stretched(w, rig.root, "Lifted");

  // The arrow: its picture points down, its tip 60 units below the object at rest, and bobs
  // towards the target and back.
  auto* arrowObj = Centred(w, rig.root, "Arrow", {0, 0}, {96, 128});
  auto* arrowImgObj = Centred(w, arrowObj, "Image", {0, TutorArrow::kBobFrom}, {72, 96});
  Picture(arrowImgObj, art("tutor_arrow"), {1, 0.75f, 0.2f, 1}, false)->preserveAspect = true;
  auto* arrow = arrowObj->AddComponent<TutorArrow>();
  arrow->imgRt = platform::MakeHandle(arrowImgObj->GetComponent<RectTransform>());

  // The bubble: the parchment of the game's windows, the text in its ink, shrinking to fit.
  auto* infoObj = Centred(w, rig.root, "Info", {0, 0}, {500, 168});
  Picture(infoObj, art("panel_window"), {1, 0.96f, 0.86f, 0.97f}, true)->pixelsPerUnitMultiplier = 1.6f;
  auto* textObj = Stretched(w, infoObj, "Text");
  auto* textRt = textObj->GetComponent<RectTransform>();
  textRt->SetOffsetMin({34, 30});
  textRt->SetOffsetMax({-34, -26});
  auto* text = textObj->AddComponent<platform::Text>();
  text->fontSize = 28;
  text->color = kInk;
  text->alignment = platform::TextAlign::Center;
  text->verticalAlignment = platform::TextVAlign::Middle;
  text->wrap = true;
  text->bestFit = true;
  text->maxSize = 28;
  text->minSize = 16;
  text->lineSpacing = 1.1f;
  text->raycastTarget = false;
  auto* info = infoObj->AddComponent<TutorInfoText>();
  info->mInfoText = platform::MakeHandle(text);

  // The continue button: the game's green button with "继续".
  auto* contObj = Centred(w, rig.root, "Continue", {0, 0}, {200, 76});
  auto* contImg = Picture(contObj, art("button_green"), {0.3f, 0.65f, 0.2f, 1}, true);
  contImg->raycastTarget = true;
  auto* contBtn = contObj->AddComponent<platform::Button>();
  contBtn->targetGraphic = platform::MakeHandle<platform::Graphic>(contImg);
  auto* captionObj = Stretched(w, contObj, "Caption");
  captionObj->GetComponent<RectTransform>()->SetOffsetMin({12, 8});
  captionObj->GetComponent<RectTransform>()->SetOffsetMax({-12, -4});
  auto* caption = captionObj->AddComponent<platform::Text>();
  caption->text = "继续";
  caption->fontSize = 32;
  caption->color = Color::White();
  caption->alignment = platform::TextAlign::Center;
  caption->verticalAlignment = platform::TextVAlign::Middle;
  caption->wrap = false;
  caption->outlineWidth = 2.5f;
  caption->outlineColor = kShadow;
  caption->raycastTarget = false;
  auto* cont = contObj->AddComponent<TutorContinueBtn>();
  cont->mBtn = platform::MakeHandle(contBtn);

  rig.ui = rig.root->AddComponent<TutorialGameUI>();
  rig.ui->FaderImg = platform::MakeHandle(fader);
  rig.ui->focusControl = platform::MakeHandle(focus);
  rig.ui->arrow = platform::MakeHandle(arrow);
  rig.ui->infoText = platform::MakeHandle(info);
  rig.ui->boosterBtnHint = platform::MakeHandle(level.hintBtn);
  rig.ui->continueBtn = platform::MakeHandle(cont);
  rig.ui->itemsContainer = platform::MakeHandle(level.panel);
  rig.ui->liftedLayer = platform::MakeHandle(lifted);
  // Hidden until a lesson needs them.
  for (GameObject* o : {faderObj, focusObj, arrowObj, infoObj, contObj}) o->SetActive(false);

  rig.manager = rig.root->AddComponent<TutorialManager>();
  rig.manager->SetupDI(rig.ui, level.timer);
  if (level.controller) {
    level.controller->SetupDI(rig.manager);
    rig.ui->SetupDI(level.controller);
  }
  return rig;
}

}  // namespace korvix
