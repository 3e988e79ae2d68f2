#include "util/UiMotion.h"

#include <cmath>

#include "platform/App.h"

namespace korvix {

using platform::App;
using platform::Ease;

// --- ButtonAnim -------------------------------------------------------------------------------

void ButtonAnim::Awake() {
  if (!targetBtn) targetBtn = platform::MakeHandle(gameObject()->GetComponent<platform::Button>());
  // The bounce replaces the button's own press shrink and hover growth.
  if (targetBtn) {
    targetBtn->pressedScale = 1;
    targetBtn->hoverScale = 1;
  }
}

void ButtonAnim::scaleTo(float to, float seconds) {
  seq.Kill();
  auto& tw = app().tweens();
  seq = tw.CreateSequence();
  seq.Append(tw.Scale(target(), to, seconds).SetEase(Ease::InOutSine));
}

void ButtonAnim::LateUpdate() {
  // The hover growth follows the pointer and the button's interactable state; a press owns the
  // size until it ends.
  const bool grow = mHover && !mDown && interactable();
  if (grow == mGrown || mDown) return;
  mGrown = grow;
  scaleTo(grow ? hoverSizeScale : 1.f, 0.08f);
}

platform::GameObject* ButtonAnim::target() const {
  return targetTransform ? targetTransform.Get() : gameObject();
}

bool ButtonAnim::interactable() const { return targetBtn && targetBtn->IsInteractable(); }

void ButtonAnim::OnPointerDown(platform::PointerEventData&) {
  if (!interactable()) return;
  mDown = true;
  mGrown = false;
  scaleTo(pointerDownSizeScale, 0.05f);
}

void ButtonAnim::OnPointerUp(platform::PointerEventData&) {
  // A button pressed down always comes back up, even when the press made it non-interactable
  // (a screen that starts hiding): otherwise it would stay shrunk for the next showing.
  if (!interactable() && !mDown) return;
  mDown = false;
  // Back up to the hover size when the pointer still rests on it (a mouse click).
  mGrown = mHover && interactable();
  scaleTo(mGrown ? hoverSizeScale : 1.f, 0.05f);
}

void ButtonAnim::OnDisable() {
  seq.Kill();
  if (mDown || mGrown) {
    if (auto* t = target()) t->SetLocalScale({1, 1});
  }
  mDown = mGrown = mHover = false;
}

void ButtonAnim::OnDestroy() { seq.Kill(); }

// --- GlowText ---------------------------------------------------------------------------------

void GlowText::SetText(const std::string& text) {
  if (mainText) mainText->SetText(text);
  if (glowText) glowText->SetText(text);
}

void GlowText::SetColor(platform::Color c) {
  if (mainText) mainText->color = c;
}

void GlowText::GlowAnim(float dur) {
  seq.Kill();
  if (!glowText) return;
  platform::Text* g = glowText.Get();
  g->gameObject()->SetActive(true);
  g->SetAlpha(1);
  auto& tw = app().tweens();
  auto h = glowText;
  seq = tw.CreateSequence();
  seq.Append(tw.To<float>([h] { return h ? h->Alpha() : 0.f; }, [h](float a) { if (h) h->SetAlpha(a); }, 0.f,
                          dur > 0 ? dur : 0.f)
                 .SetEase(Ease::Linear)
                 .SetLink(g));
  seq.OnComplete([h] {
    if (h) h->gameObject()->SetActive(false);
  });
}

// --- Rotate -------------------------------------------------------------------------------------

void Rotate::Start() {
  angle.z = gameObject()->LocalRotation();
  mBaseScale = gameObject()->LocalScale();
}

void Rotate::Update() {
  angle.y = std::fmod(angle.y + kDegreesPerSecond * static_cast<float>(app().DeltaTime()), 360.f);
  apply();
}

void Rotate::apply() {
  gameObject()->SetLocalRotation(angle.z);
  const float c = std::cos(angle.y * platform::kDeg2Rad) * std::cos(angle.x * platform::kDeg2Rad);
  gameObject()->SetLocalScale({mBaseScale.x * c, mBaseScale.y});
}

// --- RotatedElement -----------------------------------------------------------------------------

void RotatedElement::OnEnable() {
  seq.Kill();
  gameObject()->SetLocalRotation(0);
  seq = app().tweens()
            .Rotate(gameObject(), 360.f, kTurnSeconds)
            .SetEase(Ease::Linear)
            .SetLoops(-1, platform::LoopType::Restart);
}

}  // namespace korvix
